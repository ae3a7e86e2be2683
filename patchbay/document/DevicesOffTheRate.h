// The document's devices on the network that cannot run at the sample rate the document gives them: each tells the
// rates it can be set to, and they lack that rate. The enabler would leave such a device as it is and fail the load
// after disconnecting the network, so Apply refuses the document before that.
#pragma once

#include <string>
#include <vector>

class CTarnAppMgr;

// Each such device on a line of its own, in the document's order: the device as a person tells it from others, the
// document's rate for it and the rates it runs at ("KSV Device "Keys Rack" (GUID ...) at 88.2 kHz: only 44.1 and
// 48 kHz."), short enough for an alert to hold two. A device that tells no rates is none of them. A template's
// place, which the enabler gives to a device of its model that runs at the place's rate where it can, is judged by
// the device the look at the network gave it only where the template's places of that model cannot each have one
// that runs at their rates, among the devices they were given and those of the model the document does not place.
std::vector<std::string> DevicesOffTheRate(const CTarnAppMgr& manager, bool asTemplate);

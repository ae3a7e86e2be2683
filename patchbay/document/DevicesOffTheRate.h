// The document's devices on the network that cannot run at the sample rate the document gives them: each tells the
// rates it can be set to, and they lack that rate. The enabler would leave such a device as it is and fail the load
// after disconnecting the network, so Apply refuses the document before that.
#pragma once

#include <string>
#include <vector>

class CTarnAppMgr;

// Each such device on a line of its own, in the document's order: the device as a person tells it from others, the
// document's rate for it and the rates it runs at ("KSV Device "Keys Rack" (GUID ...) at 88.2 kHz: only 44.1 and
// 48 kHz."), short enough for an alert to hold two. A device that tells no rates is none of them. In a template, whose places the enabler gives to
// the devices of their model that run at the place's rate first, a place is judged by its device only where the
// network has no other device of its model the enabler could give it.
std::vector<std::string> DevicesOffTheRate(const CTarnAppMgr& manager, bool asTemplate);

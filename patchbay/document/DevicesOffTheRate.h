// The devices a load of the file Apply is about to hand the enabler would give a place though they cannot run at the
// file's rate for it: the enabler's own pairing of the file's devices with the network's answers it
// (WrapDevicesOffTheRate), the pairing the load then makes, so that what Apply's check passes the load does not
// refuse for a rate. The enabler would leave such a device as it is and fail the load after disconnecting the
// network, so Apply refuses the document before that.
#pragma once

#include <string>
#include <vector>

class CTarnAppMgr;

// Each such device on a line of its own, in the file's order: the device as a person tells it from others (as the
// model names the device on the network, its GUID otherwise), the file's rate for it and the rates it tells it runs
// at ("KSV Device "Keys Rack" (GUID ...) at 88.2 kHz: only 44.1 and 48 kHz."), short enough for an alert to hold
// two. Nothing where the file cannot be read: the load then tells why.
std::vector<std::string> DevicesOffTheRate(const CTarnAppMgr& manager, const std::string& path, bool asTemplate);

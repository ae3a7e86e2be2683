// CHB7Transporter: what the family's device transporters and its HAL properties give. Until they are built
// here, the family answers no property and no plug identifier, and leaves the input phase alone.
#include "CHB7Transporter.h"
#include "HB7Status.h"

using namespace hb7;

std::string CHB7Transporter::getPlugHALID(bool, UInt32, UInt32, UInt32, UInt32) { return {}; }
std::vector<char> CHB7Transporter::GetHALPropertyList() const { return {}; }
OSStatus CHB7Transporter::GetHALPropertyValue(const std::string&, std::string&) { return kNotSupported; }
bool CHB7Transporter::SetHALProperty(const std::string&, const std::string&) { return false; }
OSStatus CHB7Transporter::AdjustInputPhase(UInt32, const TransporterPhaseInfo*, bool) { return kNotSupported; }

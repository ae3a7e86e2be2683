// CGenericTransporter: the rate, event type, sync, phase and HAL property operations, which this transporter
// does not serve yet: each answers not supported (-4); the claim finds no rate lists and builds no channel maps.
#include "CGenericTransporter.h"
#include "MacErrors.h"

OSStatus CGenericTransporter::GetSFCListByClockType(bool, bool, UInt32, std::vector<UInt32>& list) {
    list.clear();
    return noErr;
}

OSStatus CGenericTransporter::InitializeChannelMap() { return noErr; }
OSStatus CGenericTransporter::RecoverDefaultParameters() { return unimpErr; }

OSStatus CGenericTransporter::GetSYTSynchChannel(UInt32*) { return unimpErr; }
OSStatus CGenericTransporter::SetSYTSynchChannel(UInt32) { return unimpErr; }
OSStatus CGenericTransporter::AdjustInputPhase(UInt32, const TransporterPhaseInfo*) { return unimpErr; }
OSStatus CGenericTransporter::GetEventTypeList(bool, UInt32, std::vector<UInt32>&) { return unimpErr; }
OSStatus CGenericTransporter::GetSFCList(bool, UInt32, std::vector<UInt32>&) { return unimpErr; }
OSStatus CGenericTransporter::GetEventType(bool, UInt32, UInt32*) { return unimpErr; }
OSStatus CGenericTransporter::SetEventType(bool, UInt32, UInt32) { return unimpErr; }
OSStatus CGenericTransporter::GetSFC(bool, UInt32, UInt32*) { return unimpErr; }
OSStatus CGenericTransporter::SetSFC(bool, UInt32, UInt32) { return unimpErr; }
std::string CGenericTransporter::getPlugHALID(bool, UInt32, UInt32, UInt32, UInt32) { return std::string(); }
std::vector<char> CGenericTransporter::GetHALPropertyList() const { return {}; }
OSStatus CGenericTransporter::GetHALPropertyValue(const std::string&, std::string&) { return unimpErr; }
bool CGenericTransporter::SetHALProperty(const std::string&, const std::string&) { return false; }

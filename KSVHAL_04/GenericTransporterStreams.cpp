// CGenericTransporter: the stream, sequence and HAL property operations. Until the plug layouts of the core
// space are read, the transporter knows no streams: it reports none and refuses every stream request as not
// supported (-4); the claim of the device has no channels to set up and no channel maps to build.
#include "CGenericTransporter.h"
#include "MacErrors.h"
#include "TarnStatus.h"

OSStatus CGenericTransporter::GetMaxIsochChannels(bool, UInt32* count) {
    *count = 0;
    return noErr;
}

OSStatus CGenericTransporter::GetSFCListByClockType(bool, bool, UInt32, std::vector<UInt32>& list) {
    list.clear();
    return noErr;
}

OSStatus CGenericTransporter::Use2ndIsochChannel(bool) { return kTarnBadState; }
OSStatus CGenericTransporter::InitializeChannelMap() { return noErr; }
OSStatus CGenericTransporter::RecoverDefaultParameters() { return unimpErr; }

OSStatus CGenericTransporter::IsRunning(bool, bool*) { return unimpErr; }
OSStatus CGenericTransporter::Start(bool) { return unimpErr; }
OSStatus CGenericTransporter::Stop(bool) { return unimpErr; }
OSStatus CGenericTransporter::GetSYTSynchChannel(UInt32*) { return unimpErr; }
OSStatus CGenericTransporter::SetSYTSynchChannel(UInt32) { return unimpErr; }
OSStatus CGenericTransporter::GetOutputSpeed(UInt32, UInt32*) { return unimpErr; }
OSStatus CGenericTransporter::SetOutputSpeed(UInt32, UInt32) { return unimpErr; }
OSStatus CGenericTransporter::GetOutputMaxDataBlocks(UInt32, UInt32*) { return unimpErr; }
OSStatus CGenericTransporter::SetOutputMaxDataBlocks(UInt32, UInt32) { return unimpErr; }
OSStatus CGenericTransporter::GetOutputOverhead(UInt32, UInt32*) { return unimpErr; }
OSStatus CGenericTransporter::SetOutputOverhead(UInt32, UInt32) { return unimpErr; }
OSStatus CGenericTransporter::GetOutputTransferDelay(UInt32, UInt32*) { return unimpErr; }
OSStatus CGenericTransporter::SetOutputTransferDelay(UInt32, UInt32) { return unimpErr; }
OSStatus CGenericTransporter::GetOutputSamplePeriod(UInt32, UInt32*) { return unimpErr; }
OSStatus CGenericTransporter::GetSYTDelay(UInt32, UInt32*) { return unimpErr; }
OSStatus CGenericTransporter::AdjustInputPhase(UInt32, const TransporterPhaseInfo*) { return unimpErr; }
OSStatus CGenericTransporter::GetIsochChannel(bool, UInt32, UInt32*) { return unimpErr; }
OSStatus CGenericTransporter::SetIsochChannel(bool, UInt32, UInt32) { return unimpErr; }
OSStatus CGenericTransporter::GetEventTypeList(bool, UInt32, std::vector<UInt32>&) { return unimpErr; }
OSStatus CGenericTransporter::GetSFCList(bool, UInt32, std::vector<UInt32>&) { return unimpErr; }
OSStatus CGenericTransporter::GetEventType(bool, UInt32, UInt32*) { return unimpErr; }
OSStatus CGenericTransporter::SetEventType(bool, UInt32, UInt32) { return unimpErr; }
OSStatus CGenericTransporter::GetSFC(bool, UInt32, UInt32*) { return unimpErr; }
OSStatus CGenericTransporter::SetSFC(bool, UInt32, UInt32) { return unimpErr; }
OSStatus CGenericTransporter::GetSequenceTypeList(bool, UInt32, std::vector<UInt32>&) { return unimpErr; }
OSStatus CGenericTransporter::GetMaxSequences(bool, UInt32, UInt32, UInt32*) { return unimpErr; }
OSStatus CGenericTransporter::GetNumSequences(bool, UInt32, UInt32, UInt32*) { return unimpErr; }
OSStatus CGenericTransporter::SetNumSequences(bool, UInt32, UInt32, UInt32) { return unimpErr; }
OSStatus CGenericTransporter::GetSequenceDataTypeList(bool, UInt32, UInt32, UInt32, std::vector<UInt32>&) {
    return unimpErr;
}
OSStatus CGenericTransporter::GetSequenceDataType(bool, UInt32, UInt32, UInt32, UInt32*) { return unimpErr; }
OSStatus CGenericTransporter::SetSequenceDataType(bool, UInt32, UInt32, UInt32, UInt32) { return unimpErr; }
OSStatus CGenericTransporter::GetSequenceNumber(bool, UInt32, UInt32, UInt32, UInt32*) { return unimpErr; }
OSStatus CGenericTransporter::SetSequenceNumber(bool, UInt32, UInt32, UInt32, UInt32) { return unimpErr; }
OSStatus CGenericTransporter::GetMaxSubsequences(bool, UInt32, UInt32, UInt32, UInt32*) { return unimpErr; }
OSStatus CGenericTransporter::GetNumSubsequences(bool, UInt32, UInt32, UInt32, UInt32*) { return unimpErr; }
OSStatus CGenericTransporter::SetNumSubsequences(bool, UInt32, UInt32, UInt32, UInt32) { return unimpErr; }
OSStatus CGenericTransporter::GetSubsequenceNumber(bool, UInt32, UInt32, UInt32, UInt32, UInt32*) {
    return unimpErr;
}
OSStatus CGenericTransporter::SetSubsequenceNumber(bool, UInt32, UInt32, UInt32, UInt32, UInt32) {
    return unimpErr;
}
std::string CGenericTransporter::getPlugHALID(bool, UInt32, UInt32, UInt32, UInt32) { return std::string(); }
std::vector<char> CGenericTransporter::GetHALPropertyList() const { return {}; }
OSStatus CGenericTransporter::GetHALPropertyValue(const std::string&, std::string&) { return unimpErr; }
bool CGenericTransporter::SetHALProperty(const std::string&, const std::string&) { return false; }

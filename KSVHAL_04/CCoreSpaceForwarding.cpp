// CCoreSpace: the stream and sequence questions that the plug layout table answers for the current layout,
// passed on unchanged.
#include "CCoreSpace.h"

// The call's commas sit inside its own parentheses, so the preprocessor sees one argument. The
// macro contains the return, which makes it the whole body of a method. It dereferences the table
// without a check, so none of these methods may be called after Terminate.
#define KSV_CORE_FORWARD(call) return m_pPlugLayoutTable->call

OSStatus CCoreSpace::GetMaxIsochChannels(bool input, UInt32* count) { KSV_CORE_FORWARD(GetMaxIsochChannels(input, count)); }
// A query that still takes the transporter, unlike most getters here.
OSStatus CCoreSpace::IsRunning(bool input, bool* running, CGenericTransporter* t) {
    KSV_CORE_FORWARD(IsRunning(input, running, t));
}
// Start has no counterpart here: for input it first clears channels of unused ports, which is more
// than passing a call on.
OSStatus CCoreSpace::Stop(bool input, CGenericTransporter* t) { KSV_CORE_FORWARD(Stop(input, t)); }
OSStatus CCoreSpace::GetIsochChannel(bool input, UInt32 id, UInt32* channel) {
    KSV_CORE_FORWARD(GetIsochChannel(input, id, channel));
}
// Affects the one stream named. Taking the channel away from other input ports is the work of
// SetSYTSynchChannel.
OSStatus CCoreSpace::SetIsochChannel(bool input, UInt32 id, UInt32 channel, CGenericTransporter* t) {
    KSV_CORE_FORWARD(SetIsochChannel(input, id, channel, t));
}
// No direction is passed, so the caller learns of a user of the channel through isp, a pointer the
// table may set.
OSStatus CCoreSpace::IsIsochChannelInUse(UInt32 channel, bool* inUse, CISP*& isp) {
    KSV_CORE_FORWARD(IsIsochChannelInUse(channel, inUse, isp));
}
// This and the next method convert between a port's index and a stream's id within one direction.
// Both are plain UInt32, so the compiler does not notice when one is passed for the other.
OSStatus CCoreSpace::GetIsochIDFromISPIX(bool input, UInt32 ispIndex, UInt32* id) {
    KSV_CORE_FORWARD(GetIsochIDFromISPIX(input, ispIndex, id));
}
OSStatus CCoreSpace::GetISPIXFromIsochID(bool input, UInt32 id, UInt32* ispIndex) {
    KSV_CORE_FORWARD(GetISPIXFromIsochID(input, id, ispIndex));
}
// Takes a port index; a caller holding a stream id converts it with GetISPIXFromIsochID first.
OSStatus CCoreSpace::IsISPInUseByVTR(UInt32 ispIndex, bool* inUse) { KSV_CORE_FORWARD(IsISPInUseByVTR(ispIndex, inUse)); }
// The output methods have no direction flag, so their id is always that of an output stream.
OSStatus CCoreSpace::GetOutputSpeed(UInt32 id, UInt32* speed) { KSV_CORE_FORWARD(GetOutputSpeed(id, speed)); }
OSStatus CCoreSpace::SetOutputSpeed(UInt32 id, UInt32 speed, CGenericTransporter* t) {
    KSV_CORE_FORWARD(SetOutputSpeed(id, speed, t));
}
OSStatus CCoreSpace::GetOutputOverhead(UInt32 id, UInt32* overhead) { KSV_CORE_FORWARD(GetOutputOverhead(id, overhead)); }
OSStatus CCoreSpace::GetOutputTransferDelay(UInt32 id, UInt32* delay) {
    KSV_CORE_FORWARD(GetOutputTransferDelay(id, delay));
}
OSStatus CCoreSpace::SetOutputTransferDelay(UInt32 id, UInt32 delay, CGenericTransporter* t) {
    KSV_CORE_FORWARD(SetOutputTransferDelay(id, delay, t));
}
// Unlike the transfer delay, this value has no setter in the class.
OSStatus CCoreSpace::GetOutputSYTDelay(UInt32 id, UInt32* delay) { KSV_CORE_FORWARD(GetOutputSYTDelay(id, delay)); }
OSStatus CCoreSpace::GetOutputBandwidth(UInt32 id, UInt32* bandwidth) {
    KSV_CORE_FORWARD(GetOutputBandwidth(id, bandwidth));
}
OSStatus CCoreSpace::SetOutputBandwidth(UInt32 id, UInt32 bandwidth, CGenericTransporter* t) {
    KSV_CORE_FORWARD(SetOutputBandwidth(id, bandwidth, t));
}
// The list is handed on as it came; nothing is cleared or checked at this level.
OSStatus CCoreSpace::GetEventTypeList(bool input, UInt32 id, std::vector<UInt32>& list) {
    KSV_CORE_FORWARD(GetEventTypeList(input, id, list));
}
// Only the list of rates is forwarded. GetSFC and SetSFC are kept apart because they involve the
// sync output, and setting a rate may change the plug layout.
OSStatus CCoreSpace::GetSFCList(bool input, UInt32 id, std::vector<UInt32>& list) {
    KSV_CORE_FORWARD(GetSFCList(input, id, list));
}
OSStatus CCoreSpace::GetSequenceTypeList(bool input, UInt32 id, std::vector<UInt32>& list) {
    KSV_CORE_FORWARD(GetSequenceTypeList(input, id, list));
}
OSStatus CCoreSpace::GetEventType(bool input, UInt32 id, UInt32* type) { KSV_CORE_FORWARD(GetEventType(input, id, type)); }
OSStatus CCoreSpace::SetEventType(bool input, UInt32 id, UInt32 type, CGenericTransporter* t) {
    KSV_CORE_FORWARD(SetEventType(input, id, type, t));
}
// Shares its name with the five-argument overload in CCoreSpace.cpp, and the extra rate argument
// alone tells them apart. This one asks about the current layout; that one searches for the first
// layout supporting the rate.
OSStatus CCoreSpace::GetMaxSequences(bool input, UInt32 id, UInt32 type, UInt32* count) {
    KSV_CORE_FORWARD(GetMaxSequences(input, id, type, count));
}
OSStatus CCoreSpace::GetNumSequences(bool input, UInt32 id, UInt32 type, UInt32* count) {
    KSV_CORE_FORWARD(GetNumSequences(input, id, type, count));
}
// The arguments narrow the target step by step: direction, stream, type, sequence and, further
// down, subsequence. From id on they are all UInt32, so swapping two still compiles; keep the
// order the same in both calls.
OSStatus CCoreSpace::GetSequenceDataTypeList(bool input, UInt32 id, UInt32 type, UInt32 seq,
                                             std::vector<UInt32>& list) {
    KSV_CORE_FORWARD(GetSequenceDataTypeList(input, id, type, seq, list));
}
OSStatus CCoreSpace::GetSequenceDataType(bool input, UInt32 id, UInt32 type, UInt32 seq, UInt32* dataType) {
    KSV_CORE_FORWARD(GetSequenceDataType(input, id, type, seq, dataType));
}
OSStatus CCoreSpace::SetSequenceDataType(bool input, UInt32 id, UInt32 type, UInt32 seq, UInt32 dataType,
                                         CGenericTransporter* t) {
    KSV_CORE_FORWARD(SetSequenceDataType(input, id, type, seq, dataType, t));
}
OSStatus CCoreSpace::GetSequenceNumber(bool input, UInt32 id, UInt32 type, UInt32 seq, UInt32* number) {
    KSV_CORE_FORWARD(GetSequenceNumber(input, id, type, seq, number));
}
OSStatus CCoreSpace::SetSequenceNumber(bool input, UInt32 id, UInt32 type, UInt32 seq, UInt32 number,
                                       CGenericTransporter* t) {
    KSV_CORE_FORWARD(SetSequenceNumber(input, id, type, seq, number, t));
}
OSStatus CCoreSpace::GetMaxSubsequences(bool input, UInt32 id, UInt32 type, UInt32 seq, UInt32* count) {
    KSV_CORE_FORWARD(GetMaxSubsequences(input, id, type, seq, count));
}
OSStatus CCoreSpace::GetNumSubsequences(bool input, UInt32 id, UInt32 type, UInt32 seq, UInt32* count) {
    KSV_CORE_FORWARD(GetNumSubsequences(input, id, type, seq, count));
}
OSStatus CCoreSpace::GetSubsequenceNumber(bool input, UInt32 id, UInt32 type, UInt32 seq, UInt32 sub,
                                          UInt32* number) {
    KSV_CORE_FORWARD(GetSubsequenceNumber(input, id, type, seq, sub, number));
}
// The new number comes after sub, the position it applies to.
OSStatus CCoreSpace::SetSubsequenceNumber(bool input, UInt32 id, UInt32 type, UInt32 seq, UInt32 sub,
                                          UInt32 number, CGenericTransporter* t) {
    KSV_CORE_FORWARD(SetSubsequenceNumber(input, id, type, seq, sub, number, t));
}
// The buffer remains the caller's, and size passes through unchecked. The matching status query is
// not forwarded here because it adds the sync error bit.
OSStatus CCoreSpace::GetSequenceInfo_Name(bool input, UInt32 id, UInt32 type, UInt32 seq, UInt32 sub, void* buffer,
                                          UInt32 size) {
    KSV_CORE_FORWARD(GetSequenceInfo_Name(input, id, type, seq, sub, buffer, size));
}

#undef KSV_CORE_FORWARD

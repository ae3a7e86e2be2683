// CHB7Transporter: the transporter interface's forms of the family's operations. Each forwards to the form with
// a trailing `cached`, passing the switch for getters or for setters; the bandwidth and the sequence count of an
// output stream always come from the caches.
#include "CHB7Transporter.h"

// Supplies the short overloads of the transporter interface by adding one argument, the caching
// choice, and handing the call to the longer overload of the same name. Reads pass
// m_cachingModeForGet and writes pass m_cachingModeForSet, so changing a switch alters the
// behaviour of the whole group at once. Range checks, control checks and chip access are left to
// the longer forms, whose status is returned unchanged. The trailing argument is what selects the
// other overload: without it a forwarder would call itself endlessly.
OSStatus CHB7Transporter::IsRunning(bool input, bool* running) { return IsRunning(input, running, m_cachingModeForGet); }
// Answers true whatever the state of the device; IsUnderControl is the check that the operations
// themselves make.
bool CHB7Transporter::IsOnline() const { return true; }
// The family itself answers no plug identifier; CHB7CustomTransporter and the device transporters on it do.
std::string CHB7Transporter::getPlugHALID(bool, UInt32, UInt32, UInt32, UInt32) { return {}; }

OSStatus CHB7Transporter::GetSYTSynchChannel(UInt32* channel) { return GetSYTSynchChannel(channel, m_cachingModeForGet); }
OSStatus CHB7Transporter::SetSYTSynchChannel(UInt32 channel) { return SetSYTSynchChannel(channel, m_cachingModeForSet); }

OSStatus CHB7Transporter::GetOutputSpeed(UInt32 id, UInt32* speed) { return GetOutputSpeed(id, speed, m_cachingModeForGet); }
OSStatus CHB7Transporter::SetOutputSpeed(UInt32 id, UInt32 speed) { return SetOutputSpeed(id, speed, m_cachingModeForSet); }
// The switch makes no difference to the result here, nor for the overhead: both values are the
// transporter's own members, and the longer getters ignore the argument.
OSStatus CHB7Transporter::GetOutputMaxDataBlocks(UInt32 id, UInt32* blocks) {
    return GetOutputMaxDataBlocks(id, blocks, m_cachingModeForGet);
}
OSStatus CHB7Transporter::SetOutputMaxDataBlocks(UInt32 id, UInt32 blocks) {
    // With the set switch on, a value equal to the stored one returns at once, before the rate is
    // read and the range is checked.
    return SetOutputMaxDataBlocks(id, blocks, m_cachingModeForSet);
}
OSStatus CHB7Transporter::GetOutputOverhead(UInt32 id, UInt32* overhead) {
    return GetOutputOverhead(id, overhead, m_cachingModeForGet);
}
OSStatus CHB7Transporter::SetOutputOverhead(UInt32 id, UInt32 overhead) {
    return SetOutputOverhead(id, overhead, m_cachingModeForSet);
}
OSStatus CHB7Transporter::GetOutputTransferDelay(UInt32 id, UInt32* ticks) {
    return GetOutputTransferDelay(id, ticks, m_cachingModeForGet);
}
OSStatus CHB7Transporter::SetOutputTransferDelay(UInt32 id, UInt32 ticks) {
    // The value is in ticks; the longer form converts it to the chips' 16-bit cycle form.
    return SetOutputTransferDelay(id, ticks, m_cachingModeForSet);
}
OSStatus CHB7Transporter::GetOutputSamplePeriod(UInt32 id, UInt32* period) {
    return GetOutputSamplePeriod(id, period, m_cachingModeForGet);
}
// The longer form ignores the switch passed here and calls the short GetOutputTransferDelay, which
// applies m_cachingModeForGet again, so both routes agree.
OSStatus CHB7Transporter::GetSYTDelay(UInt32 id, UInt32* delay) { return GetSYTDelay(id, delay, m_cachingModeForGet); }
OSStatus CHB7Transporter::AdjustInputPhase(UInt32 id, const TransporterPhaseInfo* info) {
    // Counts as a setter, since it ends by writing a receive delay offset. The switch affects only
    // that write: the stream rate and the synch channel used in the calculation are read with
    // cached set to true.
    return AdjustInputPhase(id, info, m_cachingModeForSet);
}
// The fixed true reaches the speed and sequence count reads inside, so m_cachingModeForGet has no
// influence on a bandwidth answer.
OSStatus CHB7Transporter::GetOutputBandwidth(UInt32 id, UInt32* units) { return GetOutputBandwidth(id, units, true); }
OSStatus CHB7Transporter::GetOutputNumSequences(UInt32 id, UInt32* count) { return GetOutputNumSequences(id, count, true); }

OSStatus CHB7Transporter::GetBlockingMode(UInt32 id, bool* blocking) { return GetBlockingMode(id, blocking, m_cachingModeForGet); }
OSStatus CHB7Transporter::SetBlockingMode(UInt32 id, bool blocking) { return SetBlockingMode(id, blocking, m_cachingModeForSet); }

OSStatus CHB7Transporter::GetIsochChannel(bool input, UInt32 id, UInt32* channel) {
    // For this and the following operations, input chooses the direction, true for receive, and id
    // counts within that direction: the same id names different streams on the two sides.
    return GetIsochChannel(input, id, channel, m_cachingModeForGet);
}
OSStatus CHB7Transporter::SetIsochChannel(bool input, UInt32 id, UInt32 channel) {
    return SetIsochChannel(input, id, channel, m_cachingModeForSet);
}
OSStatus CHB7Transporter::GetEventType(bool input, UInt32 id, UInt32* type) {
    return GetEventType(input, id, type, m_cachingModeForGet);
}
OSStatus CHB7Transporter::SetEventType(bool input, UInt32 id, UInt32 type) {
    return SetEventType(input, id, type, m_cachingModeForSet);
}
OSStatus CHB7Transporter::GetSFC(bool input, UInt32 id, UInt32* sfc) { return GetSFC(input, id, sfc, m_cachingModeForGet); }
OSStatus CHB7Transporter::SetSFC(bool input, UInt32 id, UInt32 sfc) { return SetSFC(input, id, sfc, m_cachingModeForSet); }

OSStatus CHB7Transporter::GetNumSequences(bool input, UInt32 id, UInt32 seqType, UInt32* count) {
    // The count covers one sequence type only. GetOutputNumSequences adds up the types of a
    // transmit stream.
    return GetNumSequences(input, id, seqType, count, m_cachingModeForGet);
}
OSStatus CHB7Transporter::SetNumSequences(bool input, UInt32 id, UInt32 seqType, UInt32 count) {
    return SetNumSequences(input, id, seqType, count, m_cachingModeForSet);
}
OSStatus CHB7Transporter::GetSequenceDataType(bool input, UInt32 id, UInt32 seqType, UInt32 seq, UInt32* type) {
    return GetSequenceDataType(input, id, seqType, seq, type, m_cachingModeForGet);
}
OSStatus CHB7Transporter::SetSequenceDataType(bool input, UInt32 id, UInt32 seqType, UInt32 seq, UInt32 type) {
    return SetSequenceDataType(input, id, seqType, seq, type, m_cachingModeForSet);
}
OSStatus CHB7Transporter::GetSequenceNumber(bool input, UInt32 id, UInt32 seqType, UInt32 seq, UInt32* number) {
    // A sequence is addressed by direction, stream, type and index together, so seq has a meaning
    // only within its seqType.
    return GetSequenceNumber(input, id, seqType, seq, number, m_cachingModeForGet);
}
OSStatus CHB7Transporter::SetSequenceNumber(bool input, UInt32 id, UInt32 seqType, UInt32 seq, UInt32 number) {
    return SetSequenceNumber(input, id, seqType, seq, number, m_cachingModeForSet);
}
OSStatus CHB7Transporter::GetNumSubsequences(bool input, UInt32 id, UInt32 seqType, UInt32 seq, UInt32* count) {
    return GetNumSubsequences(input, id, seqType, seq, count, m_cachingModeForGet);
}
OSStatus CHB7Transporter::SetNumSubsequences(bool input, UInt32 id, UInt32 seqType, UInt32 seq, UInt32 count) {
    return SetNumSubsequences(input, id, seqType, seq, count, m_cachingModeForSet);
}
OSStatus CHB7Transporter::GetSubsequenceNumber(bool input, UInt32 id, UInt32 seqType, UInt32 seq, UInt32 sub,
                                               UInt32* number) {
    // Subsequences add one more level, with sub counting inside the sequence that seq names.
    return GetSubsequenceNumber(input, id, seqType, seq, sub, number, m_cachingModeForGet);
}
OSStatus CHB7Transporter::SetSubsequenceNumber(bool input, UInt32 id, UInt32 seqType, UInt32 seq, UInt32 sub,
                                               UInt32 number) {
    return SetSubsequenceNumber(input, id, seqType, seq, sub, number, m_cachingModeForSet);
}

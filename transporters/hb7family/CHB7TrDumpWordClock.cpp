// The word-clock master record and the HB7 record that keeps eight MIDI ports out.
#include "CHB7TrDumpWordClock.h"

#include "HB7DumpFormat.h"
#include "HB7OutputPort.h"
#include "HB7Status.h"

using namespace hb7;

namespace {

// The output-port value in the master block: block header, record header, then the byte.
constexpr UInt32 kMasterPortByte = kDumpHeaderBytes + kDumpRecordHeaderBytes;
constexpr UInt32 kMIDISequenceType = 1;
constexpr UInt32 kTableMIDIPortsOut = 8;

template <class Set>
OSStatus SetOnWordClockRecord(CHB7TrDumpMaster* record, Set&& set) {
    auto* wordClock = dynamic_cast<CHB7TrDumpWordClockMaster*>(record);
    if (wordClock == nullptr) return kParamError;
    set(*wordClock);
    return noErr;
}

}  // namespace

void CHB7TrDumpWordClockMaster::GetImage(UInt8* out) const {
    CHB7TrDumpMaster::GetImage(out);
    UInt8& port = out[kMasterPortByte];
    port = WithFastDetection(WithClockRole(port, m_wordClockMaster), m_detectionFast);
}

void CHB7TrDumpHB7MIDIPorts::SetNumSubsequences(bool input, UInt32 id, UInt32 seqType, UInt32 seq, UInt32 count) {
    if (!input && id == 0 && seqType == kMIDISequenceType) count = kTableMIDIPortsOut;
    CHB7TrDumpHB7::SetNumSubsequences(input, id, seqType, seq, count);
}

namespace hb7 {

OSStatus SetWordClockMaster(CHB7TrDumpMaster* record, bool master) {
    return SetOnWordClockRecord(record, [&](CHB7TrDumpWordClockMaster& r) { r.SetWordClockMaster(master); });
}

OSStatus SetDetectionFast(CHB7TrDumpMaster* record, bool fast) {
    return SetOnWordClockRecord(record, [&](CHB7TrDumpWordClockMaster& r) { r.SetDetectionFast(fast); });
}

}  // namespace hb7

#include "CZK16TarnTrDump.h"

#include "ZK16DumpTemplates.h"

using namespace hb7;

namespace {
// The output-port value in the master block: header, record header, then the byte.
constexpr UInt32 kMasterPortByte = kDumpHeaderBytes + kDumpRecordHeaderBytes;
constexpr UInt32 kMIDISequenceType = 1;
constexpr UInt32 kHB7MIDISubsequences = 8;
}  // namespace

void CZK16TarnTrDumpMaster::GetImage(UInt8* out) const {
    CHB7TrDumpMaster::GetImage(out);
    out[kMasterPortByte] =
        zk16::WithDetectionFast(zk16::WithWordClockMaster(out[kMasterPortByte], m_wordClockMaster), m_detectionFast);
}

UInt32 CZK16TarnTrDumpTARN::GetSize() const { return static_cast<UInt32>(zk16::k_aDumpTARNRegisters.size()); }

// The family's request block, then the mode-register block. Both headers and all records take the Tarn
// address, so the firmware restores the mode byte wherever this card's Tarn space lies.
void CZK16TarnTrDumpTARN::GetImage(UInt8* out) const {
    CHB7TrDumpTARN::GetImage(out);
    DumpBlockWriter block(out + CHB7TrDumpTARN::GetSize(), zk16::k_aDumpZKModeRegister, m_base);
    block.Next()[0] = m_modeRegister;
}

void CZK16TarnTrDumpHB7::SetNumSubsequences(bool input, UInt32 id, UInt32 seqType, UInt32 seq, UInt32 count) {
    if (!input && id == 0 && seqType == kMIDISequenceType) count = kHB7MIDISubsequences;
    CHB7TrDumpHB7::SetNumSubsequences(input, id, seqType, seq, count);
}

// The init-table records of the family's devices with a word-clock output (QD4, RJ6, WV9, ZK16): a master record
// whose output-port byte also carries the word-clock and fast-detection bits (HB7OutputPort.h), and an HB7
// record whose MIDI transmitter always keeps the device's eight ports (the WV9 keeps a record of its own there). A
// device's own record names are aliases of these; its init table stores the two flags through the setters below.
#pragma once

#include "CHB7TrDump.h"
#include "MacTypes.h"

class CHB7TrDumpWordClockMaster : public CHB7TrDumpMaster {
public:
    using CHB7TrDumpMaster::CHB7TrDumpMaster;
    void GetImage(UInt8* out) const override;
    virtual void SetWordClockMaster(bool master) { m_wordClockMaster = master; }
    virtual void SetDetectionFast(bool fast) { m_detectionFast = fast; }

private:
    bool m_wordClockMaster = true;
    bool m_detectionFast = false;
};

class CHB7TrDumpHB7MIDIPorts : public CHB7TrDumpHB7 {
public:
    using CHB7TrDumpHB7::CHB7TrDumpHB7;
    // Transmit stream 0's MIDI sequence is recorded with eight subsequences whatever was asked.
    void SetNumSubsequences(bool input, UInt32 id, UInt32 seqType, UInt32 seq, UInt32 count) override;
};

namespace hb7 {

// Store the flag in a table's master record: 0, or -50 when the record is missing or has no word-clock bits.
OSStatus SetWordClockMaster(CHB7TrDumpMaster* record, bool master);
OSStatus SetDetectionFast(CHB7TrDumpMaster* record, bool fast);

}  // namespace hb7

// The init table of the family's devices with a word-clock output (QD4, RJ6, WV9, ZK16): the family's table with
// the setters that store the word-clock and fast-detection bits in its master record (CHB7TrDumpWordClock.h).
// Each device's table derives from it and puts the word-clock records in place (UseWordClockRecords).
#pragma once

#include "CHB7TrDumpWordClock.h"
#include "CHB7TrInitTable.h"

class CHB7WordClockTrInitTable : public CHB7TrInitTable {
public:
    using CHB7TrInitTable::CHB7TrInitTable;

    // 0, or -50 when the master record is missing or has no word-clock bits.
    virtual OSStatus SetWordClockMaster(bool master) { return hb7::SetWordClockMaster(m_masterRecord.get(), master); }
    virtual OSStatus SetDetectionFast(bool fast) { return hb7::SetDetectionFast(m_masterRecord.get(), fast); }
};

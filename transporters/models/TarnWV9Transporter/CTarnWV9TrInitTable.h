// The WV9's init table: the family's, with the board's stream counts, the family's word-clock master record (its
// output-port byte carries the word-clock and fast-detection bits), an HB7 record that keeps no subsequence
// count, and LQ6 records whose setting block sets bit 0x20 of the chip's register 0x64.
#pragma once

#include "CHB7TrDump.h"
#include "CHB7WordClockTrInitTable.h"

using CTarnWV9TrDumpMaster = CHB7TrDumpWordClockMaster;

class CTarnWV9TrDumpHB7 : public CHB7TrDumpHB7 {
public:
    using CHB7TrDumpHB7::CHB7TrDumpHB7;
    // The HB7 block keeps no subsequence count: nothing is recorded.
    void SetNumSubsequences(bool, UInt32, UInt32, UInt32, UInt32) override {}
};

class CTarnWV9TrDumpLQ6 : public CHB7TrDumpLQ6 {
public:
    using CHB7TrDumpLQ6::CHB7TrDumpLQ6;
    void GetImageSetting(UInt8* out) const override;
};

class CTarnWV9TrInitTable : public CHB7WordClockTrInitTable {
public:
    CTarnWV9TrInitTable(CHB7Transporter::EModel model, UInt32 lq6Count, UInt64 outputPortAddress, UInt64 hb7Address,
                        const UInt64* lq6Addresses, UInt64 tarnAddress, UInt32 transmitStreams, UInt32 audioInputs,
                        UInt32 midiInputs);
};

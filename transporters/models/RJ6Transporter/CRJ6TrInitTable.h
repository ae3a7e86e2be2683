// The RJ6's init table: the family's, with the RJ6's stream counts, a master record that also carries the
// word-clock and fast-detection bits of the output port, and an HB7 record that keeps eight MIDI ports out. The
// Tarn record is the family's: the RJ6 has no switch byte.
#pragma once

#include "CHB7WordClockTrInitTable.h"

using CRJ6TrDumpMaster = CHB7TrDumpWordClockMaster;
using CRJ6TrDumpHB7 = CHB7TrDumpHB7MIDIPorts;

class CRJ6TrInitTable : public CHB7WordClockTrInitTable {
public:
    CRJ6TrInitTable(CHB7Transporter::EModel model, UInt32 lq6Count, UInt64 outputPortAddress, UInt64 hb7Address,
                    const UInt64* lq6Addresses, UInt64 tarnAddress, UInt32 txStreams, UInt32 rxPerLQ6,
                    UInt32 hb7RxStreams);
};

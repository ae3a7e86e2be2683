// The ZK16 card's init table: the family's (CHB7TrInitTable.h) with the card's fixed stream layout and its own
// master, HB7 and Tarn blocks (CZK16TarnTrDump.h), so that the image also restores the word-clock master and
// fast-detection bits and the ZK mode register.
#pragma once

#include "CHB7WordClockTrInitTable.h"

class CZK16TarnTrInitTable : public CHB7WordClockTrInitTable {
public:
    // The stream counts replace the family's: outputs, inputs per LQ6 chip and inputs on the HB7.
    CZK16TarnTrInitTable(CHB7Transporter::EModel model, UInt32 numLQ6, UInt64 outputPortAddress, UInt64 hb7Address,
                         const UInt64* lq6Addresses, UInt64 tarnAddress, UInt32 numOutputStreams,
                         UInt32 numInputStreamsPerLQ6, UInt32 numHB7InputStreams);

    UInt32 RxIsochIDToLQ6Index(UInt32 id, UInt32* index, UInt32* sub) const override;

    // 1 the ZK8 mode, 2 the ZK16 mode.
    virtual OSStatus SetZK16ModeRegister(UInt8 value);
};

// The QD4's init table: the family's, with the QD4's stream counts, a master record that also carries the
// word-clock and fast-detection bits of the output port, an HB7 record that keeps eight MIDI ports out, and,
// on devices that have the model-dependent switch, a Tarn record that also sets the switch byte at boot.
#pragma once

#include "CHB7TrDump.h"
#include "CHB7WordClockTrInitTable.h"

using CQD4TrDumpMaster = CHB7TrDumpWordClockMaster;
using CQD4TrDumpHB7 = CHB7TrDumpHB7MIDIPorts;

class CQD4TrDumpTARN : public CHB7TrDumpTARN {
public:
    using CHB7TrDumpTARN::CHB7TrDumpTARN;
    UInt32 GetSize() const override;
    void GetImage(UInt8* out) const override;
    virtual void SetMWC_S_PollingEnable(bool enable) { m_pollingEnable = enable; }

private:
    bool m_pollingEnable = true;
};

class CQD4TrInitTable : public CHB7WordClockTrInitTable {
public:
    CQD4TrInitTable(CHB7Transporter::EModel model, UInt32 lq6Count, UInt64 outputPortAddress, UInt64 hb7Address,
                    const UInt64* lq6Addresses, UInt64 tarnAddress, UInt32 txStreams, UInt32 rxPerLQ6,
                    UInt32 hb7RxStreams, bool switchSupported);

    // 0, or -50 when the Tarn record is not the QD4's (that of a device without the switch).
    virtual OSStatus SetMWC_S_PollingEnable(bool enable);
};

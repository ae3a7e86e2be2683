// The WV9's init table: the family's, with the board's stream counts, a master record that also carries the
// word-clock and fast-detection bits of the output-port byte, an HB7 record that keeps no subsequence count,
// and LQ6 records whose setting block sets bit 0x20 of the chip's register 0x64.
#pragma once

#include "CHB7TrDump.h"
#include "CHB7TrInitTable.h"

class CTarnWV9TrDumpMaster : public CHB7TrDumpMaster {
public:
    using CHB7TrDumpMaster::CHB7TrDumpMaster;
    void GetImage(UInt8* out) const override;
    virtual void SetWordClockMaster(bool master) { m_wordClockMaster = master; }
    virtual void SetDetectionFast(bool fast) { m_detectionFast = fast; }

private:
    bool m_wordClockMaster = true;
    bool m_detectionFast = false;
};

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

class CTarnWV9TrInitTable : public CHB7TrInitTable {
public:
    CTarnWV9TrInitTable(CHB7Transporter::EModel model, UInt32 lq6Count, UInt64 outputPortAddress, UInt64 hb7Address,
                        const UInt64* lq6Addresses, UInt64 tarnAddress, UInt32 transmitStreams, UInt32 audioInputs,
                        UInt32 midiInputs);

    // 0, or -50 when the master record is not the WV9's.
    virtual OSStatus SetWordClockMaster(bool master);
    virtual OSStatus SetDetectionFast(bool fast);

private:
    CTarnWV9TrDumpMaster* WV9Master() const;
};

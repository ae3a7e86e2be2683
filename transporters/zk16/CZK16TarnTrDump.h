// The three init-table blocks the ZK16 card renders differently from the family: the output-port byte carries
// the word-clock and fast-detection bits, the Tarn record also restores the ZK mode register, and the HB7's MIDI
// transmitter always keeps eight sub-sequences.
#pragma once

#include "CHB7TrDump.h"

class CZK16TarnTrDumpMaster : public CHB7TrDumpMaster {
public:
    using CHB7TrDumpMaster::CHB7TrDumpMaster;

    void GetImage(UInt8* out) const override;
    virtual void SetWordClockMaster(bool master) { m_wordClockMaster = master; }
    virtual void SetDetectionFast(bool fast) { m_detectionFast = fast; }

private:
    bool m_wordClockMaster = true;
    bool m_detectionFast = false;
};

class CZK16TarnTrDumpTARN : public CHB7TrDumpTARN {
public:
    using CHB7TrDumpTARN::CHB7TrDumpTARN;

    UInt32 GetSize() const override;
    void GetImage(UInt8* out) const override;
    virtual void SetZK16ModeRegister(UInt8 value) { m_modeRegister = value; }

private:
    UInt8 m_modeRegister = 0;
};

class CZK16TarnTrDumpHB7 : public CHB7TrDumpHB7 {
public:
    using CHB7TrDumpHB7::CHB7TrDumpHB7;

    void SetNumSubsequences(bool input, UInt32 id, UInt32 seqType, UInt32 seq, UInt32 count) override;
};

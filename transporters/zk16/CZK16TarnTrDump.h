// The three init-table blocks the ZK16 card renders differently from the family: the output-port byte carries
// the word-clock and fast-detection bits and the HB7's MIDI transmitter always keeps eight sub-sequences (the
// family's records of the devices with a word-clock output, CHB7TrDumpWordClock.h), and the Tarn record also
// restores the ZK mode register.
#pragma once

#include "CHB7TrDump.h"
#include "CHB7TrDumpWordClock.h"

using CZK16TarnTrDumpMaster = CHB7TrDumpWordClockMaster;
using CZK16TarnTrDumpHB7 = CHB7TrDumpHB7MIDIPorts;

class CZK16TarnTrDumpTARN : public CHB7TrDumpTARN {
public:
    using CHB7TrDumpTARN::CHB7TrDumpTARN;

    UInt32 GetSize() const override;
    void GetImage(UInt8* out) const override;
    virtual void SetZK16ModeRegister(UInt8 value) { m_modeRegister = value; }

private:
    UInt8 m_modeRegister = 0;
};

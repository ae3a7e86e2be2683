// CTarnWV9Transporter: the word-clock and fast-detection bits of the output-port byte (HB7OutputPort.h), and the
// clock role an SYT synchronisation change needs.
#include "CTarnWV9Transporter.h"
#include "HB7OutputPort.h"
#include "HB7Status.h"

using namespace hb7;

// The WV9 reports its role in the master bit it was given (the other models in a bit of their own).
OSStatus CTarnWV9Transporter::IsWordClockMaster(bool* master) { return OutputPortHasBit(kPortMaster, master); }

OSStatus CTarnWV9Transporter::SetWordClockMaster(bool master, UInt32* changed) {
    return WriteClockRoleToOutputPort(master, changed, 1);
}

OSStatus CTarnWV9Transporter::IsDetectionFast(bool* fast) { return OutputPortHasBit(kPortFastDetect, fast); }

OSStatus CTarnWV9Transporter::SetDetectionFast(bool fast) { return WriteFastDetectionToOutputPort(fast); }

// A board that no longer follows an SYT channel must make its own clock; what the switch answers does not stop
// the change.
void CTarnWV9Transporter::BeforeSYTSynchChannelWrite(UInt32 channel) {
    if (channel == kNoIsochChannel && m_numLQ6 > 0) SetWordClockMaster(true);
}

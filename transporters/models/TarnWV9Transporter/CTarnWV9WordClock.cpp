// CTarnWV9Transporter: the word-clock and fast-detection bits of the output-port byte, and the clock role an SYT
// synchronisation change needs.
#include "CTarnWV9Transporter.h"
#include "HB7Status.h"
#include "WV9Tables.h"

using namespace hb7;

OSStatus CTarnWV9Transporter::ReadOutputPort(UInt8* value) const {
    UInt32 size = 1;
    if (OSStatus status = ReadBlockWithRetry(GetAddressCoreOutputPort(), &size, value); status != noErr)
        return status;
    return size == 1 ? OSStatus{noErr} : kShortRead;
}

OSStatus CTarnWV9Transporter::WriteOutputPortBits(UInt8 keep, UInt8 set) {
    UInt8 port = 0;
    if (OSStatus status = ReadOutputPort(&port); status != noErr) return status;
    port = static_cast<UInt8>((port & keep) | set);
    UInt32 size = 1;
    if (OSStatus status = WriteBlockWithRetry(GetAddressCoreOutputPort(), &size, &port); status != noErr)
        return status;
    return size == 1 ? OSStatus{noErr} : kShortWrite;
}

OSStatus CTarnWV9Transporter::IsWordClockMaster(bool* master) {
    if (master == nullptr) return kParamError;
    UInt8 port = 0;
    if (OSStatus status = ReadOutputPort(&port); status != noErr) return status;
    *master = (port & wv9::kPortMaster) != 0;
    return noErr;
}

OSStatus CTarnWV9Transporter::SetWordClockMaster(bool master, UInt32* changed) {
    if (changed != nullptr) *changed = 0;
    constexpr UInt8 kKeep = static_cast<UInt8>(~(wv9::kPortSlave | wv9::kPortMaster));
    if (OSStatus status = WriteOutputPortBits(kKeep, master ? wv9::kPortMaster : wv9::kPortSlave); status != noErr)
        return status;
    UpdateParameterGeneration();
    if (changed != nullptr) *changed = 1;
    SetWordClockMasterOnInitTable(master);
    return InitTableUpdate();
}

OSStatus CTarnWV9Transporter::IsDetectionFast(bool* fast) {
    if (fast == nullptr) return kParamError;
    UInt8 port = 0;
    if (OSStatus status = ReadOutputPort(&port); status != noErr) return status;
    *fast = (port & wv9::kPortFastDetect) != 0;
    return noErr;
}

OSStatus CTarnWV9Transporter::SetDetectionFast(bool fast) {
    constexpr UInt8 kKeep = static_cast<UInt8>(~wv9::kPortFastDetect);
    if (OSStatus status = WriteOutputPortBits(kKeep, fast ? wv9::kPortFastDetect : 0); status != noErr)
        return status;
    UpdateParameterGeneration();
    SetDetectionFastOnInitTable(fast);
    return InitTableUpdate();
}

// A board that no longer follows an SYT channel must make its own clock; what the switch answers does not stop
// the change.
void CTarnWV9Transporter::BeforeSYTSynchChannelWrite(UInt32 channel) {
    if (channel == kNoIsochChannel && m_numLQ6 > 0) SetWordClockMaster(true);
}

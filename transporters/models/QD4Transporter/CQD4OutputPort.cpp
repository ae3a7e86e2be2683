// CQD4Transporter: the word-clock and fast-detection bits of the core output port and the model-dependent
// switch that enables the device's MWC_S polling.
#include "CQD4TrInitTable.h"
#include "CQD4Transporter.h"
#include "HB7Status.h"
#include "QD4Tables.h"
#include "UTimer.h"

using namespace hb7;

namespace {

// Multiplying a byte by this copies it into all four bytes of a quadlet, for example 0x20 to
// 0x20202020. The swap can then treat the port quadlet alike in every byte lane.
constexpr UInt32 kEveryByte = 0x01010101;

}  // namespace

// The read and the write are separate transactions, so a change made between them by someone else
// would be overwritten. The setters therefore use this only after the device has refused the lock.
// The OR comes after the AND, so a bit in both masks ends up set.
OSStatus CQD4Transporter::ReadModifyWriteOutputPort(UInt8 andMask, UInt8 orMask) {
    UInt8 port = 0;
    if (OSStatus status = ReadOutputPort(&port); status != noErr) return status;
    return WriteOutputPort(static_cast<UInt8>((port & andMask) | orMask));
}

// Changes port bits with compare-and-swap, without a read beforehand. The first attempt guesses 0;
// if that is wrong, the swap changes nothing and returns the current value, which the next attempt
// uses. With set 0x01, keep 0xFE and a port of 0x20202020, the first attempt learns that value and
// the second writes 0x21212121.
OSStatus CQD4Transporter::BitWriteOutputPort(UInt8 set, UInt8 keep) {
    const UInt32 s = set * kEveryByte;
    const UInt32 k = keep * kEveryByte;
    if (!m_owned || !IsUnderControl()) return kNotUnderControl;
    UInt32 expected = 0;
    // The wrong first guess and every change by another node use up an attempt, so the bound must
    // be above one for a port that is not zero.
    for (UInt32 attempt = 0; attempt < qd4::kPortSwapAttempts; ++attempt) {
        UInt32 previous = 0;
        const OSStatus status =
            CompareAndSwapWithRetry(GetAddressCoreOutputPort(), expected, (expected & k) | s, &previous);
        if (status != noErr) return status;
        if (previous == expected) return noErr;
        expected = previous;
    }
    return kFWBusyErr;
}

OSStatus CQD4Transporter::SetDetectionFast(bool fast) {
    // The bit is in the cleared part of the mask in both cases, so passing false removes it and
    // passing true sets it.
    OSStatus status = BitWriteOutputPort(fast ? qd4::kPortFastDetect : 0x00, static_cast<UInt8>(~qd4::kPortFastDetect));
    if (status == qd4::kLockRefused) {
        status = ReadModifyWriteOutputPort(static_cast<UInt8>(~qd4::kPortFastDetect),
                                           fast ? qd4::kPortFastDetect : 0x00);
    }
    // The init table is touched only after the port has taken the change, so it does not record a
    // state the device refused.
    if (status != noErr) return status;
    UpdateParameterGeneration();
    SetDetectionFastOnInitTable(fast);
    return InitTableUpdate();
}

OSStatus CQD4Transporter::IsDetectionFast(bool* fast) {
    UInt8 port = 0;
    if (OSStatus status = ReadOutputPort(&port); status != noErr) return status;
    *fast = (port & qd4::kPortFastDetect) != 0;
    return noErr;
}

OSStatus CQD4Transporter::SetWordClockMaster(bool master, UInt32* delay) {
    // The delay is cleared first so that a caller sees 0 when the port could not be changed.
    if (delay != nullptr) *delay = 0;
    // Both role bits are dropped before one is set, so a change of role cannot leave the two set
    // together.
    constexpr UInt8 kKeep = static_cast<UInt8>(~(qd4::kPortSlave | qd4::kPortMaster));
    const UInt8 set = master ? qd4::kPortMaster : qd4::kPortSlave;
    OSStatus status = BitWriteOutputPort(set, kKeep);
    if (status == qd4::kLockRefused) status = ReadModifyWriteOutputPort(kKeep, set);
    if (status != noErr) return status;
    UpdateParameterGeneration();
    if (delay != nullptr) *delay = qd4::kWordClockMasterDelayMs;
    SetWordClockMasterOnInitTable(master);
    return InitTableUpdate();
}

OSStatus CQD4Transporter::IsWordClockMaster(bool* master) {
    if (master == nullptr) return kParamError;
    UInt8 port = 0;
    if (OSStatus status = ReadOutputPort(&port); status != noErr) return status;
    *master = (port & qd4::kPortNotMaster) == 0;
    return noErr;
}

UInt64 CQD4Transporter::GetAddressTARNModelDependSwitch() const {
    return GetAddressTARNSpace() + qd4::kModelDependSwitchOffset;
}

bool CQD4Transporter::IsSupportTARNModelDependSwitch() const { return m_bTARNModelDependSwitchSupported; }

// The outcome is the flag, not the status, which is noErr even when each probe failed. A bus reset
// ends the probing at once and leaves the switch marked as unsupported.
OSStatus CQD4Transporter::CheckTARNModelDependSwitch() {
    m_bTARNModelDependSwitchSupported = false;
    for (UInt32 attempt = 0; attempt < qd4::kSwitchProbeAttempts; ++attempt) {
        UInt8 value = 0;
        UInt32 size = 1;
        const OSStatus status = ReadBlockWithRetry(GetAddressTARNModelDependSwitch(), &size, &value);
        if (status == noErr) {
            m_bTARNModelDependSwitchSupported = true;
            break;
        }
        if (status == kIOFireWireBusReset) break;
        UTimer::Wait(qd4::kSwitchProbeWaitMs);
    }
    return noErr;
}

OSStatus CQD4Transporter::SetMWC_S_PollingEnable(bool enable) {
    if (!IsUnderControl()) return kNotUnderControl;
    if (!m_bTARNModelDependSwitchSupported) return noErr;
    UInt8 value = 0;
    UInt32 size = 1;
    const OSStatus status = ReadBlockWithRetry(GetAddressTARNModelDependSwitch(), &size, &value);
    // After a bus reset on the read, the register write is skipped but the setting is still
    // recorded in the init table. Other read errors return before anything is recorded.
    if (status != kIOFireWireBusReset) {
        if (status != noErr) return status;
        if (size != 1) return kShortRead;
        value = enable ? static_cast<UInt8>(value | qd4::kSwitchPollingEnable)
                       : static_cast<UInt8>(value & ~qd4::kSwitchPollingEnable);
        size = 1;
        if (OSStatus written = WriteBlockWithRetry(GetAddressTARNModelDependSwitch(), &size, &value);
            written != noErr)
            return written;
        UpdateParameterGeneration();
    }
    // The cast gives null when the transporter holds no table or one of another type, and the call
    // then ends with kParamError.
    auto* table = dynamic_cast<CQD4TrInitTable*>(m_initTable.get());
    const OSStatus recorded = table != nullptr ? table->SetMWC_S_PollingEnable(enable) : kParamError;
    return recorded == noErr ? InitTableUpdate() : recorded;
}

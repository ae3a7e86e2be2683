// CGenericTransporter: the phase of an input stream. After a connection the enabler hands over the clock
// path of the stream (which end is the word-clock master, the master's period and delays); the receiving
// port's SYT offset is set so that the samples come out at the device's receive target phase.
#include "CCoreSpace.h"
#include "CGenericTransporter.h"
#include "CISP.h"
#include "MacErrors.h"
#include "TarnStatus.h"

namespace {

constexpr UInt32 kPercent = 100;

// The phase as a whole percentage of the period, an exact half going up.
UInt32 PercentOf(UInt32 phase, UInt32 period) {
    return static_cast<UInt32>(static_cast<double>(phase * kPercent) / period + 0.5);
}

// This device is the clock master: the sender's SYT delay and the master's transfer delay.
UInt32 PhaseSM(const TransporterPhaseInfo& info, UInt32, UInt32 period) {
    return (info.senderSytDelay + info.transferDelay) % period;
}

// Neither end is the master: both paths from the master, the receiver's through its sync source.
UInt32 PhaseSS(const TransporterPhaseInfo& info, UInt32 outputDelay, UInt32 period) {
    return ((info.transferDelay + info.senderSytDelay) - (info.transferDelay2 + outputDelay)) % period;
}

// The sender is the master: the receiver's clock trails it by its sync source's output delay, so the phase is
// that delay taken back, brought into 0 .. period - 1.
UInt32 PhaseMS(const TransporterPhaseInfo&, UInt32 outputDelay, UInt32 period) {
    const UInt32 behind = outputDelay % period;
    return behind == 0 ? 0 : period - behind;
}

}  // namespace

OSStatus CGenericTransporter::AdjustInputPhase(UInt32 stream, const TransporterPhaseInfo* info) {
    if (!IsUnderControl()) return kTarnDeviceNotOurs;
    UInt32 streams = 0;
    if (OSStatus status = GetMaxIsochChannels(true, &streams); status != noErr) return status;
    if (stream >= streams || info == nullptr) return paramErr;
    switch (info->clockCase) {
    case kPhaseCaseSourceIsMaster: return AdjustInputPhaseMS(stream, info);
    case kPhaseCaseDestinationIsMaster: return AdjustInputPhaseSM(stream, info);
    case kPhaseCaseNeitherIsMaster: return AdjustInputPhaseSS(stream, info);
    default: return paramErr;
    }
}

OSStatus CGenericTransporter::AdjustInputPhaseMS(UInt32 stream, const TransporterPhaseInfo* info) {
    return ApplyInputPhase(stream, info->period, true, PhaseMS, info);
}

OSStatus CGenericTransporter::AdjustInputPhaseSM(UInt32 stream, const TransporterPhaseInfo* info) {
    return ApplyInputPhase(stream, info->period, false, PhaseSM, info);
}

OSStatus CGenericTransporter::AdjustInputPhaseSS(UInt32 stream, const TransporterPhaseInfo* info) {
    return ApplyInputPhase(stream, info->period, true, PhaseSS, info);
}

OSStatus CGenericTransporter::ApplyInputPhase(UInt32 stream, UInt32 period, bool readOutputDelay,
                                              UInt32 (*phase)(const TransporterPhaseInfo&, UInt32, UInt32),
                                              const TransporterPhaseInfo* info) {
    ISOCHID_MAPPING_STRUCT* entry = nullptr;
    if (OSStatus status = InputEntry(stream, entry); status != noErr) return status;
    UInt32 ispIndex = 0;
    if (OSStatus status = m_pCoreSpace->GetISPIXFromIsochID(true, entry->isochID, &ispIndex); status != noErr) {
        return status;
    }
    CISP* isp = m_pCoreSpace->GetISPFromISPSpace(ispIndex);
    if (isp == nullptr) return noErr;
    // A period of 0 gives no phase: nothing is written.
    if (period == 0) return paramErr;
    UInt32 outputDelay = 0;
    if (readOutputDelay) {
        if (OSStatus status = m_pCoreSpace->GetSYT_SyncSrcOutputDelay(&outputDelay); status != noErr) return status;
    }
    UInt32 rx = 0;
    if (OSStatus status = m_pCoreSpace->GetCommSpace_RxTargetPhase(&rx); status != noErr) return status;
    const UInt32 percent = PercentOf(phase(*info, outputDelay, period), period);
    const auto offset = static_cast<SInt32>(rx - percent);
    const UInt32 steps = offset < 0 ? static_cast<UInt32>(offset + 100) : static_cast<UInt32>(offset) % kPercent;
    return isp->SetSYTOffset(steps * period / kPercent, this);
}

OSStatus CGenericTransporter::GetMaxSequenceNumber(bool input, UInt32 stream, UInt32 type, UInt32* max) {
    *max = 0;
    if (!IsUnderControl()) return kTarnDeviceNotOurs;
    UInt32 count = 0;
    if (OSStatus status = GetMaxSequences(input, stream, type, &count); status != noErr) return status;
    if (!input) {
        *max = count - 1;
        return noErr;
    }
    ISOCHID_MAPPING_STRUCT* entry = nullptr;
    if (OSStatus status = InputEntry(stream, entry); status != noErr) return status;
    *max = count != 0 ? 0xFF : 0;
    return noErr;
}

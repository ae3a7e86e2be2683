// CGenericTransporter: the isochronous channel whose SYT time stamps the device's clock follows (none: the
// internal clock), and whether the clock is locked to it. A change of channel keeps the remembered rate: a
// switch to the internal clock runs a rate that clock can make while the rate asked for stays remembered.
#include "CCoreSpace.h"
#include "CGenericTransporter.h"
#include "CISP.h"
#include "GenericStopChangeRestart.h"
#include "KSVRates.h"
#include "MacErrors.h"
#include "TarnSentinels.h"
#include "TarnStatus.h"

namespace {

// The channel of the bus's broadcast; a clock cannot follow it.
constexpr UInt32 kBroadcastChannel = 31;
constexpr OSStatus kBroadcastChannelRefused = -4183;

}  // namespace

OSStatus CGenericTransporter::GetSYTSynchChannel(UInt32* channel) {
    *channel = VelmorTarn::kNoIsochChannel;
    if (!IsUnderControl()) return kTarnDeviceNotOurs;
    return m_pCoreSpace->GetSYTSynchChannel(channel);
}

OSStatus CGenericTransporter::GetSYTSynchStatus(bool* locked) {
    *locked = false;
    if (!IsUnderControl()) return kTarnDeviceNotOurs;
    UInt32 channel = VelmorTarn::kNoIsochChannel;
    if (GetSYTSynchChannel(&channel) != noErr || channel == VelmorTarn::kNoIsochChannel) return noErr;
    bool error = false;
    if (OSStatus status = m_pCoreSpace->GetSYT_SyncOutError(&error, this); status != noErr) return status;
    if (error) return noErr;
    bool inUse = false;
    CISP* isp = nullptr;
    if (OSStatus status = m_pCoreSpace->IsIsochChannelInUse(channel, &inUse, isp); status != noErr) return status;
    if (!inUse || isp == nullptr) return noErr;
    return isp->IsRunning(locked, this);
}

OSStatus CGenericTransporter::IsWordClockMaster(bool* master) {
    *master = false;
    if (!IsUnderControl()) return kTarnDeviceNotOurs;
    bool followsStream = false;
    if (OSStatus status = m_pCoreSpace->ReadSyncModeSYT(followsStream, this); status != noErr) return status;
    // On its own clock while it sends nothing, the device clocks nobody.
    if (followsStream) return noErr;
    return IsRunning(false, master);
}

OSStatus CGenericTransporter::SetSYTSynchChannel(UInt32 channel) {
    if (!IsUnderControl()) return kTarnDeviceNotOurs;
    if (channel == kBroadcastChannel) return kBroadcastChannelRefused;
    UInt32 current = VelmorTarn::kNoIsochChannel;
    if (OSStatus status = GetSYTSynchChannel(&current); status != noErr) return status;
    if (current == channel) return noErr;
    const bool toInternal = channel == VelmorTarn::kNoIsochChannel;
    CCoreSpace& core = *m_pCoreSpace;

    auto change = [&]() -> OSStatus {
        UpdateParameterGeneration();
        UInt32 saved = ksvhal::kNoRate;
        bool substituted = false;
        if (m_sfcListsDiffer) {
            if (m_cachedSFC == ksvhal::kNoRate) {
                UInt32 rate = 0;
                if (OSStatus status = GetSFC(false, 0, &rate); status != noErr) return status;
            }
            saved = m_cachedSFC;
            if (toInternal) {
                bool supported = false;
                bool internalClock = true;
                UInt32 first = saved;
                if (OSStatus status = IsSupportedSFC(saved, false, &supported, &internalClock, &first);
                    status != noErr) {
                    return status;
                }
                if (!supported) {
                    if (OSStatus status = SetSFC(false, 0, first); status != noErr) return status;
                    substituted = true;
                }
            }
        }

        // The input port for the channel: none for the internal clock, the one already receiving it, or the
        // lowest free one.
        OSStatus status = noErr;
        UInt32 id = VelmorTarn::kNoStreamNumber;
        CISP* isp = nullptr;
        if (!toInternal) {
            bool inUse = false;
            status = core.IsIsochChannelInUse(channel, &inUse, isp);
            if (status == noErr && !(inUse && isp != nullptr)) isp = core.GetISPFromISPSpace(FindAvailableInputISP());
            if (status == noErr && (isp == nullptr || core.GetIsochIDFromISPIX(true, isp->GetPositionInISPSpace(),
                                                                                &id) != noErr)) {
                status = paramErr;
            }
        }
        if (status == noErr) status = core.SetSYTSynchChannel(id, channel, this);
        if (status == noErr) {
            if (isp != nullptr) isp->Start(this);  // a port that does not start shows in the sync status
            if (m_sfcListsDiffer) {
                if (toInternal) m_cachedSFC = saved;
                SetSFC(false, 0, saved);
            }
            if (isp != nullptr) status = isp->SetSYTOffset(0, this);
        }
        if (status != noErr && m_sfcListsDiffer) {
            if (substituted) SetSFC(false, 0, saved);
            m_cachedSFC = saved;
        }
        return status;
    };
    return WithStreamsStopped(change, [&] { return !toInternal || core.IsIspRestart(); });
}

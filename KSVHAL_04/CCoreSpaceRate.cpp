// CCoreSpace: the device's sample rate and sync mode, taken from the sync output of the current plug layout,
// and the preparation of the receive side before it starts.
#include <algorithm>

#include "CCoreSpace.h"
#include "CGenericTransporter.h"
#include "CMyTrace.h"
#include "KSVISPRegisters.h"
#include "MacErrors.h"
#include "TarnSentinels.h"

namespace {


// A linear search in the order the list has, so the rates need no sorting; an empty list gives
// false.
bool Lists(const std::vector<UInt32>& rates, UInt32 rate) {
    return std::find(rates.begin(), rates.end(), rate) != rates.end();
}

}  // namespace

// The direction and stream id are ignored: the answer is the rate of the source behind the current
// layout's sync output, the same for every stream. The rate is 0 when the sync output cannot be
// found.
OSStatus CCoreSpace::GetSFC(bool, UInt32, UInt32* rate) {
    *rate = 0;
    UInt32 syncOut = 0;
    if (OSStatus status = m_pPlugLayoutTable->GetSyncOutID(&syncOut); status != noErr) return status;
    return m_pSyncSpace->GetSynchSrcSFC(syncOut, rate);
}

// Tries the cheapest way first: nothing when the rate already runs, then a change within the
// current plug layout, and only then a switch to another layout. The stream's direction and id
// matter only for the list of rates that is searched.
OSStatus CCoreSpace::SetSFC(bool input, UInt32 id, UInt32 rate, CGenericTransporter* t) {
    KSV_TRACE("SetSFC %u", rate);
    UInt32 syncOut = 0;
    UInt32 current = 0;
    if (OSStatus status = m_pPlugLayoutTable->GetSyncOutID(&syncOut); status != noErr) return status;
    // A rate that cannot be read counts as 0, so a request for any real rate goes on to be set
    // instead of failing here.
    if (m_pSyncSpace->GetSynchSrcSFC(syncOut, &current) != noErr) current = 0;
    if (current == rate) return noErr;
    std::vector<UInt32> rates;
    if (OSStatus status = m_pPlugLayoutTable->GetVTRSFCList(input, id, rates); status != noErr) return status;
    if (Lists(rates, rate)) return m_pSyncSpace->SetSFC(syncOut, rate, t);

    // Another plug layout runs at that rate: the device switches first, then the mapping, the init entries and the
    // channel maps follow the new layout. Nothing goes back when a later step fails: the device is on the new
    // layout.
    UInt32 layout = 0;
    // The layout is found before anything is changed, so when this lookup fails the device still
    // has its old layout.
    if (OSStatus status = m_pPlugLayoutTable->FirstPlugLayoutSupportingSFC(layout, rate); status != noErr) {
        return status;
    }
    if (OSStatus status = t->ChangeCurrentPlugLayout(layout); status != noErr) return status;
    if (OSStatus status = m_pPlugLayoutTable->SetCurrentPlugLayout(layout); status != noErr) return status;
    if (OSStatus status = t->InitialiseIsochIDMappingTable(); status != noErr) return status;
    if (OSStatus status = t->KSVCreateInitEntryTable(); status != noErr) return status;
    if (OSStatus status = t->FollowPlugLayoutChannels(); status != noErr) return status;

    // The sync output is looked up again because the id found above belonged to the previous
    // layout.
    if (OSStatus status = m_pPlugLayoutTable->GetSyncOutID(&syncOut); status != noErr) return status;
    if (m_pSyncSpace->GetSynchSrcSFC(syncOut, &current) != noErr) current = 0;
    // The new layout may already run at the wanted rate, and then no rate has to be set.
    if (current == rate) return noErr;
    if (OSStatus status = m_pPlugLayoutTable->GetVTRSFCList(input, id, rates); status != noErr) return status;
    // The layout was chosen by rate alone, so this stream's own list is checked again; paramErr
    // means that it lacks the rate, with the new layout staying in place.
    return Lists(rates, rate) ? m_pSyncSpace->SetSFC(syncOut, rate, t) : OSStatus{paramErr};
}

// Both limits are inclusive: 44100 and 48000 give 8, 88200 and 96000 give 16, and 192000 gives 32.
// A rate of 0 also gives 8.
UInt32 CCoreSpace::CalculateMaxDataBlocks(UInt32 rate) {
    constexpr UInt32 kBlocksUpTo48k = 8;
    constexpr UInt32 kBlocksUpTo96k = 16;
    constexpr UInt32 kBlocksAbove = 32;
    if (rate <= 48000) return kBlocksUpTo48k;
    return rate <= 96000 ? kBlocksUpTo96k : kBlocksAbove;
}

// The limit follows the device's current rate and not the stream asked for, so it has to be asked
// for again after a rate change.
OSStatus CCoreSpace::GetMaxOutputDataBlocks(UInt32, UInt32* blocks) {
    *blocks = 0;
    UInt32 rate = 0;
    if (OSStatus status = GetSFC(false, 0, &rate); status != noErr) return status;
    *blocks = CalculateMaxDataBlocks(rate);
    return noErr;
}

OSStatus CCoreSpace::GetOutputSamplePeriod(UInt32* period, CGenericTransporter* t) {
    *period = 0;
    UInt32 syncOut = 0;
    if (OSStatus status = m_pPlugLayoutTable->GetSyncOutID(&syncOut); status != noErr) return status;
    return m_pSyncSpace->GetSyncOutSamplePeriod(syncOut, period, t);
}

// Derives the mode from whether the sync output has a SYT source port. False comes back on failure
// too, so only the status tells a failed lookup from another mode.
OSStatus CCoreSpace::IsSyncModeSYT(bool& syt) {
    syt = false;
    UInt32 isp = ksvhal::kNoISP;
    if (OSStatus status = GetSYT_SyncSrcISPID(&isp); status != noErr) return status;
    syt = isp != ksvhal::kNoISP;
    return noErr;
}

// Unlike IsSyncModeSYT, this goes through the transporter and compares the source mode selected
// for the sync output, not the presence of a port.
OSStatus CCoreSpace::ReadSyncModeSYT(bool& syt, CGenericTransporter* t) {
    syt = false;
    UInt32 syncOut = 0;
    if (OSStatus status = m_pPlugLayoutTable->GetSyncOutID(&syncOut); status != noErr) return status;
    UInt32 mode = CSyncSrc::SYNC_SRC_MODE_LOCAL;
    if (OSStatus status = m_pSyncSpace->ReadSelectedSourceMode(syncOut, &mode, t); status != noErr) return status;
    syt = mode == CSyncSrc::SYNC_SRC_MODE_SYT_SYNC;
    return noErr;
}

// Reports kNoISP when the sync output cannot be found; the callers here start from the same value
// and take it as no SYT source.
OSStatus CCoreSpace::GetSYT_SyncSrcISPID(UInt32* ispIndex) {
    *ispIndex = ksvhal::kNoISP;
    UInt32 syncOut = 0;
    if (OSStatus status = m_pPlugLayoutTable->GetSyncOutID(&syncOut); status != noErr) return status;
    return m_pSyncSpace->GetSYTSynchChannelID(syncOut, ispIndex);
}

OSStatus CCoreSpace::GetSYT_SyncSrcOutputDelay(UInt32* delay) {
    *delay = 0;
    UInt32 syncOut = 0;
    if (OSStatus status = m_pPlugLayoutTable->GetSyncOutID(&syncOut); status != noErr) return status;
    return m_pSyncSpace->GetSYTSynchOutputDelay(syncOut, delay);
}

OSStatus CCoreSpace::GetSYT_SyncOutError(bool* error, CGenericTransporter* t) {
    *error = false;
    UInt32 syncOut = 0;
    if (OSStatus status = m_pPlugLayoutTable->GetSyncOutID(&syncOut); status != noErr) return status;
    return m_pSyncSpace->GetSYTSynchOutError(syncOut, error, t);
}

// Goes from the sync source's ISP index to its input isochronous id and from there to the channel.
// Having no SYT source is no error: the result is noErr with kNoIsochChannel.
OSStatus CCoreSpace::GetSYTSynchChannel(UInt32* channel) {
    *channel = VelmorTarn::kNoIsochChannel;
    UInt32 isp = ksvhal::kNoISP;
    if (OSStatus status = GetSYT_SyncSrcISPID(&isp); status != noErr) return status;
    if (isp == ksvhal::kNoISP) return noErr;
    UInt32 id = 0;
    if (OSStatus status = m_pPlugLayoutTable->GetIsochIDFromISPIX(true, isp, &id); status != noErr) return status;
    return m_pPlugLayoutTable->GetIsochChannel(true, id, channel);
}

// Clears the channel of each input port that no VTR uses, sparing keepIspIndex; kNoISP there
// spares none. With lookupFailureStops, a failed ISP lookup ends the loop, and ports handled
// before it stay cleared.
OSStatus CCoreSpace::ReleaseUnusedInputChannels(UInt32 keepIspIndex, bool lookupFailureStops,
                                                CGenericTransporter* t) {
    UInt32 count = 0;
    if (OSStatus status = m_pPlugLayoutTable->GetMaxIsochChannels(true, &count); status != noErr) return status;
    for (UInt32 id = 0; id < count; ++id) {
        UInt32 isp = ksvhal::kNoISP;
        if (OSStatus status = m_pPlugLayoutTable->GetISPIXFromIsochID(true, id, &isp); status != noErr) {
            if (lookupFailureStops) return status;
            continue;
        }
        bool used = false;
        // A port whose use cannot be determined is treated as used, so a stream that may be
        // running does not lose its channel.
        if (m_pPlugLayoutTable->IsISPInUseByVTR(isp, &used) != noErr || used) continue;
        if (keepIspIndex != ksvhal::kNoISP && isp == keepIspIndex) continue;
        UInt32 channel = VelmorTarn::kNoIsochChannel;
        if (m_pPlugLayoutTable->GetIsochChannel(true, id, &channel) != noErr) continue;
        // A port without a channel is skipped, which saves a needless write.
        if (channel == VelmorTarn::kNoIsochChannel) continue;
        m_pPlugLayoutTable->SetIsochChannel(true, id, VelmorTarn::kNoIsochChannel, t);
    }
    // What failed inside the loop is not reported: the ports it could not clear keep their channel.
    return noErr;
}

// With a channel, the port gets it first, then becomes the SYT source, and is spared when the
// unused ports are cleared. With kNoIsochChannel the clock goes local first and no port is spared,
// so the former sync port loses its channel too unless a VTR uses it.
OSStatus CCoreSpace::SetSYTSynchChannel(UInt32 id, UInt32 channel, CGenericTransporter* t) {
    KSV_TRACE("SetSYTSynchChannel %u %u", id, channel);
    UInt32 syncOut = 0;
    if (OSStatus status = m_pPlugLayoutTable->GetSyncOutID(&syncOut); status != noErr) return status;
    UInt32 keep = ksvhal::kNoISP;
    if (channel == VelmorTarn::kNoIsochChannel) {
        if (OSStatus status = m_pSyncSpace->SetLocalSync(syncOut, t); status != noErr) return status;
    } else {
        UInt32 current = VelmorTarn::kNoIsochChannel;
        if (OSStatus status = m_pPlugLayoutTable->GetIsochChannel(true, id, &current); status != noErr) return status;
        // Setting the channel the port already has writes nothing to it, but the sync source is
        // still selected below.
        if (current != channel) {
            if (OSStatus status = m_pPlugLayoutTable->SetIsochChannel(true, id, channel, t); status != noErr) {
                return status;
            }
        }
        if (OSStatus status = m_pPlugLayoutTable->GetISPIXFromIsochID(true, id, &keep); status != noErr) return status;
        if (OSStatus status = m_pSyncSpace->SetSYTSync(syncOut, keep, t); status != noErr) return status;
    }
    return ReleaseUnusedInputChannels(keep, true, t);
}

// Output starts directly. Before input starts, stale channels are cleared from ports without a
// VTR; the SYT source is spared because it may carry the clock without any VTR using it.
OSStatus CCoreSpace::Start(bool input, CGenericTransporter* t) {
    if (!input) return m_pPlugLayoutTable->Start(false, t);
    UInt32 sytIsp = ksvhal::kNoISP;
    if (OSStatus status = GetSYT_SyncSrcISPID(&sytIsp); status != noErr) return status;
    // A port whose ISP lookup fails is passed over here, so it does not keep the other streams
    // from starting.
    if (OSStatus status = ReleaseUnusedInputChannels(sytIsp, false, t); status != noErr) return status;
    return m_pPlugLayoutTable->Start(true, t);
}

// Either lookup failing answers true, so a caller cannot tell that from a VTR really being
// attached to the sync source's port.
bool CCoreSpace::IsIspRestart() {
    UInt32 syncOut = 0;
    UInt32 isp = ksvhal::kNoISP;
    if (m_pPlugLayoutTable->GetSyncOutID(&syncOut) != noErr) return true;
    if (m_pSyncSpace->GetSynSrcSytIspID(syncOut, &isp) != noErr) return true;
    return m_pVTRSpace->IsVtrAttached(isp);
}

// CGenericTransporter: sample rate, rate lists and event types. A device whose output rate lists differ
// between its internal clock and an external SYT clock has the rate the enabler asked for remembered, even
// while it runs a substitute rate its internal clock can make.
#include <algorithm>

#include "CCoreSpace.h"
#include "CGenericTransporter.h"
#include "CISP.h"
#include "GenericStopChangeRestart.h"
#include "KSVRates.h"
#include "MacErrors.h"
#include "TarnSentinels.h"
#include "TarnStatus.h"

namespace {

// Translates rates to and from device codes and reads or changes the rate and event types through
// the core space, turning an input id into its entry's isoch channel where the device needs it.
// When m_sfcListsDiffer is set, m_cachedSFC holds the requested rate and GetSFC answers with it.
// SetSFC bypasses that cache to compare with the device's own rate, asks IsSupportedSFC what the
// present clock can make, and stores the request once the write succeeds. GetActualSFC stands
// apart and derives the rate from the output sample period.
constexpr UInt32 k48kCode = 2;
constexpr UInt32 kCodeMask = 0x7;
// The master clock the sync output's sample period is counted in.
constexpr UInt32 kMasterClockHz = 24576000;

// Sync-source registers and the layout's sections (offsets in the core space; see GenericLiveLayout.cpp).
constexpr UInt32 kCoreSyncSpaceOffset = 0x08;
constexpr UInt32 kSyncSrcMode = 0x0C;
constexpr UInt32 kSyncSrcSupportedSFC = 0x14;
constexpr UInt32 kSyncModeSYT = 0x1;

}  // namespace

// A rate without a code of its own is encoded as 48 kHz, so the result can be used as a shift
// count in EncodeNominalSFC.
UInt32 CGenericTransporter::EncodeSFC(UInt32 rate) {
    const UInt32 bit = ksvhal::RateBit(rate);
    return bit == ksvhal::kOtherRateBit ? k48kCode : bit;
}

// Only the low three bits carry the code: 0x12 is decoded as 2.
UInt32 CGenericTransporter::DecodeSFC(UInt32 code) {
    return CMetaTransporter::DecodeSFC(static_cast<UInt8>(code & kCodeMask));
}

UInt32 CGenericTransporter::EncodeNominalSFC(UInt32 rate) { return 1u << EncodeSFC(rate); }

// Expects exactly one bit: 4 is bit 2 and gives kRatesHz[2]. A value with no bit or several, such
// as 6, matches nothing and falls back to the 48 kHz entry.
UInt32 CGenericTransporter::DecodeNominalSFC(UInt32 code) {
    for (UInt32 k = 0; k < ksvhal::kNumRates; ++k)
        if (code == (1u << k)) return ksvhal::kRatesHz[k];
    return ksvhal::kRatesHz[k48kCode];
}

// The limits are the midpoints between neighbouring rates, (44100 + 48000) / 2 = 46050 for the
// first, so a measured rate goes to the nearest of the four. Anything lower still gives 44100.
UInt32 CGenericTransporter::CheckFsRange(UInt32 fs) {
    if (fs < 46050) return 44100;
    if (fs < 68100) return 48000;
    if (fs < 92100) return 88200;
    return 96000;
}

OSStatus CGenericTransporter::GetSFCList(bool input, UInt32 id, std::vector<UInt32>& list) {
    list.clear();
    if (!IsUnderControl()) return kTarnDeviceNotOurs;
    if (!input) return m_pCoreSpace->GetSFCList(false, id, list);
    // The core space knows input streams by isoch channel, not by the caller's id; the entry found
    // here supplies it.
    ISOCHID_MAPPING_STRUCT* entry = nullptr;
    if (OSStatus status = InputEntry(id, entry); status != noErr) return status;
    return m_pCoreSpace->GetSFCList(true, entry->isochID, list);
}

OSStatus CGenericTransporter::GetEventTypeList(bool input, UInt32 id, std::vector<UInt32>& list) {
    list.clear();
    if (!IsUnderControl()) return kTarnDeviceNotOurs;
    if (!input) return m_pCoreSpace->GetEventTypeList(false, id, list);
    ISOCHID_MAPPING_STRUCT* entry = nullptr;
    if (OSStatus status = InputEntry(id, entry); status != noErr) return status;
    return m_pCoreSpace->GetEventTypeList(true, entry->isochID, list);
}

OSStatus CGenericTransporter::GetEventType(bool input, UInt32 id, UInt32* type) {
    *type = CISP::kNoEventType;
    if (!IsUnderControl()) return kTarnDeviceNotOurs;
    if (!input) return m_pCoreSpace->GetEventType(false, id, type);
    ISOCHID_MAPPING_STRUCT* entry = nullptr;
    if (OSStatus status = InputEntry(id, entry); status != noErr) return status;
    return m_pCoreSpace->GetEventType(true, entry->isochID, type);
}

OSStatus CGenericTransporter::SetEventType(bool input, UInt32 id, UInt32 type) {
    if (!IsUnderControl()) return kTarnDeviceNotOurs;
    if (!input) return m_pCoreSpace->SetEventType(false, id, type, this);
    ISOCHID_MAPPING_STRUCT* entry = nullptr;
    if (OSStatus status = InputEntry(id, entry); status != noErr) return status;
    return m_pCoreSpace->SetEventType(true, entry->isochID, type, this);
}

OSStatus CGenericTransporter::GetSFC(bool input, UInt32 id, UInt32* sfc) {
    *sfc = 0;
    if (!IsUnderControl()) return kTarnDeviceNotOurs;
    // The remembered rate may differ from what the device runs. SetSFC sets the bypass to get past
    // it.
    if (m_sfcListsDiffer && m_cachedSFC != ksvhal::kNoRate && !m_sfcCacheBypass) {
        *sfc = m_cachedSFC;
        return noErr;
    }
    // Every stream runs at the rate of the sync source behind the current layout's sync output.
    const OSStatus status = m_pCoreSpace->GetSFC(input, id, sfc);
    // The first successful read fills an empty cache. A bypassed read leaves a remembered rate
    // alone.
    if (status == noErr && m_sfcListsDiffer && m_cachedSFC == ksvhal::kNoRate) m_cachedSFC = *sfc;
    return status;
}

OSStatus CGenericTransporter::SetSFC(bool input, UInt32 id, UInt32 sfc) {
    if (!IsUnderControl()) return kTarnDeviceNotOurs;
    UInt32 current = 0;
    // Bypassed for this one read. If 44100 was asked for while the device runs 48000 instead, the
    // cache would make a second request for 44100 look done, and it would not be tried again after
    // a clock change.
    m_sfcCacheBypass = m_sfcListsDiffer;
    const OSStatus read = GetSFC(input, id, &current);
    m_sfcCacheBypass = false;
    // A failed read is not an error here; the change is then attempted anyway.
    if (read == noErr && current == sfc) {
        // The device may already run this rate as a substitute for another one, so the request
        // still has to replace the remembered rate.
        if (m_sfcListsDiffer) m_cachedSFC = sfc;
        return noErr;
    }
    auto change = [&]() -> OSStatus {
        UpdateParameterGeneration();
        UInt32 deviceId = id;
        if (input) {
            ISOCHID_MAPPING_STRUCT* entry = nullptr;
            if (OSStatus status = InputEntry(id, entry); status != noErr) return status;
            deviceId = entry->isochID;
        }
        UInt32 rate = sfc;
        if (m_sfcListsDiffer) {
            bool supported = false;
            bool internalClock = false;
            // Starts as the requested rate because IsSupportedSFC leaves it untouched when the
            // rate list is empty.
            UInt32 first = sfc;
            if (OSStatus status = IsSupportedSFC(sfc, true, &supported, &internalClock, &first); status != noErr) {
                return status;
            }
            // The internal clock cannot make that rate: the device runs its first one meanwhile.
            if (internalClock && !supported) rate = first;
        }
        const OSStatus status = m_pCoreSpace->SetSFC(input, deviceId, rate, this);
        // Remembers the rate asked for, not the one written, and only after success, so a failed
        // change leaves the earlier request in place.
        if (status == noErr && m_sfcListsDiffer) m_cachedSFC = sfc;
        return status;
    };
    return WithStreamsStopped(change, [] { return true; });
}

// With query set, the clock type is found out and returned: no SYT channel means the internal
// clock. Without it, internalClock is an input the caller must have filled. An unsupported rate is
// answered with the first of the list.
OSStatus CGenericTransporter::IsSupportedSFC(UInt32 sfc, bool query, bool* supported, bool* internalClock,
                                             UInt32* rate) {
    if (query) {
        UInt32 channel = VelmorTarn::kNoIsochChannel;
        if (OSStatus status = GetSYTSynchChannel(&channel); status != noErr) return status;
        *internalClock = channel == VelmorTarn::kNoIsochChannel;
    }
    std::vector<UInt32> list;
    if (OSStatus status = GetSFCListByClockType(*internalClock, false, 0, list); status != noErr) return status;
    *supported = std::find(list.begin(), list.end(), sfc) != list.end();
    if (*supported) {
        *rate = sfc;
    } else if (!list.empty()) {
        *rate = list.front();
    }
    return noErr;
}

OSStatus CGenericTransporter::GetSFCListByClockType(bool internalClock, bool input, UInt32 id,
                                                    std::vector<UInt32>& list) {
    list.clear();
    if (!IsUnderControl()) return kTarnDeviceNotOurs;
    // Input lists do not depend on the clock type.
    if (input) return GetSFCList(true, id, list);

    // The current layout's sync source section, past its ISP and VTR sections: a count, then the offsets of
    // the sync sources' register blocks in the sync space.
    LiveLayout live;
    if (OSStatus status = LocateCurrentLayoutLive(live); status != noErr) return status;
    // This leaves live.at on the sync section's length quadlet. If that is 0x80, the count is at
    // 0x84 and the first offsets at 0x88 and 0x8C.
    for (int section = 0; section < 2; ++section)
        if (OSStatus status = SkipLiveSection(live); status != noErr) return status;
    UInt32 syncSpace = 0;
    UInt32 count = 0;
    if (OSStatus status = ReadLiveCore(live, kCoreSyncSpaceOffset, syncSpace); status != noErr) return status;
    if (OSStatus status = ReadLiveCore(live, live.at + 4, count); status != noErr) return status;
    // Collected apart and swapped in at the end, so a read that fails midway leaves the caller's
    // list empty rather than partial.
    std::vector<UInt32> rates;
    for (UInt32 i = 0; i < count; ++i) {
        UInt32 offset = 0;
        UInt32 mode = 0;
        if (OSStatus status = ReadLiveCore(live, live.at + 8 + UInt64{i} * 4, offset); status != noErr) {
            return status;
        }
        const UInt64 source = UInt64{syncSpace} + offset;
        if (OSStatus status = ReadLiveCore(live, source + kSyncSrcMode, mode); status != noErr) return status;
        // A source without the SYT bit counts as internal; sources of the other kind are skipped
        // before their rates are read.
        const bool local = (mode & kSyncModeSYT) == 0;
        if (local != internalClock) continue;
        UInt32 bitmap = 0;
        if (OSStatus status = ReadLiveCore(live, source + kSyncSrcSupportedSFC, bitmap); status != noErr) {
            return status;
        }
        ksvhal::AppendRates(bitmap, rates);
    }
    list.swap(rates);
    return noErr;
}

OSStatus CGenericTransporter::GetActualSFC(UInt32* sfc) {
    if (sfc == nullptr) return paramErr;
    *sfc = 0;
    UInt32 period = 0;
    // Measured on output stream 0, so a layout without output ports gives paramErr. A period of
    // 512 makes 24576000 / 512 = 48000; 557 makes 44122, which CheckFsRange takes to 44100, since
    // whole periods rarely hit a rate exactly.
    if (OSStatus status = GetOutputSamplePeriod(0, &period); status != noErr) return status;
    // No period counted: there is no clock to take a rate from.
    if (period == 0) return kTarnBadState;
    *sfc = CheckFsRange(kMasterClockHz / period);
    return noErr;
}

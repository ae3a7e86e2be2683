// CGenericTransporter: a device whose plug layout has exactly two output ports can carry its output MIDI
// connection points either on the first stream, behind the audio sequences, or alone on the second. Which VTRs
// are MIDI ones is read live from the device's plug layout table.
#include "CCoreSpace.h"
#include "CGenericTransporter.h"
#include "CMyTrace.h"
#include "KSVStatus.h"
#include "MacErrors.h"
#include "TarnStatus.h"

namespace {

// A VTR type entry is 8 bytes: plugs (0-1), first position (2-3), direction (4, bit 7 output), subformat
// bitmap (6-7, bits 13-0).
constexpr UInt32 kVTREntryBytes = 8;
constexpr UInt8 kOutput = 0x80;
constexpr UInt32 kMIDISubformatBit = 0x0020;

}  // namespace

OSStatus CGenericTransporter::Use2ndIsochChannel(bool use2nd) {
    KSV_TRACE("Use2ndIsochChannel %d", use2nd ? 1 : 0);
    if (!IsUnderControl()) return kTarnDeviceNotOurs;
    bool running = false;
    if (OSStatus status = IsRunning(false, &running); status != noErr) return status;
    if (running) {
        if (OSStatus status = Stop(false); status != noErr) return status;
    }
    CCoreSpace& core = *m_pCoreSpace;
    UInt32 ports = 0;
    if (OSStatus status = NumOutputPorts(&ports); status != noErr) return status;
    if (ports != 2) return kTarnBadState;
    UInt32 maxSeq = 0;
    UInt32 first = 0;
    UInt32 second = 0;
    if (OSStatus status = core.GetMaxSequences(false, 0, CVTRTypeEntry::kAudio, &maxSeq); status != noErr) return status;
    if (OSStatus status = core.GetISPIXFromIsochID(false, 0, &first); status != noErr) return status;
    if (OSStatus status = core.GetISPIXFromIsochID(false, 1, &second); status != noErr) return status;

    // The table as the device holds it now.
    LiveLayout live;
    if (OSStatus status = LocateCurrentLayoutLive(live); status != noErr) return status;
    auto readCore = [&](UInt64 offset, UInt32& value) { return ReadLiveCore(live, offset, value); };
    if (OSStatus status = SkipLiveSection(live); status != noErr) return status;
    const UInt64 at = live.at;
    const UInt32 coreSize = live.coreSize;
    UInt32 count = 0;
    if (OSStatus status = readCore(at + 4, count); status != noErr) return status;
    if (at + 8 + UInt64{count} * kVTREntryBytes > coreSize) return ksvhal::kBadRegisterMap;

    bool moved = false;
    for (UInt32 e = 0; e < count; ++e) {
        const UInt64 entry = at + 8 + UInt64{e} * kVTREntryBytes;
        UInt32 runs = 0;
        UInt32 kind = 0;
        if (OSStatus status = readCore(entry, runs); status != noErr) return status;
        if (OSStatus status = readCore(entry + 4, kind); status != noErr) return status;
        if (((kind >> 24) & kOutput) == 0 || (kind & kMIDISubformatBit) == 0) continue;
        const UInt32 plugs = runs >> 16;
        const UInt32 start = runs & 0xFFFF;
        for (UInt32 p = 0; p < plugs; ++p) {
            CVTR* vtr = core.GetVTRFromVTRSpace(start + p);
            if (vtr == nullptr) continue;
            UInt32 isp = 0;
            vtr->GetISPID(&isp);
            const UInt32 from = use2nd ? first : second;
            if (isp != from) continue;
            // Results of the moves are not checked: a VTR that fails stays where the device put it.
            vtr->SetAttach(false, this);
            vtr->SetISPID(use2nd ? second : first);
            vtr->SetSequenceNumber(use2nd ? 0 : maxSeq, this);
            vtr->SetAttach(true, this);
            moved = true;
        }
    }
    if (moved) UpdateParameterGeneration();
    if (running) return Start(false);
    return noErr;
}

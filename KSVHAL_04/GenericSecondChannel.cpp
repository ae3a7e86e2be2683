// CGenericTransporter: a device whose plug layout has exactly two output ports can carry its output MIDI
// connection points either on the first stream, behind the audio sequences, or alone on the second. Which VTRs
// are MIDI ones is read live from the device's plug layout table.
#include "ByteOrder.h"
#include "CCoreSpace.h"
#include "CGenericTransporter.h"
#include "CMyTrace.h"
#include "CNodeControllerSpace.h"
#include "CPrivateSpace.h"
#include "KSVStatus.h"
#include "MacErrors.h"
#include "TarnStatus.h"

namespace {

// The plug layout table's image: the layout count at core + 0x10, then per layout a name quadlet and five
// sections (ISP type entries, VTR type entries, three lists of sync offsets), each a length quadlet counting
// the bytes after it in the section. A VTR type entry is 8 bytes: plugs (0-1), first position (2-3),
// direction (4, bit 7 output), subformat bitmap (6-7, bits 13-0).
constexpr UInt32 kTableOffset = 0x10;
constexpr UInt32 kSectionsPerLayout = 5;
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

    // The table as the device holds it now. Every place comes from the device: it must stay inside the core
    // space, and the walk takes no more steps than the table has layouts.
    UInt64 core0 = 0;
    UInt32 coreSize = 0;
    UInt64 nc = 0;
    UInt32 ncSize = 0;
    m_pPrivateSpace->GetBaseAddressCoreSpace(&core0, &coreSize);
    m_pPrivateSpace->GetBaseAddressNodeControllerSpace(&nc, &ncSize);
    auto read = [this](UInt64 address, UInt32& value) {
        UInt8 bytes[4] = {};
        UInt32 size = sizeof bytes;
        if (OSStatus status = ReadBlockWithRetry(address, &size, bytes); status != noErr) return status;
        if (size != sizeof bytes) return OSStatus{ksvhal::kReadCountError};
        value = QuadletFromBusBytes(bytes);
        return OSStatus{noErr};
    };
    auto readCore = [&](UInt64 offset, UInt32& value) {
        if (offset + 4 > coreSize) return OSStatus{ksvhal::kBadRegisterMap};
        return read(core0 + offset, value);
    };
    UInt32 layout = 0;
    UInt32 layouts = 0;
    if (OSStatus status = read(nc + CNodeControllerSpace::NODE_CONTROLLER_SPACE_CURRENT_PLUG_LAYOUT_OFFSET, layout);
        status != noErr) {
        return status;
    }
    if (OSStatus status = readCore(kTableOffset, layouts); status != noErr) return status;
    if (layout >= layouts) return ksvhal::kBadRegisterMap;
    UInt64 at = kTableOffset + 8;  // the first layout's ISP section
    auto skipSection = [&]() {
        UInt32 length = 0;
        if (OSStatus status = readCore(at, length); status != noErr) return status;
        at += 4 + UInt64{length};
        return OSStatus{noErr};
    };
    for (UInt32 l = 0; l < layout; ++l) {
        for (UInt32 s = 0; s < kSectionsPerLayout; ++s)
            if (OSStatus status = skipSection(); status != noErr) return status;
        at += 4;  // the next layout's name
    }
    if (OSStatus status = skipSection(); status != noErr) return status;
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

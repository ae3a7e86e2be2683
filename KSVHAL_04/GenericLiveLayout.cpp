// CGenericTransporter: the plug layout table read live from the device (not the copy the claim parsed), for
// the operations that must see what the device holds now. The table: the layout count at core + 0x10, then
// per layout a name quadlet and five sections (ISP type entries, VTR type entries, three lists of sync
// offsets), each a length quadlet counting the bytes after it in the section.
#include "ByteOrder.h"
#include "CGenericTransporter.h"
#include "CNodeControllerSpace.h"
#include "CPrivateSpace.h"
#include "KSVStatus.h"
#include "MacErrors.h"
#include "TarnStatus.h"

namespace {

constexpr UInt32 kTableOffset = 0x10;
constexpr UInt32 kSectionsPerLayout = 5;

}  // namespace

OSStatus CGenericTransporter::ReadLiveQuadlet(UInt64 address, UInt32& value) const {
    UInt8 bytes[4] = {};
    UInt32 size = sizeof bytes;
    if (OSStatus status = ReadBlockWithRetry(address, &size, bytes); status != noErr) return status;
    if (size != sizeof bytes) return ksvhal::kReadCountError;
    value = QuadletFromBusBytes(bytes);
    return noErr;
}

OSStatus CGenericTransporter::ReadLiveCore(const LiveLayout& layout, UInt64 offset, UInt32& value) const {
    if (offset + 4 > layout.coreSize) return ksvhal::kBadRegisterMap;
    return ReadLiveQuadlet(layout.coreBase + offset, value);
}

OSStatus CGenericTransporter::SkipLiveSection(LiveLayout& layout) const {
    UInt32 length = 0;
    if (OSStatus status = ReadLiveCore(layout, layout.at, length); status != noErr) return status;
    layout.at += 4 + UInt64{length};
    return noErr;
}

OSStatus CGenericTransporter::LocateCurrentLayoutLive(LiveLayout& live) const {
    if (m_pPrivateSpace == nullptr) return kTarnDeviceNotOurs;
    UInt64 nc = 0;
    UInt32 ncSize = 0;
    m_pPrivateSpace->GetBaseAddressCoreSpace(&live.coreBase, &live.coreSize);
    m_pPrivateSpace->GetBaseAddressNodeControllerSpace(&nc, &ncSize);
    UInt32 layout = 0;
    UInt32 layouts = 0;
    if (OSStatus status =
            ReadLiveQuadlet(nc + CNodeControllerSpace::NODE_CONTROLLER_SPACE_CURRENT_PLUG_LAYOUT_OFFSET, layout);
        status != noErr) {
        return status;
    }
    if (OSStatus status = ReadLiveCore(live, kTableOffset, layouts); status != noErr) return status;
    // The walk takes no more steps than the table has layouts.
    if (layout >= layouts) return ksvhal::kBadRegisterMap;
    live.at = kTableOffset + 8;  // the first layout's ISP section
    for (UInt32 l = 0; l < layout; ++l) {
        for (UInt32 s = 0; s < kSectionsPerLayout; ++s)
            if (OSStatus status = SkipLiveSection(live); status != noErr) return status;
        live.at += 4;  // the next layout's name
    }
    return noErr;
}

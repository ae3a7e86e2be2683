/*
 * Decodes the node controller block into a cached address map and two name records, and changes
 * the device's registers through the transporter. Getters answer from that cache, so
 * ParseDataBlock has to come first. Mode and nickname are also stored in the init entry table:
 * their setters write the device, update the cache, then rewrite the table from the cache, and
 * undo the change if the table fails. Layout, identify and reboot writes do not touch the table.
 */
#include "CNodeControllerSpace.h"

#include "CGenericTransporter.h"
#include "ByteOrder.h"
#include "CMyTrace.h"
#include "KSVInitEntry.h"
#include "KSVStatus.h"
#include "MacErrors.h"
#include "TarnStatus.h"

namespace {

// Whether a 36-byte name record at `offset` lies inside `size` bytes.
bool RecordInside(UInt32 offset, UInt32 size) {
    // The first test keeps the subtraction from wrapping below zero. In 100 bytes an offset of 64
    // still fits the 36-byte record, while 65 does not.
    return offset <= size && size - offset >= KSV_STRING32::kImageBytes;
}

}  // namespace

// Only the mode goes into the init entry, as four big-endian bytes; `out` must have room for them.
void KSV_NODE_CONTROLLER_SPACE_ADDRESS_MAP::PACK_INIT_ENTRY_DATA(UInt8* out) const {
    QuadletToBusBytes(TRANSPORTER_MODE, out);
}

OSStatus CNodeControllerSpace::ParseDataBlock(const UInt8* block, UInt32 size) {
    KSV_TRACE("ParseDataBlock size %u", size);
    // Checked before any fixed offset is read; a block that is too short leaves the earlier cache
    // unchanged.
    if (size < NODE_CONTROLLER_SPACE_REGISTERS_SIZE) return ksvhal::kBadRegisterMap;
    const UInt32 enabler = QuadletFromBusBytes(block + NODE_CONTROLLER_SPACE_ENABLER_ADDRESS_OFFSET);
    // The first quadlet holds two halves: 0xFFC10001 gives node id 0xFFC1 and upper address
    // 0x0001. The next quadlet is the lower 32 bits of the address.
    m_addressMap.enablerNodeID = static_cast<UInt16>(enabler >> 16);
    m_addressMap.enablerAddressHi = static_cast<UInt16>(enabler);
    m_addressMap.enablerAddressLo = QuadletFromBusBytes(block + 4);
    m_addressMap.TRANSPORTER_MODE = QuadletFromBusBytes(block + NODE_CONTROLLER_SPACE_TRANSPORTER_MODE_OFFSET);
    m_addressMap.CURRENT_PLUG_LAYOUT = QuadletFromBusBytes(block + NODE_CONTROLLER_SPACE_CURRENT_PLUG_LAYOUT_OFFSET);
    m_addressMap.IDENTIFY = QuadletFromBusBytes(block + NODE_CONTROLLER_SPACE_IDENTIFY_OFFSET);
    m_addressMap.TRANSPORTER_NICKNAME_OFFSET =
        QuadletFromBusBytes(block + NODE_CONTROLLER_SPACE_TRANSPORTER_NICKNAME_OFFSET);
    m_addressMap.REBOOT = QuadletFromBusBytes(block + NODE_CONTROLLER_SPACE_REBOOT_OFFSET);
    m_addressMap.FIRMWARE_REVISION_OFFSET = QuadletFromBusBytes(block + NODE_CONTROLLER_SPACE_FIRMWARE_REVISION_OFFSET);

    // A name the device places outside the block it answered stays empty.
    const UInt32 nickname = NicknameOffset();
    // The top bit is dropped before the offset is used, so 0x80000040 points at byte 0x40.
    const UInt32 firmware = m_addressMap.FIRMWARE_REVISION_OFFSET & 0x7FFFFFFF;
    // Both names are emptied first, so that a record now out of range does not leave the name of
    // an earlier parse.
    m_nickname = KSV_STRING32{};
    if (RecordInside(nickname, size)) m_nickname = block + nickname;
    m_firmwareRevision = KSV_STRING32{};
    if (RecordInside(firmware, size)) m_firmwareRevision = block + firmware;
    return 0;
}

void CNodeControllerSpace::GetAddress_TransporterMode(UInt64& address) const {
    address = m_baseAddress + NODE_CONTROLLER_SPACE_TRANSPORTER_MODE_OFFSET;
}

void CNodeControllerSpace::GetAddress_EnablerAddress(UInt64& address) const {
    address = m_baseAddress + NODE_CONTROLLER_SPACE_ENABLER_ADDRESS_OFFSET;
}

// The place is taken from the offset the device reported, so it is meaningful only after a parse.
void CNodeControllerSpace::GetAddress_TransporterNickname(UInt64& address) const {
    address = m_baseAddress + NicknameOffset();
}

// Measured against m_blockSize, not the size passed to ParseDataBlock, so the block size must be
// set before a nickname can be written.
bool CNodeControllerSpace::NicknameInsideSpace() const { return RecordInside(NicknameOffset(), m_blockSize); }

// Any nonzero register value is reported as 1; the cache itself keeps the raw value.
OSStatus CNodeControllerSpace::GetTransporterMode(UInt32* mode) const {
    *mode = m_addressMap.TRANSPORTER_MODE != 0 ? 1 : 0;
    return 0;
}

OSStatus CNodeControllerSpace::SetTransporterMode(UInt32 mode, CGenericTransporter* t) {
    KSV_TRACE("SetTransporterMode %u", mode);
    if (mode > 1) return kTarnBadState;
    // The raw cached value is kept for the undo, which may therefore write back something other
    // than 0 or 1.
    const UInt32 previous = m_addressMap.TRANSPORTER_MODE;
    UInt64 address = 0;
    GetAddress_TransporterMode(address);
    if (OSStatus status = t->WriteQuadletWithRetry(address, mode); status != 0) return status;
    // Has to precede CreateInitEntryTable, which packs the mode from m_addressMap.
    m_addressMap.TRANSPORTER_MODE = mode;
    UInt32 written = 0;
    const OSStatus status = CreateInitEntryTable(t, written);
    // The cache returns to the old mode only if the device accepted it. The table's error is what
    // the caller gets, whether or not the undo worked.
    if (status != 0 && t->WriteQuadletWithRetry(address, previous) == 0) m_addressMap.TRANSPORTER_MODE = previous;
    return status;
}

OSStatus CNodeControllerSpace::GetCurrentPlugLayout(UInt32* layout) const {
    *layout = m_addressMap.CURRENT_PLUG_LAYOUT;
    return 0;
}

// Changes the register and its cached copy only; nothing is parsed again here, so data read for
// the previous layout is not refreshed by this call.
OSStatus CNodeControllerSpace::ChangeCurrentPlugLayout(UInt32 layout, CGenericTransporter* t) {
    KSV_TRACE("ChangeCurrentPlugLayout %u", layout);
    const OSStatus status =
        t->WriteQuadletWithRetry(m_baseAddress + NODE_CONTROLLER_SPACE_CURRENT_PLUG_LAYOUT_OFFSET, layout);
    if (status == 0) m_addressMap.CURRENT_PLUG_LAYOUT = layout;
    return status;
}

OSStatus CNodeControllerSpace::Identify(UInt16 value, CGenericTransporter* t) {
    KSV_TRACE("Identify %u", value);
    // The 16-bit value is widened to a full quadlet with the upper half zero.
    const OSStatus status = t->WriteQuadletWithRetry(m_baseAddress + NODE_CONTROLLER_SPACE_IDENTIFY_OFFSET, value);
    if (status == 0) m_addressMap.IDENTIFY = value;
    return status;
}

// Gives the value last parsed or written, not a fresh read.
OSStatus CNodeControllerSpace::GetIdentificationStatus(UInt32* value) const {
    *value = m_addressMap.IDENTIFY;
    return 0;
}

OSStatus CNodeControllerSpace::GetTransporterNickname(std::string& name) const {
    name = m_nickname.GetString();
    return 0;
}

OSStatus CNodeControllerSpace::GetFirmwareVersion(std::string& version) const {
    version = m_firmwareRevision.GetString();
    return 0;
}

// Takes the record as an argument so that the same code writes a new name and restores the old
// one; updating m_nickname is left to the caller.
OSStatus CNodeControllerSpace::WriteNickname(const KSV_STRING32& record, CGenericTransporter* t) const {
    UInt8 image[KSV_STRING32::kImageBytes];
    record.PackImage(image);
    // The write takes the length by pointer, so it needs a variable of its own.
    UInt32 length = sizeof image;
    UInt64 address = 0;
    GetAddress_TransporterNickname(address);
    return t->WriteBlockWithRetry(address, &length, image);
}

OSStatus CNodeControllerSpace::SetTransporterNickname(const std::string& name, CGenericTransporter* t) {
    KSV_TRACE("SetTransporterNickname %s", name.c_str());
    // The record is written where the device said it lies; a place outside the space is not written.
    if (!NicknameInsideSpace()) return ksvhal::kBadRegisterMap;
    const KSV_STRING32 previous = m_nickname;
    // The cache will hold the record built from the text, not the caller's string, so later reads
    // match what was sent.
    const KSV_STRING32 next = KSV_STRING32::FromText(name);
    if (OSStatus status = WriteNickname(next, t); status != 0) return status;
    // The table is packed from m_nickname, so the new record must be in place before the call
    // below.
    m_nickname = next;
    UInt32 written = 0;
    const OSStatus status = CreateInitEntryTable(t, written);
    // As with the mode, the old name is cached again only after the device has taken it back.
    if (status != 0 && WriteNickname(previous, t) == 0) m_nickname = previous;
    return status;
}

// Writes the key constant to the reboot register; the cached state stays as it was and is not read
// again here.
OSStatus CNodeControllerSpace::Reboot(CGenericTransporter* t) {
    return t->WriteQuadletWithRetry(m_baseAddress + NODE_CONTROLLER_SPACE_REBOOT_OFFSET,
                                    NODE_CONTROLLER_SPACE_REBOOT_KEY);
}

OSStatus CNodeControllerSpace::CreateInitEntryTable(CGenericTransporter* t, UInt32& bytesWritten) {
    KSV_TRACE("CreateInitEntryTable");
    bytesWritten = 0;
    // Zero means that no place in the table has been assigned. The mode and nickname setters then
    // fail with paramErr and put their register back.
    if (m_initEntryAbsoluteAddress == 0) return paramErr;

    // The table part is two entries in a row, each a header followed by its data: 4 bytes for the
    // mode, 36 for the nickname.
    constexpr UInt32 kModeEntryBytes = KSV_CONFIGURATION_SPACE_INIT_ENTRY_HDR::kBytes + 4;
    constexpr UInt32 kNicknameEntryBytes = KSV_CONFIGURATION_SPACE_INIT_ENTRY_HDR::kBytes + KSV_STRING32::kImageBytes;
    // The headers carry load addresses, not bus addresses, so the base is converted once and the
    // register offsets are added to it.
    const UInt32 spaceLoadAddress = KSV_CONFIGURATION_SPACE_INIT_ENTRY_HDR::LoadAddressOf(m_baseAddress);

    UInt8 mode[kModeEntryBytes] = {};
    KSV_CONFIGURATION_SPACE_INIT_ENTRY_HDR{KSV_INIT_ENTRY_TYPE_RAW, 4,
                                           spaceLoadAddress + NODE_CONTROLLER_SPACE_TRANSPORTER_MODE_OFFSET}
        .PACK_DATA(mode);
    m_addressMap.PACK_INIT_ENTRY_DATA(mode + KSV_CONFIGURATION_SPACE_INIT_ENTRY_HDR::kBytes);
    UInt32 length = sizeof mode;
    if (OSStatus status = t->WriteBlockWithRetry(m_initEntryAbsoluteAddress, &length, mode); status != 0) {
        return status;
    }

    UInt8 nickname[kNicknameEntryBytes] = {};
    KSV_CONFIGURATION_SPACE_INIT_ENTRY_HDR{KSV_INIT_ENTRY_TYPE_RAW, KSV_STRING32::kImageBytes,
                                           spaceLoadAddress + NicknameOffset()}
        .PACK_DATA(nickname);
    // The data comes from the cached record, so an empty name is written as an empty record.
    m_nickname.PackImage(nickname + KSV_CONFIGURATION_SPACE_INIT_ENTRY_HDR::kBytes);
    length = sizeof nickname;
    // Starts right behind the mode entry. If this write fails the mode entry is already stored,
    // but bytesWritten stays 0.
    if (OSStatus status = t->WriteBlockWithRetry(m_initEntryAbsoluteAddress + kModeEntryBytes, &length, nickname);
        status != 0) {
        return status;
    }
    // Set only after both writes, so a nonzero count means the two entries are complete.
    bytesWritten = kModeEntryBytes + kNicknameEntryBytes;
    return 0;
}

// Prints the cached map; the offsets and the reboot value appear raw, without the mask applied to
// the firmware offset.
void CNodeControllerSpace::DebugDump() const {
    KSV_TRACE("enabler %04x:%04x%08x mode %u layout %u identify %u nickname %08x reboot %08x firmware %08x",
              m_addressMap.enablerNodeID, m_addressMap.enablerAddressHi, m_addressMap.enablerAddressLo,
              m_addressMap.TRANSPORTER_MODE, m_addressMap.CURRENT_PLUG_LAYOUT, m_addressMap.IDENTIFY,
              m_addressMap.TRANSPORTER_NICKNAME_OFFSET, m_addressMap.REBOOT, m_addressMap.FIRMWARE_REVISION_OFFSET);
}

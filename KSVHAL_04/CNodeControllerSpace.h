// The node-controller space of a KSV device: the controlling computer's address, the transporter mode, the
// current plug layout, identify, reboot and the offsets of two name records (nickname, firmware revision).
// The object decodes the space's block, answers from that cache, writes the registers the system changes and
// contributes the node controller's init entries (transporter mode and nickname), so that the device keeps
// them across power cycles.
#pragma once

#include <string>

#include "KSV_STRING32.h"
#include "MacTypes.h"

class CGenericTransporter;

// The decoded form of the first 32 bytes of the space.
struct KSV_NODE_CONTROLLER_SPACE_ADDRESS_MAP {
    UInt16 enablerNodeID = 0;
    UInt16 enablerAddressHi = 0;
    UInt32 enablerAddressLo = 0;
    UInt32 TRANSPORTER_MODE = 0;
    UInt32 CURRENT_PLUG_LAYOUT = 0;
    UInt32 IDENTIFY = 0;
    UInt32 TRANSPORTER_NICKNAME_OFFSET = 0;
    UInt32 REBOOT = 0;
    UInt32 FIRMWARE_REVISION_OFFSET = 0;

    // The transporter-mode quadlet of its init entry, big-endian.
    void PACK_INIT_ENTRY_DATA(UInt8* out) const;
};

class CNodeControllerSpace {
public:
    static constexpr UInt32 NODE_CONTROLLER_SPACE_ENABLER_ADDRESS_OFFSET = 0;
    static constexpr UInt32 NODE_CONTROLLER_SPACE_TRANSPORTER_MODE_OFFSET = 8;
    static constexpr UInt32 NODE_CONTROLLER_SPACE_CURRENT_PLUG_LAYOUT_OFFSET = 12;
    static constexpr UInt32 NODE_CONTROLLER_SPACE_IDENTIFY_OFFSET = 16;
    static constexpr UInt32 NODE_CONTROLLER_SPACE_TRANSPORTER_NICKNAME_OFFSET = 20;
    static constexpr UInt32 NODE_CONTROLLER_SPACE_REBOOT_OFFSET = 24;
    static constexpr UInt32 NODE_CONTROLLER_SPACE_FIRMWARE_REVISION_OFFSET = 28;
    // The registers before the name records.
    static constexpr UInt32 NODE_CONTROLLER_SPACE_REGISTERS_SIZE = 32;
    // The device firmware's reboot key, in the low half of REBOOT.
    static constexpr UInt32 NODE_CONTROLLER_SPACE_REBOOT_KEY = 0x0000B007;
    // Mode entry (12 bytes) and nickname entry (44 bytes).
    static constexpr UInt32 NODE_CONTROLLER_INIT_ENTRIES_SIZE = 56;

    virtual ~CNodeControllerSpace() = default;

    // Decodes the block. A block shorter than the registers is refused (ksvhal::kBadRegisterMap, nothing
    // decoded); a name record that does not lie inside the block is left empty.
    OSStatus ParseDataBlock(const UInt8* block, UInt32 size);
    void SetBaseAddress(UInt64 address) { m_baseAddress = address; }
    void SetBlockSize(UInt32 size) { m_blockSize = size; }
    void SetInitEntryAbsoluteAddress(UInt64 address) { m_initEntryAbsoluteAddress = address; }

    OSStatus GetTransporterMode(UInt32* mode) const;
    // -18 for a mode other than 0 or 1, nothing written.
    OSStatus SetTransporterMode(UInt32 mode, CGenericTransporter* t);
    void GetAddress_TransporterMode(UInt64& address) const;
    OSStatus GetCurrentPlugLayout(UInt32* layout) const;
    OSStatus ChangeCurrentPlugLayout(UInt32 layout, CGenericTransporter* t);
    OSStatus Identify(UInt16 value, CGenericTransporter* t);
    OSStatus GetIdentificationStatus(UInt32* value) const;
    OSStatus GetTransporterNickname(std::string& name) const;
    OSStatus GetFirmwareVersion(std::string& version) const;
    // The name's first 31 bytes at most. -50 when the nickname record does not lie inside the space.
    OSStatus SetTransporterNickname(const std::string& name, CGenericTransporter* t);
    void GetAddress_TransporterNickname(UInt64& address) const;
    void GetAddress_EnablerAddress(UInt64& address) const;
    OSStatus Reboot(CGenericTransporter* t);
    // -50 and nothing written while no init-entry address is set.
    OSStatus CreateInitEntryTable(CGenericTransporter* t, UInt32& bytesWritten);
    void DebugDump() const;

private:
    UInt32 NicknameOffset() const { return m_addressMap.TRANSPORTER_NICKNAME_OFFSET & 0x7FFFFFFF; }
    bool NicknameInsideSpace() const;
    OSStatus WriteNickname(const KSV_STRING32& record, CGenericTransporter* t) const;

    KSV_NODE_CONTROLLER_SPACE_ADDRESS_MAP m_addressMap;
    KSV_STRING32 m_nickname;
    KSV_STRING32 m_firmwareRevision;
    UInt64 m_initEntryAbsoluteAddress = 0;
    UInt64 m_baseAddress = 0;
    UInt32 m_blockSize = 0;
};

// What the ISP and VTR type entries of a plug layout share: a run of consecutive register blocks of one
// direction (a number of plugs from a start index of their space), the rates they support, and the one init
// entry that covers the whole run: a header whose load address is the first block's, then every plug's own
// init data back to back, so the device loads them as one block.
#pragma once

#include <vector>

#include "CGenericTransporter.h"
#include "KSVInitEntry.h"
#include "MacErrors.h"
#include "MacTypes.h"
#include "TarnStatus.h"

class CPlugTypeEntry {
public:
    bool IsInput() const { return m_isInput; }
    UInt32 GetStartIndex() const { return m_startIndex; }
    // The count the device gives, not the number of blocks bound.
    UInt32 GetNumberOfPlugs() const { return m_numberOfPlugs; }
    // The supported rates in Hz, in the mask's bit order.
    void GetSFCList(std::vector<UInt32>& list) const;
    void SetInitEntryAbsoluteAddress(UInt64 address) { m_initEntryAbsoluteAddress = address; }

protected:
    // Bit 7 of the direction byte clear: input; bit 6 is the attribute flag.
    CPlugTypeEntry(UInt32 numberOfPlugs, UInt32 startIndex, UInt8 directionByte, UInt32 rateMask);
    ~CPlugTypeEntry() = default;

    // A 16-bit field of the device's table image (most significant byte first).
    static UInt32 Half(const UInt8* at) { return (UInt32{at[0]} << 8) | at[1]; }

    // Binds plugs start index .. start index + number - 1 of the space (`at(position)` gives the block or
    // null); a missing block ends the binding with -18, the plugs bound so far kept.
    template <class Plug, class At>
    OSStatus BindPlugs(std::vector<Plug*>& plugs, At&& at) const;
    // The run's init entry: size = 8 + every plug's data, the header written after the plugs' data.
    template <class Plug>
    OSStatus WriteInitEntryRun(const std::vector<Plug*>& plugs, UInt8 type, CGenericTransporter* t, UInt32& size);

private:
    UInt64 m_initEntryAbsoluteAddress = 0;
    UInt32 m_rateMask;
    UInt32 m_numberOfPlugs;
    UInt32 m_startIndex;
    bool m_isInput;
    // Stored as the device gives it; no operation acts on it.
    [[maybe_unused]] bool m_attributeFlag;
};

template <class Plug, class At>
OSStatus CPlugTypeEntry::BindPlugs(std::vector<Plug*>& plugs, At&& at) const {
    plugs.clear();
    for (UInt32 i = 0; i < m_numberOfPlugs; ++i) {
        Plug* plug = at(m_startIndex + i);
        if (plug == nullptr) return kTarnBadState;
        plugs.push_back(plug);
    }
    return noErr;
}

template <class Plug>
OSStatus CPlugTypeEntry::WriteInitEntryRun(const std::vector<Plug*>& plugs, UInt8 type, CGenericTransporter* t,
                                           UInt32& size) {
    // A run without plugs writes nothing and takes no room: the device reads its entries back to back, and 8
    // bytes left as they were would read as an entry of whatever the bank held there.
    size = 0;
    if (m_initEntryAbsoluteAddress == 0) return paramErr;
    if (plugs.empty()) return noErr;
    size = KSV_CONFIGURATION_SPACE_INIT_ENTRY_HDR::kBytes;
    KSV_CONFIGURATION_SPACE_INIT_ENTRY_HDR header{
        type, 0, KSV_CONFIGURATION_SPACE_INIT_ENTRY_HDR::LoadAddressOf(plugs.front()->GetBaseAddress())};
    for (Plug* plug : plugs) {
        plug->SetInitEntryAbsoluteAddress(m_initEntryAbsoluteAddress + KSV_CONFIGURATION_SPACE_INIT_ENTRY_HDR::kBytes +
                                          header.length);
        UInt32 written = 0;
        if (OSStatus status = plug->CreateInitEntryTable(t, written); status != noErr) return status;
        header.length += written;
        size += written;
    }
    if (header.length == 0) return noErr;
    UInt8 bytes[KSV_CONFIGURATION_SPACE_INIT_ENTRY_HDR::kBytes];
    header.PACK_DATA(bytes);
    UInt32 length = sizeof bytes;
    return t->WriteBlockWithRetry(m_initEntryAbsoluteAddress, &length, bytes);
}

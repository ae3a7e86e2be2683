// The configuration space of a KSV device: the bank its init entry table is read from (CURRENT_BANK), sixteen
// quadlets of HAL storage, and the bank records. The object decodes the space's block, keeps one
// CBankDataEntry per bank, and for the table build writes the bank data header and the end entry, giving a
// device without banks its first bank.
#pragma once

#include <memory>
#include <vector>

#include "CBankDataEntry.h"
#include "MacTypes.h"

class CGenericTransporter;

class CConfigurationSpace {
public:
    static constexpr UInt32 CONFIGURATION_SPACE_CURRENT_BANK_OFFSET = 0x00;
    static constexpr UInt32 CONFIGURATION_SPACE_HAL_STORAGE_OFFSET = 0x04;
    static constexpr UInt32 CONFIGURATION_SPACE_HAL_STORAGE_COUNT = 16;
    static constexpr UInt32 CONFIGURATION_SPACE_NUM_BANKS_OFFSET = 0x44;
    static constexpr UInt32 CONFIGURATION_SPACE_BANK_RECORDS_OFFSET = 0x48;
    static constexpr UInt32 CONFIGURATION_SPACE_BANK_RECORD_SIZE = 8;
    // The bank given to a device that has none: its area right after its one record.
    static constexpr UInt32 CONFIGURATION_SPACE_FIRST_BANK_OFFSET = 0x50;
    static constexpr UInt32 CONFIGURATION_SPACE_FIRST_BANK_SIZE = 0x10C;
    // GetCurrentDataBank's answer for a device that lists no bank.
    static constexpr UInt32 kNoBank = 0xFFFFFFFF;

    CConfigurationSpace() = default;
    virtual ~CConfigurationSpace();
    CConfigurationSpace(const CConfigurationSpace&) = delete;
    CConfigurationSpace& operator=(const CConfigurationSpace&) = delete;

    void SetBaseAddress(UInt64 address) { m_baseAddress = address; }
    void SetBlockSize(UInt32 size) { m_blockSize = size; }
    // Decodes the block of `size` bytes. Bank records that do not fit in the block, or a bank whose area does
    // not lie inside it or cannot hold its header, are refused (-50) with no bank listed; -108 when a bank
    // cannot be made.
    OSStatus ParseDataBlock(const UInt8* block, UInt32 size);
    // Null when the bank cannot be made.
    CBankDataEntry* AddBankDataEntry(const KSV_CONFIGURATION_SPACE_BANK_DATA_ENTRY_HDR* record);
    // The current bank, or kNoBank when the device lists none.
    void GetCurrentDataBank(UInt32* bank) const;
    UInt32 GetNumListedBanks() const { return static_cast<UInt32>(m_banks.size()); }
    // -50 for a bank not listed; else base + the bank's offset + 20.
    OSStatus GetFirstInitEntryAbsoluteAddress(UInt32 bank, UInt64& address) const;
    // Writes the bank data header of `bank` (creating bank 0 on a device without banks, which sets bank to 0).
    OSStatus CreateInitEntryTable(CGenericTransporter* t, UInt32& bytesWritten, UInt32& bank, UInt32 plugLayout);
    // -50 for a bank not listed; else the bank writes the end entry at address.
    OSStatus WriteInitEntryTableEnd(UInt32 bank, CGenericTransporter* t, UInt64 address);
    void Terminate();
    void DebugDump() const;

private:
    // Bank 0 on a device that lists none.
    OSStatus CreateFirstBank(CGenericTransporter* t, UInt32& bytesWritten, UInt32 plugLayout);

    UInt64 m_baseAddress = 0;
    UInt32 m_blockSize = 0;
    std::vector<std::unique_ptr<CBankDataEntry>> m_banks;
    UInt32 m_HALStorage[CONFIGURATION_SPACE_HAL_STORAGE_COUNT] = {};
    UInt32 m_currentBank = 0;
    UInt32 m_numBanks = 0;
    // The first bank record's two quadlets as read, so that a failed creation of bank 0 can put them back.
    UInt32 m_firstBankRecordAsRead[2] = {};
};

// One bank of a KSV device's configuration space: where its area lies, and the writer of its bank data header
// and of the table's end entry.
#pragma once

#include "KSVInitEntry.h"
#include "MacTypes.h"

class CGenericTransporter;

class CBankDataEntry {
public:
    explicit CBankDataEntry(const KSV_CONFIGURATION_SPACE_BANK_DATA_ENTRY_HDR& record)
        : m_bankDataOffset(record.BANK_DATA_OFFSET), m_bankDataSize(record.BANK_DATA_SIZE) {}
    virtual ~CBankDataEntry() = default;

    UInt32 GetBankDataOffset() const { return m_bankDataOffset; }
    UInt32 GetBankDataSize() const { return m_bankDataSize; }
    // The first entry follows the bank data header.
    UInt32 GetDataBankFirstInitEntryOffset() const {
        return m_bankDataOffset + KSV_CONFIGURATION_SPACE_BANK_DATA_HDR::kBytes;
    }
    void SetInitEntryAbsoluteAddress(UInt64 address) { m_initEntryAbsoluteAddress = address; }

    // Writes the 20-byte bank data header for that plug layout at the init entry address (-50 without one).
    // bytesWritten is left as it is: the first entry's address accounts for the header.
    OSStatus CreateInitEntryTable(CGenericTransporter* t, UInt32& bytesWritten, UInt32 plugLayout);
    // Writes the 8-byte end entry at `address`.
    OSStatus WriteInitEntryTableEnd(CGenericTransporter* t, UInt64 address);
    void DebugDump() const;

private:
    UInt32 m_bankDataOffset;
    UInt32 m_bankDataSize;
    UInt64 m_initEntryAbsoluteAddress = 0;
};

/*
 * Turns the configuration block into a list of banks and writes the parts of an init entry table
 * that belong to a bank. SetBaseAddress must come before anything that computes a device address,
 * and ParseDataBlock before the bank methods, which check their index against the list. A device
 * without banks gets bank 0 in CreateInitEntryTable, which relies on register values kept from the
 * parse to undo a half-finished creation.
 */
#include "CConfigurationSpace.h"

#include <new>
#include <utility>

#include "ByteOrder.h"
#include "CGenericTransporter.h"
#include "CMyTrace.h"
#include "KSVStatus.h"
#include "MacErrors.h"

CConfigurationSpace::~CConfigurationSpace() { Terminate(); }

// Banks are appended, so the list is expected to be empty on entry.
OSStatus CConfigurationSpace::ParseDataBlock(const UInt8* block, UInt32 size) {
    KSV_TRACE("ParseDataBlock size %u", size);
    // Below 72 bytes the fixed registers are not all there; this also keeps size - record from
    // wrapping further down.
    if (size < CONFIGURATION_SPACE_BANK_RECORDS_OFFSET) return ksvhal::kBadRegisterMap;
    m_currentBank = QuadletFromBusBytes(block + CONFIGURATION_SPACE_CURRENT_BANK_OFFSET);
    for (UInt32 k = 0; k < CONFIGURATION_SPACE_HAL_STORAGE_COUNT; ++k)
        m_HALStorage[k] = QuadletFromBusBytes(block + CONFIGURATION_SPACE_HAL_STORAGE_OFFSET + 4 * k);
    m_numBanks = QuadletFromBusBytes(block + CONFIGURATION_SPACE_NUM_BANKS_OFFSET);
    const UInt32 record = CONFIGURATION_SPACE_BANK_RECORDS_OFFSET;
    // Read even when the device counts no banks, because CreateFirstBank overwrites these two
    // quadlets and may have to restore them.
    if (size >= record + CONFIGURATION_SPACE_BANK_RECORD_SIZE) {
        m_firstBankRecordAsRead[0] = QuadletFromBusBytes(block + record);
        m_firstBankRecordAsRead[1] = QuadletFromBusBytes(block + record + 4);
    }

    // The records, and every bank's area, must lie inside the space that was read.
    if (m_numBanks > (size - record) / CONFIGURATION_SPACE_BANK_RECORD_SIZE) return ksvhal::kBadRegisterMap;
    for (UInt32 k = 0; k < m_numBanks; ++k) {
        const UInt8* at = block + record + k * CONFIGURATION_SPACE_BANK_RECORD_SIZE;
        const KSV_CONFIGURATION_SPACE_BANK_DATA_ENTRY_HDR bank{QuadletFromBusBytes(at), QuadletFromBusBytes(at + 4)};
        // Subtracting instead of adding offset and size avoids 32-bit wraparound, and the first
        // test keeps the subtraction from going below zero. A bank at 0x50 of size 0x10C needs a
        // block of at least 0x15C bytes.
        const bool inside = bank.BANK_DATA_OFFSET <= size && size - bank.BANK_DATA_OFFSET >= bank.BANK_DATA_SIZE &&
                            bank.BANK_DATA_SIZE >= KSV_CONFIGURATION_SPACE_BANK_DATA_HDR::kBytes;
        if (!inside) {
            Terminate();
            return ksvhal::kBadRegisterMap;
        }
        if (AddBankDataEntry(&bank) == nullptr) {
            Terminate();
            return memFullErr;
        }
    }
    return noErr;
}

CBankDataEntry* CConfigurationSpace::AddBankDataEntry(const KSV_CONFIGURATION_SPACE_BANK_DATA_ENTRY_HDR* record) {
    // Allocation failure becomes a null result here, so callers can return a status instead of
    // letting an exception out.
    try {
        m_banks.push_back(std::make_unique<CBankDataEntry>(*record));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return m_banks.back().get();
}

void CConfigurationSpace::GetCurrentDataBank(UInt32* bank) const { *bank = m_banks.empty() ? kNoBank : m_currentBank; }

OSStatus CConfigurationSpace::GetFirstInitEntryAbsoluteAddress(UInt32 bank, UInt64& address) const {
    if (bank >= m_banks.size()) return paramErr;
    // For a bank at offset 0x50 the result is base + 0x64, just past the 20-byte header.
    address = m_baseAddress + m_banks[bank]->GetDataBankFirstInitEntryOffset();
    return noErr;
}

OSStatus CConfigurationSpace::CreateInitEntryTable(CGenericTransporter* t, UInt32& bytesWritten, UInt32& bank,
                                                   UInt32 plugLayout) {
    KSV_TRACE("CreateInitEntryTable bank %u layout %u", bank, plugLayout);
    // Only kNoBank on an empty list creates a bank; any other unlisted index is refused below. The
    // caller's bank changes only on success.
    if (bank == kNoBank && m_banks.empty()) {
        const OSStatus status = CreateFirstBank(t, bytesWritten, plugLayout);
        if (status == noErr) bank = 0;
        return status;
    }
    if (bank >= m_banks.size()) return paramErr;
    CBankDataEntry& entry = *m_banks[bank];
    entry.SetInitEntryAbsoluteAddress(m_baseAddress + entry.GetBankDataOffset());
    return entry.CreateInitEntryTable(t, bytesWritten, plugLayout);
}

// The header is written before any register refers to the bank, so a failure there leaves the
// registers untouched and only the list has to be emptied.
OSStatus CConfigurationSpace::CreateFirstBank(CGenericTransporter* t, UInt32& bytesWritten, UInt32 plugLayout) {
    const KSV_CONFIGURATION_SPACE_BANK_DATA_ENTRY_HDR record{CONFIGURATION_SPACE_FIRST_BANK_OFFSET,
                                                             CONFIGURATION_SPACE_FIRST_BANK_SIZE};
    CBankDataEntry* entry = AddBankDataEntry(&record);
    if (entry == nullptr) return memFullErr;
    entry->SetInitEntryAbsoluteAddress(m_baseAddress + CONFIGURATION_SPACE_FIRST_BANK_OFFSET);
    if (OSStatus status = entry->CreateInitEntryTable(t, bytesWritten, plugLayout); status != noErr) {
        Terminate();
        return status;
    }

    // The registers that make the bank the device's own, current bank first. Each is kept as it was read so
    // that a failure puts back exactly what this creation changed and nothing else.
    const UInt32 bankRecord = CONFIGURATION_SPACE_BANK_RECORDS_OFFSET;
    const std::pair<UInt32, UInt32> writes[] = {
        {CONFIGURATION_SPACE_CURRENT_BANK_OFFSET, 0},
        {CONFIGURATION_SPACE_NUM_BANKS_OFFSET, 1},
        {bankRecord, CONFIGURATION_SPACE_FIRST_BANK_OFFSET},
        {bankRecord + 4, CONFIGURATION_SPACE_FIRST_BANK_SIZE},
    };
    // Same order as writes: entry k here is the old value of the register that writes[k] changes.
    const UInt32 asRead[] = {m_currentBank, m_numBanks, m_firstBankRecordAsRead[0], m_firstBankRecordAsRead[1]};
    for (std::size_t k = 0; k < std::size(writes); ++k) {
        const OSStatus status = t->WriteQuadletWithRetry(m_baseAddress + writes[k].first, writes[k].second);
        if (status == noErr) continue;
        // Undoes the finished writes in reverse. If k is 2, NUM_BANKS is restored and then
        // CURRENT_BANK; the write that failed is not repeated. The results of the restoring writes
        // are ignored, and the caller gets the original failure.
        for (std::size_t done = k; done-- > 0;) t->WriteQuadletWithRetry(m_baseAddress + writes[done].first, asRead[done]);
        Terminate();
        return status;
    }
    return noErr;
}

OSStatus CConfigurationSpace::WriteInitEntryTableEnd(UInt32 bank, CGenericTransporter* t, UInt64 address) {
    if (bank >= m_banks.size()) return paramErr;
    return m_banks[bank]->WriteInitEntryTableEnd(t, address);
}

// Destroys the banks, so pointers obtained from AddBankDataEntry end here. The decoded register
// values stay.
void CConfigurationSpace::Terminate() { m_banks.clear(); }

void CConfigurationSpace::DebugDump() const {
    KSV_TRACE("current bank %u banks %u", m_currentBank, m_numBanks);
    for (const auto& bank : m_banks) bank->DebugDump();
}

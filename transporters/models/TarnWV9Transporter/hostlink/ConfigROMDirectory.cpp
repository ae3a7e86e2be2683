/*
 * Reads and edits the directories of a configuration-ROM image in place. Attach fixes the bounds,
 * Search and the pointer methods follow entry values from there, and an edit ends by refreshing
 * the CRC in the header. The length getters are virtual so that the bus information block, which
 * keeps its lengths in single bytes, can share the base's size and CRC code. Attach has to come
 * first, because lookups and edits go by the state it leaves.
 */
#include "ConfigROMDirectory.h"

#include "DataConvert.h"
#include "ROMImageLayout.h"

using namespace wv9;

bool CConfigROMDirectoryBase::Attach(UInt8* data, UInt32 length) {
    m_data = data;
    m_length = data == nullptr ? 0 : length;
    m_attached = false;
    // GetByteSize reads the header through m_data and m_length, so both are stored before this. A
    // directory of 2 entries needs 2 * 4 + 4 = 12 bytes.
    m_attached = m_length >= kHeaderBytes && GetByteSize() <= m_length;
    return m_attached;
}

bool CConfigROMDirectoryBase::Search(KEY_TYPE_VALUE key, UInt32* value, UInt8** entry) const {
    if (!m_attached) return false;
    // Attach has checked that every entry up to GetLength() lies inside the image.
    for (UInt32 i = 1; i <= GetLength(); ++i) {
        UInt8* at = m_data + kQuadletBytes * i;
        if (at[0] != key) continue;
        if (value != nullptr) *value = DataConvert::Get3M(at + 1);
        if (entry != nullptr) *entry = at;
        return true;
    }
    return false;
}

UInt32 CConfigROMDirectoryBase::GetCRCLength() const {
    return m_length >= kHeaderBytes ? DataConvert::Get2M(m_data) : 0;
}

UInt32 CConfigROMDirectoryBase::GetLength() const { return GetCRCLength(); }

UInt32 CConfigROMDirectoryBase::GetByteSize() const { return GetLength() * kQuadletBytes + kHeaderBytes; }

UInt32 CConfigROMDirectoryBase::CalculateCRC(UInt32 crc, UInt32 quadlet) {
    for (int shift = 28; shift >= 0; shift -= 4) {
        // Bits above 15 pile up in crc between steps; the mask here and the one on return drop
        // them.
        const UInt32 sum = ((crc >> 12) ^ (quadlet >> shift)) & 0xF;
        crc = (crc << 4) ^ (sum << 12) ^ (sum << 5) ^ sum;
    }
    return crc & 0xFFFF;
}

// Checked apart from the attached size, because a bus information block's CRC may cover more than
// the block: a count of 255 needs 255 * 4 + 4 = 1024 bytes.
bool CConfigROMDirectoryBase::CRCRangeFits() const {
    return m_length >= kHeaderBytes && UInt64{GetCRCLength()} * kQuadletBytes + kHeaderBytes <= m_length;
}

UInt32 CConfigROMDirectoryBase::CalculateCRC() const {
    if (!CRCRangeFits()) return 0;
    UInt32 crc = 0;
    for (UInt32 i = 1; i <= GetCRCLength(); ++i) crc = CalculateCRC(crc, DataConvert::Get4M(m_data + kQuadletBytes * i));
    return crc;
}

bool CConfigROMDirectoryBase::UpdateCRC() {
    if (!m_attached || !CRCRangeFits()) return false;
    DataConvert::Set2M(m_data + kCRCAt, CalculateCRC());
    return true;
}

UInt8* CConfigROMDirectoryBase::PointerAt(UInt64 offset) const {
    return offset < m_length ? m_data + offset : nullptr;
}

UInt32 CBusInfoBlock::GetCRCLength() const { return m_length >= kHeaderBytes ? m_data[1] : 0; }

UInt32 CBusInfoBlock::GetLength() const { return m_length >= kHeaderBytes ? m_data[0] : 0; }

UInt8* CRootDirectory::GetModuleInfoPtr() const {
    UInt32 value = 0;
    UInt8* entry = nullptr;
    if (!Search(kKeyModuleDirectory, &value, &entry)) return nullptr;
    // An entry's value counts quadlets from the entry itself.
    return PointerAt(static_cast<UInt64>(entry - m_data) + UInt64{value} * kQuadletBytes);
}

UInt8* CModuleInfoDirectory::GetModelStringPtr() const {
    if (!m_attached || GetByteSize() < kModuleDirectoryMinBytes) return nullptr;
    // Entry 4 starts at byte 16 and its value follows the key byte; a value of 5 leads to 16 + 5 *
    // 4 = 36.
    const UInt64 entry = kQuadletBytes * kModelNameEntry;
    return PointerAt(entry + UInt64{DataConvert::Get3M(m_data + entry + 1)} * kQuadletBytes);
}

bool CModuleInfoDirectory::SetModelID(UInt32 id) {
    if (!m_attached || GetByteSize() < kModuleDirectoryMinBytes) return false;
    DataConvert::Set3M(m_data + kQuadletBytes * kModelIDEntry + 1, id);
    return UpdateCRC();
}

// One metadata record of a bus or a device as a configuration file carries it: the three identifiers of its
// "Metadata" element and its CDATA text, each a terminated text of at most 255 bytes. The model only keeps
// these; the document's reader and writer give them meaning.
#pragma once

#include <cstdint>

#include "TarnOwnedArray.h"

struct MetadataInfo {
    char dataTypeID[256] = {};
    char classID[256] = {};
    char creatorID[256] = {};
    char data[256] = {};
};
static_assert(sizeof(MetadataInfo) == 1024);

// The records of one owner: a new[] array it adopts and its count.
class TarnMetadataRecords {
public:
    // Adopts the array (null clears it); the count is set apart.
    void SetMetadata(MetadataInfo* records) { m_records.Adopt(records); }
    // Record i, null without an array or past the count.
    MetadataInfo* GetMetadata(std::uint32_t i) const { return m_records.At(i, m_count); }
    void SetNumberOfMetadata(std::uint32_t n) { m_count = n; }
    std::uint32_t GetNumberOfMetadata() const { return m_count; }

private:
    TarnOwnedArray<MetadataInfo> m_records;
    std::uint32_t m_count = 0;
};

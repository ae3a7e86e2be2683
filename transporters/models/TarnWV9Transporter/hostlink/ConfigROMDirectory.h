// Views of the directories and leaves of a configuration-ROM image (IEEE 1212), used to edit the WV9 board's
// image in place. A view is built over nothing and then attached to a position of an image it never owns, with
// the number of bytes from there to the end of the image; every read and write of the view stays inside them,
// and a view whose attach failed answers as empty (no entries, no pointers, no CRC written).
#pragma once

#include "MacTypes.h"

// Key bytes of directory entries (2 bits of key type, 6 bits of key id).
enum KEY_TYPE_VALUE : UInt8 {
    kKeyModuleDirectory = 0xC7,  // directory type, key id 7: the module directory
};

class CConfigROMDirectoryBase {
public:
    CConfigROMDirectoryBase() = default;
    CConfigROMDirectoryBase(const CConfigROMDirectoryBase&) = delete;
    CConfigROMDirectoryBase& operator=(const CConfigROMDirectoryBase&) = delete;
    virtual ~CConfigROMDirectoryBase() = default;

    // Stores both; true when length is more than 3 and the structure's byte size fits in length.
    virtual bool Attach(UInt8* data, UInt32 length);
    // The first of entries 1 .. GetLength() whose key byte is `key`: its 24-bit value and (when entry is not
    // null) its address. False when there is none or the view is not attached.
    virtual bool Search(KEY_TYPE_VALUE key, UInt32* value, UInt8** entry) const;
    // Header fields: CRC length and length in quadlets after the header.
    virtual UInt32 GetCRCLength() const;
    virtual UInt32 GetLength() const;
    virtual UInt32 GetByteSize() const;

    // IEEE 1212 CRC-16 (x^16 + x^12 + x^5 + 1, from 0, most significant nibble first): one quadlet's step.
    static UInt32 CalculateCRC(UInt32 crc, UInt32 quadlet);
    // The CRC over the GetCRCLength() quadlets after the header; 0 when they do not all lie inside the view.
    UInt32 CalculateCRC() const;
    // Stores CalculateCRC() in bytes 2..3 of the header. False, with nothing written, when the view is not
    // attached or the quadlets the CRC covers run past the end of the image.
    bool UpdateCRC();

    bool IsAttached() const { return m_attached; }

protected:
    // The address `offset` bytes from the start of the view, or null when that lies outside the image.
    UInt8* PointerAt(UInt64 offset) const;

    UInt8* m_data = nullptr;
    UInt32 m_length = 0;  // bytes from m_data to the end of the image
    bool m_attached = false;

private:
    bool CRCRangeFits() const;
};

// The bus information block: byte 0 its length, byte 1 the CRC length (often the whole ROM), both in quadlets.
class CBusInfoBlock : public CConfigROMDirectoryBase {
public:
    UInt32 GetCRCLength() const override;
    UInt32 GetLength() const override;
};

class CRootDirectory : public CConfigROMDirectoryBase {
public:
    // The module directory that the 0xC7 entry points to; null when there is none or it lies outside the image.
    UInt8* GetModuleInfoPtr() const;
};

class CModuleInfoDirectory : public CConfigROMDirectoryBase {
public:
    // The leaf that entry 4 points to; null when the directory has fewer than 4 entries or the leaf lies
    // outside the image.
    UInt8* GetModelStringPtr() const;
    // Writes the low 24 bits of id as the value of entry 3 (its key byte unchanged) and updates the CRC. False,
    // with nothing written, when the directory has fewer than 4 entries.
    bool SetModelID(UInt32 id);
};

class CTextualDescriptor : public CConfigROMDirectoryBase {};

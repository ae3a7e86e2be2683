// CHB7Transporter: the HAL EEPROM area of the device, its image, the shadow of what the device holds and the
// conversion of older formats.
#include <algorithm>
#include <cstring>

#include "ByteOrder.h"
#include "CHB7Transporter.h"
#include "Characters.h"
#include "HB7HALEEPROMLayout.h"
#include "HB7Status.h"
#include "NicknameRegisters.h"

using namespace hb7;
namespace area = hb7::eeprom;

// HALEEPROMSetNickname copies the name and its NUL with no bounds check of its own, so this
// equality is what keeps the copy inside the field.
static_assert(nicknames::kHB7NicknameBytes + 1 == area::kNicknameBytes, "the name and its NUL fill the field");

namespace {

// The area is big-endian whatever the host is: the bytes 0x01 0x02 give 0x0102.
UInt16 Get16(const UInt8* image, UInt32 at) { return static_cast<UInt16>((image[at] << 8) | image[at + 1]); }
void Put16(UInt8* image, UInt32 at, UInt16 value) {
    image[at] = static_cast<UInt8>(value >> 8);
    image[at + 1] = static_cast<UInt8>(value);
}

}  // namespace

// Loads the area and converts it in memory only. Nothing is written to the device here; the
// converted bytes differ from the shadow, and the next HALEEPROMUpdate sends them.
OSStatus CHB7Transporter::HALEEPROMInitialize() {
    UInt32 size = kHALEEPROMBytes;
    if (OSStatus status = ReadBlockWithRetry(GetAddressBootParamHALDependentArea(), &size, m_halEEPROM);
        status != noErr)
        return status;
    if (size != kHALEEPROMBytes) return kShortRead;
    // The shadow must be taken before the conversion below. Taken after it, the converted bytes
    // would compare equal and never reach the device.
    std::memcpy(m_halEEPROMShadow, m_halEEPROM, kHALEEPROMBytes);

    UInt16 version = 0, lowest = 0;
    // The bytes have just been read, so the cached form is enough. The member keeps the version
    // that was found, not the one stamped at the end.
    HALEEPROMGetVersion(&version, &lowest, true);
    m_halEEPROMVersion = version;
    // A newer format is still accepted when its lowest compatible version is not above kFormat:
    // version kFormat + 1 with lowest kFormat is kept, with lowest kFormat + 1 it is discarded.
    const bool unreadable = version == 0 || (version > area::kFormat && lowest > area::kFormat);
    if (unreadable) {
        // Nothing of it can be trusted: start over with the name the configuration ROM gives.
        std::memset(m_halEEPROM, 0, kHALEEPROMBytes);
        std::string name;
        CTransporter::GetNameString(kNameNickName, name);
        HALEEPROMSetNickname(name);
    }
    if (unreadable || version == 1) HALEEPROMSetRxEnableFlag(false);
    if (unreadable || version < area::kFirstFormatWithOwner) {
        HALEEPROMSetOwnerGeneration(VelmorTarn::kNoGeneration);
        for (UInt32 n = 0; n < area::kStreams; ++n) {
            HALEEPROMSetOverhead(n, m_defaultOverhead);
            HALEEPROMSetMaxBlocks(n, 0);
        }
    }
    // Stamped in every case, so an accepted newer format is also marked as kFormat from here on.
    HALEEPROMSetVersion(area::kFormat, area::kFormatLowest);
    return noErr;
}

// Writes only the quadlets in which the image and the shadow differ; changing one block count
// costs one quadlet write.
OSStatus CHB7Transporter::HALEEPROMUpdate() {
    const UInt64 base = GetAddressBootParamHALDependentArea();
    for (UInt32 at = 0; at < kHALEEPROMBytes; at += 4) {
        if (std::memcmp(m_halEEPROM + at, m_halEEPROMShadow + at, 4) == 0) continue;
        if (OSStatus status = WriteQuadletWithRetry(base + at, QuadletFromBusBytes(m_halEEPROM + at)); status != noErr)
            return status;
        // The shadow follows each successful write at once. After a failure it still describes the
        // device, and the next call goes on with the quadlets that remain.
        std::memcpy(m_halEEPROMShadow + at, m_halEEPROM + at, 4);
    }
    return noErr;
}

// The nickname and the version are left as they are; the rest goes back to its defaults and is
// written at once.
OSStatus CHB7Transporter::HALEEPROMRecoverDefault() {
    HALEEPROMSetRxEnableFlag(false);
    HALEEPROMSetOwnerGeneration(VelmorTarn::kNoGeneration);
    for (UInt32 n = 0; n < area::kStreams; ++n) {
        HALEEPROMSetOverhead(n, m_defaultOverhead);
        HALEEPROMSetMaxBlocks(n, 0);
    }
    return HALEEPROMUpdate();
}

// The uncached form reads into the image itself, replacing its first four bytes. A failed or short
// read zeroes them, so both versions come out as 0, the value HALEEPROMInitialize takes for an
// unreadable area.
void CHB7Transporter::HALEEPROMGetVersion(UInt16* version, UInt16* lowest, bool cached) {
    if (!cached) {
        UInt32 size = 4;
        const OSStatus status = ReadBlockWithRetry(GetAddressBootParamHALDependentArea(), &size, m_halEEPROM);
        if (status != noErr || size != 4) std::memset(m_halEEPROM, 0, 4);
    }
    *version = Get16(m_halEEPROM, area::kVersion);
    *lowest = Get16(m_halEEPROM, area::kLowestVersion);
}

void CHB7Transporter::HALEEPROMSetVersion(UInt16 version, UInt16 lowest) {
    Put16(m_halEEPROM, area::kVersion, version);
    Put16(m_halEEPROM, area::kLowestVersion, lowest);
}

// The name is appended, so the caller passes an empty string to get the nickname alone. A field
// without a NUL ends at its last byte.
void CHB7Transporter::HALEEPROMGetNickname(std::string& name) {
    const UInt8* field = m_halEEPROM + area::kNickname;
    const UInt8* end = std::find(field, field + area::kNicknameBytes, UInt8{0});
    name.append(field, end);
}

// The family keeps as many bytes of a name as its row of the nickname registers says, and the NUL after them: a
// longer name is cut after its last whole character that fits (a character cut in two would come back from the
// device damaged).
void CHB7Transporter::HALEEPROMSetNickname(const std::string& name) {
    const std::string kept = platform::WholeCharactersWithin(name, nicknames::kHB7NicknameBytes);
    // The extra byte is the NUL of c_str(). Bytes of a longer former name stay behind it, but
    // HALEEPROMGetNickname stops at the first NUL.
    std::memcpy(m_halEEPROM + area::kNickname, kept.c_str(), kept.size() + 1);
}

void CHB7Transporter::HALEEPROMGetRxEnableFlag(bool* enable) {
    *enable = (m_halEEPROM[area::kFlags] & area::kRxEnableBit) != 0;
}

// Only the one bit changes; the other flags in the byte are kept.
void CHB7Transporter::HALEEPROMSetRxEnableFlag(bool enable) {
    UInt8& flags = m_halEEPROM[area::kFlags];
    flags = static_cast<UInt8>(enable ? (flags | area::kRxEnableBit) : (flags & ~area::kRxEnableBit));
}

// Uncached: the device's value, kNoGeneration when it cannot be read or the area's format carries none.
void CHB7Transporter::HALEEPROMGetOwnerGeneration(UInt32* generation, bool cached) {
    UInt8* field = m_halEEPROM + area::kOwnerGeneration;
    if (!cached) {
        UInt32 size = 4;
        const OSStatus status = ReadBlockWithRetry(GetAddressBootParamHALDependentArea() + area::kOwnerGeneration,
                                                   &size, field);
        if (status != noErr || size != 4) {
            QuadletToBusBytes(VelmorTarn::kNoGeneration, field);
        } else if (QuadletFromBusBytes(field) != VelmorTarn::kNoGeneration) {
            // The format is asked for only when the field holds some generation, which saves a bus
            // read in the other case. In an older format these bytes are no generation, whatever
            // they contain.
            UInt16 version = 0, lowest = 0;
            HALEEPROMGetVersion(&version, &lowest, false);
            if (version < area::kFirstFormatWithOwner) QuadletToBusBytes(VelmorTarn::kNoGeneration, field);
        }
    }
    *generation = QuadletFromBusBytes(field);
}

void CHB7Transporter::HALEEPROMSetOwnerGeneration(UInt32 generation) {
    QuadletToBusBytes(generation, m_halEEPROM + area::kOwnerGeneration);
}

void CHB7Transporter::HALEEPROMGetOverhead(UInt32 n, UInt32* overhead) {
    *overhead = n < area::kStreams ? Get16(m_halEEPROM, area::kOverhead + 2 * n) : 0;
}

// Two bytes per stream, so stream 3 lies at kOverhead + 6. A stream number out of range is
// ignored, and only the low 16 bits of the value are kept.
void CHB7Transporter::HALEEPROMSetOverhead(UInt32 n, UInt32 overhead) {
    if (n < area::kStreams) Put16(m_halEEPROM, area::kOverhead + 2 * n, static_cast<UInt16>(overhead));
}

void CHB7Transporter::HALEEPROMGetMaxBlocks(UInt32 n, UInt32* blocks) {
    *blocks = n < area::kStreams ? m_halEEPROM[area::kMaxBlocks + n] : 0;
}

// One byte per stream: a count must not exceed 255, since only its low byte is stored.
void CHB7Transporter::HALEEPROMSetMaxBlocks(UInt32 n, UInt32 blocks) {
    if (n < area::kStreams) m_halEEPROM[area::kMaxBlocks + n] = static_cast<UInt8>(blocks);
}

// CVTR08Transporter: the HAL EEPROM area (layout version, nickname, receive-enable flag) and the firmware
// version string.
#include <algorithm>
#include <cstring>

#include "ByteOrder.h"
#include "CVTR08Transporter.h"
#include "Characters.h"
#include "MacErrors.h"
#include "NicknameRegisters.h"
#include "TarnTrace.h"
#include "VTR08AddressMap.h"

using namespace vtr08;

namespace {

// Layout versions this transporter keeps: 1.x and 2.x, and anything above 2 unless its minor is above 2 too.
// Version 0 is an area that was never written.
bool mustReset(UInt16 major, UInt16 minor) { return major == 0 || (major > 2 && minor > 2); }

constexpr UInt8 kFirstPrintable = 0x20;

// The family's row of the nickname registers: the whole field, without a NUL when full.
constexpr std::size_t kNicknameBytes = nicknames::kVTR08NicknameBytes;
static_assert(kNicknameBytes == kEEPROMNicknameBytes, "a full name fills the field");

}  // namespace

OSStatus CVTR08Transporter::HALEEPROMInitialize() {
    if (OSStatus status = ReadBytes(GetAddressBootParamHALDependentArea(), m_halEEPROM, kHALEEPROMBytes);
        status != noErr) {
        return status;
    }
    std::memcpy(m_halEEPROMDevice, m_halEEPROM, kHALEEPROMBytes);
    UInt16 major = 0;
    UInt16 minor = 0;
    HALEEPROMGetVersion(&major, &minor);
    if (mustReset(major, minor)) {
        // Forget the device's copy, so that the next update writes every quadlet that is not zero.
        std::memset(m_halEEPROMDevice, 0, kHALEEPROMBytes);
        std::string name;
        CTransporter::GetNameString(kNameNickName, name);
        HALEEPROMSetNickname(name);
    }
    HALEEPROMSetVersion(kEEPROMMajor, kEEPROMMinor);
    return noErr;
}

OSStatus CVTR08Transporter::HALEEPROMUpdate() {
    for (UInt32 offset = 0; offset < kHALEEPROMBytes; offset += 4) {
        if (std::memcmp(m_halEEPROM + offset, m_halEEPROMDevice + offset, 4) == 0) continue;
        const UInt32 quadlet = QuadletFromBusBytes(m_halEEPROM + offset);
        if (OSStatus status = WriteQuadletWithRetry(GetAddressBootParamHALDependentArea() + offset, quadlet);
            status != noErr) {
            return status;
        }
        std::memcpy(m_halEEPROMDevice + offset, m_halEEPROM + offset, 4);
    }
    return noErr;
}

OSStatus CVTR08Transporter::HALEEPROMGetVersion(UInt16* major, UInt16* minor) {
    if (major == nullptr || minor == nullptr) return paramErr;
    *major = static_cast<UInt16>((m_halEEPROM[kEEPROMVersionMajor] << 8) | m_halEEPROM[kEEPROMVersionMajor + 1]);
    *minor = static_cast<UInt16>((m_halEEPROM[kEEPROMVersionMinor] << 8) | m_halEEPROM[kEEPROMVersionMinor + 1]);
    return noErr;
}

OSStatus CVTR08Transporter::HALEEPROMSetVersion(UInt16 major, UInt16 minor) {
    m_halEEPROM[kEEPROMVersionMajor] = static_cast<UInt8>(major >> 8);
    m_halEEPROM[kEEPROMVersionMajor + 1] = static_cast<UInt8>(major);
    m_halEEPROM[kEEPROMVersionMinor] = static_cast<UInt8>(minor >> 8);
    m_halEEPROM[kEEPROMVersionMinor + 1] = static_cast<UInt8>(minor);
    return noErr;
}

OSStatus CVTR08Transporter::HALEEPROMGetNickname(std::string& name) {
    const char* text = reinterpret_cast<const char*>(m_halEEPROM + kEEPROMNickname);
    name.append(text, strnlen(text, kEEPROMNicknameBytes));
    return noErr;
}

OSStatus CVTR08Transporter::HALEEPROMSetNickname(std::string name) {
    // The terminating NUL is stored when it fits; a name of 32 bytes or more fills the field without one, cut after
    // its last whole character that fits (a character cut in two would come back damaged).
    const std::string kept = platform::WholeCharactersWithin(name, kNicknameBytes);
    const std::size_t count = std::min<std::size_t>(kept.size() + 1, kNicknameBytes);
    std::memcpy(m_halEEPROM + kEEPROMNickname, kept.c_str(), count);
    return noErr;
}

OSStatus CVTR08Transporter::HALEEPROMGetRxEnableFlag(bool* enabled) {
    if (enabled == nullptr) return paramErr;
    *enabled = (m_halEEPROM[kEEPROMFlags] & kEEPROMRxEnabled) != 0;
    return noErr;
}

OSStatus CVTR08Transporter::HALEEPROMSetRxEnableFlag(bool enabled) {
    if (enabled) m_halEEPROM[kEEPROMFlags] |= kEEPROMRxEnabled;
    else m_halEEPROM[kEEPROMFlags] = static_cast<UInt8>(m_halEEPROM[kEEPROMFlags] & ~kEEPROMRxEnabled);
    return noErr;
}

OSStatus CVTR08Transporter::SetupVersionString() {
    m_versionString.clear();
    UInt8 block[kFirmwareVersionBytes] = {};
    if (ReadBytes(GetAddressFirmwareVersion(), block, sizeof block) != noErr) return noErr;
    UInt32 significant = kFirmwareVersionBytes;
    while (significant > 0 && block[significant - 1] == 0) --significant;
    if (significant == 0) return noErr;
    // The firmware keeps the text back to front; the first character says how long it is.
    m_versionString.push_back(static_cast<char>(significant));
    for (UInt32 i = significant; i-- > 0;)
        m_versionString.push_back(static_cast<char>(block[i] < kFirstPrintable ? ' ' : block[i]));
    TarnTrace("CVTR08Transporter::SetupVersionString(). Finished string is %s\n", m_versionString.c_str());
    return noErr;
}

// CHB7Transporter: the operations that need the device's init-table image, its HAL EEPROM area and the stream
// start and stop. Until those are built here, what needs the stored data is not supported and what would only
// record a change has nothing to record.
#include "CHB7Transporter.h"
#include "HB7Status.h"

using namespace hb7;

namespace {
constexpr UInt32 kInitTableValid = 0x00010203;
}

OSStatus CHB7Transporter::IsRunning(bool input, bool* running, bool cached) {
    if (!cached) return kNotSupported;
    *running = input ? m_inputRunning : m_outputRunning;
    return noErr;
}

OSStatus CHB7Transporter::GetOutputBandwidth(UInt32, UInt32*, bool) { return kNotSupported; }

OSStatus CHB7Transporter::InitTableCheckValidity(bool* valid) {
    *valid = false;
    UInt32 flag = 0;
    const OSStatus status = ReadQuadletWithRetry(GetAddressBootParamInitTableValidityFlag(), &flag);
    if (status == noErr && flag == kInitTableValid) *valid = true;
    return status;
}

OSStatus CHB7Transporter::InitTableUpdate() { return noErr; }

OSStatus CHB7Transporter::InitTableMarkCorruption() { return noErr; }

OSStatus CHB7Transporter::RecordRequestInInitTable(UInt32, UInt32, bool) { return noErr; }

OSStatus CHB7Transporter::HALEEPROMUpdate() { return kNotSupported; }

OSStatus CHB7Transporter::HALEEPROMGetNickname(std::string&) { return kNotSupported; }

OSStatus CHB7Transporter::HALEEPROMSetNickname(const std::string&) { return kNotSupported; }

OSStatus CHB7Transporter::HALEEPROMGetOwnerGeneration(UInt32*, bool) { return kNotSupported; }

OSStatus CHB7Transporter::HALEEPROMSetOwnerGeneration(UInt32) { return kNotSupported; }

OSStatus CHB7Transporter::RecoverDefaultParameters() {
    if (!IsUnderControl()) return kNotUnderControl;
    return kNotSupported;
}

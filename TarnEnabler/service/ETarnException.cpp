/*
 * Turns exception objects into messages for the user and into numeric status codes, and swaps the
 * byte order of 32-bit words in place. Most descriptions are fixed strings, while two are composed
 * on request with a device's name. Both conversions to a status go through codeOf(), which takes
 * the first matching row of one table, so they cannot disagree.
 */
#include "ETarnException.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <typeinfo>

#include "ByteOrder.h"
#include "ITarnDevice.h"
#include "TarnTrace.h"
#include "WholeWords.h"

namespace VelmorTarn {

// Defines getDescription() for one class. The returned text is a string literal and so outlives
// the exception.
#define TARN_DESCRIBE(Name, Text) \
    const char* Name::getDescription() const { return Text; }

TARN_DESCRIBE(ETarnCommsException, "Unabled to communicate with device.")
TARN_DESCRIBE(ETarnPluginException, "Error loading HAL Plugin for device.")
TARN_DESCRIBE(ETarnDeviceException, "Error with device.")
TARN_DESCRIBE(ETarnDeviceNoResources, "Insufficient isochronous channels or bus bandwidth.")
TARN_DESCRIBE(ETarnDeviceInvalidPlug, "Internal Error: Invalid Plug.")
TARN_DESCRIBE(ETarnNoPlugInFound, "Did not find HAL Plugin for device.")
TARN_DESCRIBE(ETarnPlugInParamError, "Loading HAL plugin failed: Illegal parameter.")
TARN_DESCRIBE(ETarnCantOpen, "Internal Error: Could not open device.")
TARN_DESCRIBE(ETarnNotOpen, "Internal Error: Device was not open when expected to be.")
TARN_DESCRIBE(ETarnParamError, "Internal Error: Parameter Error.")
TARN_DESCRIBE(ETarnNoIsochChannels,
              "Exceeded the number of isochronous channels available on FireWire interface or bus.")
TARN_DESCRIBE(ETarnNotImplemented, "Internal Error: Feature not implemented.")
TARN_DESCRIBE(ETarnNoTransporter, "Internal Error: No transporter object when we expected one.")
TARN_DESCRIBE(ETarnStreamingDriverError, "Error whilst communicating with streaming driver.\n Restart the computer.")
TARN_DESCRIBE(ETarnUnknownHALProperty, "Internal Error: HAL Property not supported by this device.")
TARN_DESCRIBE(ETarnIllegalHALPropertyOp, "Internal Error: Attempt to set HAL property to illegal value.")
TARN_DESCRIBE(ETarnUnsupportedSampleRate, "Unsupported sample rate.")
TARN_DESCRIBE(ETarnRestoreNotAllDevicesFound, "Devices in template or saved state not available whilst restoring.")
TARN_DESCRIBE(ETarnFileOperationException, "File operation failed.")

#undef TARN_DESCRIBE

namespace {

// "Device '<model name>'" + tail, cut after a whole word so that it stays terminated within the buffer.
const char* composeDeviceMessage(ITarnDevice* device, const char* tail, char (&buffer)[256]) {
    std::string name;
    // The device is asked when the description is requested, not when the exception is made, so it
    // must still exist then. A null device or an empty name becomes "(Unknown)".
    if (device != nullptr) name = device->getNameString(2);
    if (name.empty()) name = "(Unknown)";
    // The limit of 255 leaves one byte of the buffer for the terminator written below. The tail
    // brings the closing quote of the name.
    const std::string message = platform::WholeWordsWithin("Device '" + name + tail, sizeof(buffer) - 1, "...");
    std::memcpy(buffer, message.data(), message.size());
    buffer[message.size()] = '\0';
    return buffer;
}

// One table for both directions, in code order. Each row tests the dynamic class of the object.
struct CodeRow {
    bool (*matches)(const ETarnException*);
    OSStatus code;
};

// The cast also accepts classes derived from T, and a null pointer gives false.
template <class T>
bool isA(const ETarnException* e) {
    return dynamic_cast<const T*>(e) != nullptr;
}

// The first match wins, so if one listed class derives from another, the derived one must stand
// before its base to get its own code. A class without a row is reported as kTarnUnknownException.
constexpr CodeRow kCodeTable[] = {
    {isA<ETarnCommsException>, 1002},
    {isA<ETarnPluginException>, 1003},
    {isA<ETarnDeviceException>, 1004},
    {isA<ETarnDeviceNoResources>, 1005},
    {isA<ETarnDeviceInvalidPlug>, 1006},
    {isA<ETarnNoPlugInFound>, 1007},
    {isA<ETarnPlugInParamError>, 1008},
    {isA<ETarnCantOpen>, 1009},
    {isA<ETarnNotOpen>, 1010},
    {isA<ETarnParamError>, 1011},
    {isA<ETarnNoIsochChannels>, 1012},
    {isA<ETarnNotImplemented>, 1013},
    {isA<ETarnNoTransporter>, 1014},
    {isA<ETarnStreamingDriverError>, 1015},
    {isA<ETarnUnknownHALProperty>, 1016},
    {isA<ETarnIllegalHALPropertyOp>, 1017},
    {isA<ETarnUnsupportedSampleRate>, 1018},
    {isA<ETarnRestoreNotAllDevicesFound>, 1019},
    {isA<ETarnRestoreDeviceClockStateWrong>, 1020},
    {isA<ETarnFileOperationException>, 1021},
    {isA<ETarnDeviceSampleRateMismatch>, 1022},
};

OSStatus codeOf(const ETarnException* e) {
    if (e == nullptr) return kTarnUnknownException;
    for (const CodeRow& row : kCodeTable) {
        if (row.matches(e)) return row.code;
    }
    return kTarnUnknownException;
}

}  // namespace

// The text is built in the exception's own m_message. The pointer is valid while the exception
// lives, and a later call writes the same buffer again.
const char* ETarnRestoreDeviceClockStateWrong::getDescription() const {
    return composeDeviceMessage(m_device,
                                "'\n Failed to set this node as a wordclock slave.\n"
                                " Check the wordclock setting on the Tarn device.",
                                m_message);
}

const char* ETarnDeviceSampleRateMismatch::getDescription() const {
    return composeDeviceMessage(m_device,
                                "'\n The sampling rate (Sample Rate) setting differs from that specified on the "
                                "device.\n Set the sampling rate correctly.",
                                m_message);
}

// Does not return: it throws the code as an ETarnCode value, so a handler for the exception
// classes will not catch it. A null pointer is accepted and gives kTarnUnknownException.
void throwOSStatusByETarnException(ETarnException* e) {
    const OSStatus status = codeOf(e);
    TarnTrace("VelmorTarn::OSStatusOfETarnException() : status = %d\n", static_cast<int>(status));
    throw static_cast<ETarnCode>(status);
}

OSStatus OSStatusOfETarnException(ETarnException& e) { return codeOf(&e); }

}  // namespace VelmorTarn

// The count here is in 32-bit words, while the overload for unsigned char takes bytes. The pointer
// type picks the overload, so changing it changes the unit: 8 bytes are 2 here and 8 there.
void BlockDataSwapEachQuadlet32(UInt32* block, UInt32 quadletCount) {
    for (UInt32 i = 0; i < quadletCount; ++i) block[i] = ReverseUInt(block[i]);
}

void BlockDataSwapEachQuadlet32(unsigned char* block, UInt32 byteCount) {
    // Only whole groups of four are swapped. With a byteCount of 10, the groups at 0 and 4 are
    // handled and bytes 8 and 9 stay as they are.
    for (UInt32 i = 0; i + 4 <= byteCount; i += 4) {
        UInt32 quadlet = 0;
        // Copying through a local variable works at any alignment, which a cast to UInt32* would
        // not.
        std::memcpy(&quadlet, block + i, sizeof quadlet);
        quadlet = ReverseUInt(quadlet);
        std::memcpy(block + i, &quadlet, sizeof quadlet);
    }
}

#include "WrapErrors.h"

#include <algorithm>
#include <cstring>

#include "ETarnException.h"
#include "TarnWrap.h"

using namespace VelmorTarn;

const char kWrapUnknownErrorMessage[] = "Unknown error";

namespace {

// The enabler numbers its failures from 1001; the wrapper numbers the same failures from 1.
constexpr OSStatus kEnablerCodeBase = 1000;

template <class Exception>
[[noreturn]] void throwPlain(ITarnDevice*) {
    throw Exception();
}
template <class Exception>
[[noreturn]] void throwNaming(ITarnDevice* device) {
    throw Exception(device);
}

struct ThrowRow {
    OSStatus code;
    void (*raise)(ITarnDevice*);
};

// The class of each enabler code, in code order.
constexpr ThrowRow kThrowTable[] = {
    {1002, throwPlain<ETarnCommsException>},
    {1003, throwPlain<ETarnPluginException>},
    {1004, throwPlain<ETarnDeviceException>},
    {1005, throwPlain<ETarnDeviceNoResources>},
    {1006, throwPlain<ETarnDeviceInvalidPlug>},
    {1007, throwPlain<ETarnNoPlugInFound>},
    {1008, throwPlain<ETarnPlugInParamError>},
    {1009, throwPlain<ETarnCantOpen>},
    {1010, throwPlain<ETarnNotOpen>},
    {1011, throwPlain<ETarnParamError>},
    {1012, throwPlain<ETarnNoIsochChannels>},
    {1013, throwPlain<ETarnNotImplemented>},
    {1014, throwPlain<ETarnNoTransporter>},
    {1015, throwPlain<ETarnStreamingDriverError>},
    {1016, throwPlain<ETarnUnknownHALProperty>},
    {1017, throwPlain<ETarnIllegalHALPropertyOp>},
    {1018, throwPlain<ETarnUnsupportedSampleRate>},
    {1019, throwPlain<ETarnRestoreNotAllDevicesFound>},
    {1020, throwNaming<ETarnRestoreDeviceClockStateWrong>},
    {1021, throwPlain<ETarnFileOperationException>},
    {1022, throwNaming<ETarnDeviceSampleRateMismatch>},
};

}  // namespace

void throwETarnExceptionByOSStatus(OSStatus code, ITarnDevice* device) {
    for (const ThrowRow& row : kThrowTable) {
        if (row.code == code) row.raise(device);
    }
    if (std::exception_ptr current = std::current_exception()) std::rethrow_exception(current);
    throw static_cast<ETarnCode>(code);
}

int translateException(const std::exception& e, std::string& message) {
    message = std::string(kWrapUnknownErrorMessage) + " (" + e.what() + ").";
    const auto* failure = dynamic_cast<const ETarnException*>(&e);
    if (failure == nullptr) return kWrapUnknownError;
    // The enabler's own table knows the class of every code; its "unknown" code stays code 1.
    const OSStatus code = OSStatusOfETarnException(const_cast<ETarnException&>(*failure));
    if (code == kTarnUnknownException) return kWrapUnknownError;
    message = failure->getDescription();
    return static_cast<int>(code - kEnablerCodeBase);
}

int translateEnablerCode(OSStatus code, ITarnDevice* device, std::string& message) {
    try {
        throwETarnExceptionByOSStatus(code, device);
    } catch (const std::exception& e) {
        return translateException(e, message);
    } catch (...) {
        // Not one of the enabler's classes: the code itself came back.
    }
    message = kWrapUnknownErrorMessage;
    return kWrapUnknownError;
}

void copyWrapMessage(const std::string& message, char* buffer) {
    const std::size_t length = std::min<std::size_t>(message.size(), TARN_WRAP_MESSAGE_SIZE - 1);
    std::memcpy(buffer, message.data(), length);
    buffer[length] = '\0';
}

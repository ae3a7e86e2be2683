// The enabler's exception family and its failure codes 1001-1022. Most failures travel as a plain number:
// the raiser builds the exception object on its stack and calls throwOSStatusByETarnException, which throws
// the object's code as an ETarnCode (long).
#pragma once

#include <exception>
#include <utility>

#include "MacTypes.h"

namespace VelmorTarn {

class ITarnDevice;

class ETarnException : public std::exception {
public:
    ~ETarnException() override = default;
    virtual const char* getDescription() const = 0;
};

#define TARN_DECLARE_EXCEPTION(Name)                   \
    class Name : public ETarnException {               \
    public:                                            \
        const char* getDescription() const override;   \
    };

TARN_DECLARE_EXCEPTION(ETarnCommsException)
TARN_DECLARE_EXCEPTION(ETarnPluginException)
TARN_DECLARE_EXCEPTION(ETarnDeviceException)
TARN_DECLARE_EXCEPTION(ETarnDeviceNoResources)
TARN_DECLARE_EXCEPTION(ETarnDeviceInvalidPlug)
TARN_DECLARE_EXCEPTION(ETarnNoPlugInFound)
TARN_DECLARE_EXCEPTION(ETarnPlugInParamError)
TARN_DECLARE_EXCEPTION(ETarnCantOpen)
TARN_DECLARE_EXCEPTION(ETarnNotOpen)
TARN_DECLARE_EXCEPTION(ETarnParamError)
TARN_DECLARE_EXCEPTION(ETarnNoIsochChannels)
TARN_DECLARE_EXCEPTION(ETarnNotImplemented)
TARN_DECLARE_EXCEPTION(ETarnNoTransporter)
TARN_DECLARE_EXCEPTION(ETarnStreamingDriverError)
TARN_DECLARE_EXCEPTION(ETarnUnknownHALProperty)
TARN_DECLARE_EXCEPTION(ETarnIllegalHALPropertyOp)
TARN_DECLARE_EXCEPTION(ETarnUnsupportedSampleRate)
TARN_DECLARE_EXCEPTION(ETarnRestoreNotAllDevicesFound)
TARN_DECLARE_EXCEPTION(ETarnFileOperationException)

#undef TARN_DECLARE_EXCEPTION

// The two exceptions whose message names the offending device (its model name, or "(Unknown)"). The message
// is rebuilt into the object's own buffer on every getDescription call. The device is borrowed.
#define TARN_DECLARE_DEVICE_EXCEPTION(Name)                                  \
    class Name : public ETarnException {                                     \
    public:                                                                  \
        explicit Name(ITarnDevice* device) : m_device(device) {}             \
        const char* getDescription() const override;                        \
        ITarnDevice* getDevice() const { return m_device; }                  \
                                                                             \
    private:                                                                 \
        ITarnDevice* m_device;                                               \
        mutable char m_message[256] = {};                                    \
    };

TARN_DECLARE_DEVICE_EXCEPTION(ETarnRestoreDeviceClockStateWrong)
TARN_DECLARE_DEVICE_EXCEPTION(ETarnDeviceSampleRateMismatch)

#undef TARN_DECLARE_DEVICE_EXCEPTION

// Throws the code of e (1001 for null or an unknown class) as an ETarnCode; prints one trace line first.
[[noreturn]] void throwOSStatusByETarnException(ETarnException* e);
// The code of e without throwing.
OSStatus OSStatusOfETarnException(ETarnException& e);

// Code for anything that is not a known exception.
constexpr OSStatus kTarnUnknownException = 1001;

// The code a failure of that class travels as, for telling one failure among ETarnCodes caught.
template <class Failure>
ETarnCode failureCode() {
    Failure failure;
    return OSStatusOfETarnException(failure);
}

// Raises a failure the enabler's way: the exception object lives on the raiser's stack (built from args, such
// as the offending device) and its code travels as an ETarnCode. The enabler and every plug-in raise through
// these two.
template <class Exception, class... Args>
[[noreturn]] void raise(Args&&... args) {
    Exception failure(std::forward<Args>(args)...);
    throwOSStatusByETarnException(&failure);
}

// Raises Exception when a device or kernel status says the request failed.
template <class Exception = ETarnCommsException>
void raiseOnStatus(OSStatus status) {
    if (status != 0) raise<Exception>();
}

}  // namespace VelmorTarn

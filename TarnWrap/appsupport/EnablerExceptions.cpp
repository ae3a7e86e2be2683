/*
 * Turns an enabler failure code back into a typed C++ exception. A constant table pairs codes with
 * functions that each throw one class; the lookup walks it and calls the matching row's function,
 * which never returns. A code without a row falls through to the two throws after the loop.
 */
#include "EnablerExceptions.h"

#include <exception>

#include "ETarnException.h"

namespace VelmorTarn {
namespace {

template <class Exception>
[[noreturn]] void throwPlain(ITarnDevice*) {
    throw Exception();
}
// For classes built from the device, as for 1020; it shares throwPlain's signature so that one
// table can hold both.
template <class Exception>
[[noreturn]] void throwNaming(ITarnDevice* device) {
    throw Exception(device);
}

struct ThrowRow {
    ETarnCode code;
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

void throwETarnExceptionByOSStatus(ETarnCode status, ITarnDevice* device) {
    for (const ThrowRow& row : kThrowTable) {
        if (row.code == status) row.raise(device);
    }
    // The pointer is null outside a handler, so only then is a code such as 1001 thrown itself.
    if (std::exception_ptr current = std::current_exception()) std::rethrow_exception(current);
    throw status;
}

}  // namespace VelmorTarn

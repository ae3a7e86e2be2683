// The shapes of the user-client calls the device operations make, over the IOKit calls.
#pragma once

#include "IOKitLib.h"
#include "IVelmor1394StreamDeviceClass.h"
#include "Velmor1394StreamIF.h"

namespace streamdevicecalls {

// Scalars in, nothing out.
template <class... In>
IOReturn scalarCall(io_connect_t connection, UInt32 selector, In... in) {
    return IOConnectMethodScalarIScalarO(connection, selector, sizeof...(In), 0, static_cast<UInt32>(in)...);
}

// Scalars in, one scalar out into a local, copied to the caller's variable only on success. The variable is
// required: null answers kIOReturnBadArgument before anything is sent.
template <class Out, class... In>
IOReturn scalarGet(io_connect_t connection, UInt32 selector, Out* out, In... in) {
    if (out == nullptr) return kIOReturnBadArgument;
    UInt32 value = 0;
    const IOReturn status =
        IOConnectMethodScalarIScalarO(connection, selector, sizeof...(In), 1, static_cast<UInt32>(in)..., &value);
    if (status == kIOReturnSuccess) *out = static_cast<Out>(value);
    return status;
}

// A handle getter: as scalarGet, the handle stored as a reference.
template <class Ref, class... In>
IOReturn handleGet(io_connect_t connection, UInt32 selector, Ref** out, In... in) {
    if (out == nullptr) return kIOReturnBadArgument;
    UInt32 handle = 0;
    const IOReturn status = scalarGet(connection, selector, &handle, in...);
    if (status == kIOReturnSuccess) *out = refOf<Ref>(handle);
    return status;
}

// A record in, the new object's 4-byte handle out, stored in *out on success.
template <class Ref, class Record>
IOReturn createCall(io_connect_t connection, UInt32 selector, Record& record, Ref** out) {
    UInt32 handle = 0;
    IOByteCount outSize = Velmor1394StreamIF::kHandleRecordSize;
    const IOReturn status =
        IOConnectMethodStructureIStructureO(connection, selector, sizeof record, &outSize, &record, &handle);
    if (status == kIOReturnSuccess) *out = refOf<Ref>(handle);
    return status;
}

// A bool travels as its byte zero-extended.
inline UInt32 flag(bool value) { return value ? 1u : 0u; }

}  // namespace streamdevicecalls

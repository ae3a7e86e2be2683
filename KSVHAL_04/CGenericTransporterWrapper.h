// The generic plug-in's factory object: the enabler asks it for one transporter per KSV device.
#pragma once

#include "HALFactoryWrapper.h"

class CGenericTransporterWrapper : public CHALFactoryWrapper {
public:
    explicit CGenericTransporterWrapper(IUnknown* outer = nullptr) : CHALFactoryWrapper(outer) {}

    // A CGenericTransporter for the device in *out (the caller owns it); 0x80000001 for a null out, with
    // nothing made. The model id is not needed.
    HRESULT MakeHAL(CTransporter** out, C1394Bus* bus, IEEE1394DeviceObject* device, TransporterModelID model,
                    VelmorTarn::Subject* subject, VelmorTarn::IApplicationProperties* properties) override;
};

// The bundle's CFPlugIn factory function (exported by the bundle alone): the wrapper for the transporter
// plug-in type, null for any other type. Writes its progress to standard output.
extern "C" void* MyFactoryFunction(CFAllocatorRef allocator, CFUUIDRef type);

/*
 * Builds the generic transporter for a device on request, passing on the bus, device, subject and
 * properties; the model id has no influence.
 */
#include "CGenericTransporterWrapper.h"

#include "CGenericTransporter.h"
#include "MacErrors.h"

HRESULT CGenericTransporterWrapper::MakeHAL(CTransporter** out, C1394Bus* bus, IEEE1394DeviceObject* device,
                                            TransporterModelID /*model*/, VelmorTarn::Subject* subject,
                                            VelmorTarn::IApplicationProperties* properties) {
    if (out == nullptr) return E_NOTIMPL;
    *out = new CGenericTransporter(bus, device, subject, properties);
    return S_OK;
}

// A device object (ITarnAsyncDev). The root object makes it with itself as the outer object: QueryInterface,
// AddRef and Release reach the root while the root counts references, and the root deletes its device objects
// when it goes.
//
// The port table and opening ports come with the port objects; until then both operations answer E_FAIL.
#pragma once

#include "CComObject.h"

namespace tarnasync {

class CTarnAsyncDev : public CComObject<ITarnAsyncDev> {
public:
    CTarnAsyncDev(IUnknown* outer, const V_GUID& factoryId, bool registerWithFactory);

    TAResult GetPorts(tagTAPORTDATA* ports) override;
    TAResult OpenPort(UInt32 port, ITarnAsyncPort** out) override;

protected:
    ~CTarnAsyncDev() override = default;
    void Destroy() override;

private:
    void Init_CTarnAsyncDev();
};

}  // namespace tarnasync

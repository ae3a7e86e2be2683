// A device object (ITarnAsyncDev). The root object makes it with itself as the outer object: QueryInterface,
// AddRef and Release reach the root while the root counts references, and the root deletes its device objects
// when it goes.
//
// It holds a copy of the device's record from the root's device list. The port table and opening ports come with
// the port objects; until then both operations answer E_FAIL.
#pragma once

#include "AsyncDeviceInfo.h"
#include "CComObject.h"
#include "CCriticalSection.h"

namespace tarnasync {

class CTarnAsyncDev : public CComObject<ITarnAsyncDev> {
public:
    CTarnAsyncDev(IUnknown* outer, const V_GUID& factoryId, bool registerWithFactory);

    TAResult GetPorts(tagTAPORTDATA* ports) override;
    TAResult OpenPort(UInt32 port, ITarnAsyncPort** out) override;

    // S_OK, E_INVALIDARG for null.
    TAResult SetTARNAsyncDeviceInfo(const _TARN_ASYNC_DEVICE_INFO* info);
    // True when the record is the device with that GUID and the device is online.
    bool IsRightCTarnAsyncDev(UInt64 guid);

protected:
    ~CTarnAsyncDev() override = default;
    void Destroy() override;

private:
    void Init_CTarnAsyncDev();

    _TARN_ASYNC_DEVICE_INFO m_info{};
    bool m_recordSet = false;
    CCriticalSection m_lock;
};

}  // namespace tarnasync

// A device object (ITarnAsyncDev). The root object makes it with itself as the outer object: QueryInterface,
// AddRef and Release reach the root while the root counts references, and the root deletes its device objects
// when it goes.
//
// It holds a copy of the device's record from the root's device list, reads the device's port table on the first
// GetPorts (a count, then 12-byte entries: word, offset from the table, 16-bit size) and opens port objects.
#pragma once

#include "AsyncDeviceInfo.h"
#include "CComObject.h"
#include "CCriticalSection.h"

#include <memory>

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
    // Reads the port table once; S_OK, E_FAIL (no record, a table that does not hold the count it gives) or the
    // read's failure.
    TAResult Initialize();

    struct PortEntry {
        UInt32 word;
        UInt32 offset;
        UInt32 size;
    };
    std::unique_ptr<PortEntry[]> m_ports;
    UInt32 m_portCount = 0;

    _TARN_ASYNC_DEVICE_INFO m_info{};
    bool m_initialized = false;
    bool m_recordSet = false;
    CCriticalSection m_lock;
    UInt64 m_portTableAddress = ~UInt64{0};
};

}  // namespace tarnasync

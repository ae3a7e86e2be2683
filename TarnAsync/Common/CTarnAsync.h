// The library's root object (ITarnAsync), made by the plug-in's factory. It stands alone (no outer object) and is
// the outer object of the device objects it opens, so their references count on it.
//
// The device list, opening devices and the bus observers come with device discovery; until then the three
// operations answer E_FAIL.
#pragma once

#include "CComObject.h"

namespace tarnasync {

class CTarnAsync : public CComObject<ITarnAsync> {
public:
    // A6F5A3DD-6897-444B-AB55-18C008190804; nothing compares with it.
    static const V_GUID guid;

    CTarnAsync(IUnknown* outer, const V_GUID& factoryId, bool registerWithFactory);

    TAResult GetDevs(tagTADEVDATA* devices) override;
    TAResult OpenDev(UInt64 guid, ITarnAsyncDev** out) override;
    TAResult RegisterObserver(UInt32 mask, ITarnAsyncObserver* observer) override;

protected:
    ~CTarnAsync() override = default;
    void Destroy() override;

private:
    void Init_CTarnAsync();
};

}  // namespace tarnasync

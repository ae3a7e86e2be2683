#include "CTarnAsync.h"

namespace tarnasync {

const V_GUID CTarnAsync::guid(0xA6F5A3DD, 0x6897, 0x444B, 0xAB, 0x55, 0x18, 0xC0, 0x08, 0x19, 0x08, 0x04);

CTarnAsync::CTarnAsync(IUnknown* outer, const V_GUID& factoryId, bool registerWithFactory)
    : CComObject(outer, factoryId, registerWithFactory, kITarnAsyncID) {
    Init_CTarnAsync();
}

void CTarnAsync::Init_CTarnAsync() {}

void CTarnAsync::Destroy() { delete this; }

TAResult CTarnAsync::GetDevs(tagTADEVDATA*) { return E_FAIL; }

TAResult CTarnAsync::OpenDev(UInt64, ITarnAsyncDev** out) {
    if (out != nullptr) *out = nullptr;
    return E_FAIL;
}

TAResult CTarnAsync::RegisterObserver(UInt32, ITarnAsyncObserver*) { return E_FAIL; }

}  // namespace tarnasync

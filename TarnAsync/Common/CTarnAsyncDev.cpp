#include "CTarnAsyncDev.h"

namespace tarnasync {

CTarnAsyncDev::CTarnAsyncDev(IUnknown* outer, const V_GUID& factoryId, bool registerWithFactory)
    : CComObject(outer, factoryId, registerWithFactory, kITarnAsyncDevID) {
    Init_CTarnAsyncDev();
}

void CTarnAsyncDev::Init_CTarnAsyncDev() {}

void CTarnAsyncDev::Destroy() { delete this; }

TAResult CTarnAsyncDev::GetPorts(tagTAPORTDATA*) { return E_FAIL; }

TAResult CTarnAsyncDev::OpenPort(UInt32, ITarnAsyncPort** out) {
    if (out != nullptr) *out = nullptr;
    return E_FAIL;
}

}  // namespace tarnasync

#include "CTarnAsyncDev.h"

#include "C1394Device.h"

namespace tarnasync {

CTarnAsyncDev::CTarnAsyncDev(IUnknown* outer, const V_GUID& factoryId, bool registerWithFactory)
    : CComObject(outer, factoryId, registerWithFactory, kITarnAsyncDevID) {
    Init_CTarnAsyncDev();
}

void CTarnAsyncDev::Init_CTarnAsyncDev() { InitializeTARNAsyncDeviceInfo(&m_info); }

void CTarnAsyncDev::Destroy() { delete this; }

TAResult CTarnAsyncDev::SetTARNAsyncDeviceInfo(const _TARN_ASYNC_DEVICE_INFO* info) {
    if (info == nullptr) return E_INVALIDARG;
    CCriticalSectionLocker lock(m_lock);
    m_info = *info;
    m_recordSet = true;
    return S_OK;
}

bool CTarnAsyncDev::IsRightCTarnAsyncDev(UInt64 guid) {
    CCriticalSectionLocker lock(m_lock);
    return m_recordSet && m_info.guid == guid && m_info.device != nullptr && m_info.device->IsOnline();
}

TAResult CTarnAsyncDev::GetPorts(tagTAPORTDATA*) { return E_FAIL; }

TAResult CTarnAsyncDev::OpenPort(UInt32, ITarnAsyncPort** out) {
    if (out != nullptr) *out = nullptr;
    return E_FAIL;
}

}  // namespace tarnasync

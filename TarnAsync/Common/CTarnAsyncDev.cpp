/*
 * Lists a device's ports from a table read out of the device, and makes and connects a port object
 * for the number a caller picks. The device record has to be set first, because the table's
 * address and length come from it. GetPorts fills the port entries through Initialize, and
 * OpenPort only looks them up, so a port can be opened only after GetPorts has succeeded once.
 */
#include "CTarnAsyncDev.h"

#include <cstdlib>
#include <new>
#include <vector>

#include "AsyncDeviceReads.h"
#include "AsyncPortPacket.h"
#include "C1394Device.h"
#include "CTarnAsync.h"
#include "CTarnAsyncPort.h"
#include "UTimer.h"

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

namespace {

constexpr UInt32 kPortEntryBytes = 12;
// A port is connected only this long after the last reset of its bus.
constexpr UInt64 kAfterResetMs = 1000;

}  // namespace

// Takes no lock itself; GetPorts calls it with m_lock held. The members are filled in only after
// the whole table has been parsed, so a failed read leaves m_initialized false and the next
// GetPorts tries again.
TAResult CTarnAsyncDev::Initialize() {
    if (!m_recordSet) return E_FAIL;
    if (m_initialized) return S_OK;
    m_portTableAddress = m_info.featureTableAddress + m_info.featureValues[0];
    const UInt32 length = m_info.featureValues[1];
    std::vector<UInt8> table(length);
    // Goes in as the number of bytes wanted and comes back as the number that arrived.
    UInt32 count = length;
    const SInt32 read = ReadBlockWithRetry(m_info.device, m_info.maxBlockReadBytes, m_portTableAddress, &count,
                                           table.data());
    if (read != 0) return read;
    // The count the device gives must fit in the bytes that arrived.
    if (count < 4) return E_FAIL;
    const UInt32 ports = LoadBig32(table.data());
    // Dividing avoids the overflow that multiplying a huge count by 12 could cause. With 28 bytes
    // read, (28 - 4) / 12 allows at most 2 ports.
    if (ports > (count - 4) / kPortEntryBytes) return E_FAIL;
    std::unique_ptr<PortEntry[]> entries(new (std::nothrow) PortEntry[ports == 0 ? 1 : ports]);
    if (!entries) return E_OUTOFMEMORY;
    for (UInt32 i = 0; i < ports; ++i) {
        const UInt8* at = table.data() + 4 + kPortEntryBytes * i;
        entries[i] = {LoadBig32(at), LoadBig32(at + 4), LoadBig16(at + 8)};
    }
    m_ports = std::move(entries);
    m_portCount = ports;
    m_initialized = true;
    return S_OK;
}

TAResult CTarnAsyncDev::GetPorts(tagTAPORTDATA* data) {
    if (data == nullptr) return E_INVALIDARG;
    CCriticalSectionLocker lock(m_lock);
    if (m_info.device == nullptr || !m_info.device->IsOnline()) return E_FAIL;
    const TAResult initialized = Initialize();
    if (initialized != S_OK) return initialized;
    data->count = m_portCount;
    data->entries = nullptr;
    if (m_portCount == 0) return S_OK;
    // Comes from malloc, so whoever releases the entries must use free.
    data->entries = static_cast<TAPortEntry*>(std::malloc(sizeof(TAPortEntry) * m_portCount));
    if (data->entries == nullptr) {
        data->count = 0;
        return E_OUTOFMEMORY;
    }
    for (UInt32 i = 0; i < m_portCount; ++i) data->entries[i] = {i, m_ports[i].word, m_ports[i].size};
    return S_OK;
}

TAResult CTarnAsyncDev::OpenPort(UInt32 number, ITarnAsyncPort** out) {
    CCriticalSectionLocker lock(m_lock);
    if (out == nullptr) return E_INVALIDARG;
    *out = nullptr;
    // m_portCount is 0 until the table has been read, so every number is refused before then.
    if (number >= m_portCount) return E_INVALIDARG;
    if (m_info.device == nullptr || !m_info.device->IsOnline()) return E_FAIL;
    auto* port = new (std::nothrow) CTarnAsyncPort(nullptr, V_GUID::FromBytes(kITarnAsyncPortID), false);
    if (port == nullptr) return E_OUTOFMEMORY;
    const _TARN_ASYNC_PORT_INFO record{this, m_info.device, m_portTableAddress + m_ports[number].offset,
                                       m_ports[number].size, number};
    if (auto* root = dynamic_cast<CTarnAsync*>(OuterObject()); root != nullptr) {
        UInt64 reset = kUnknown64;
        for (;;) {
            // The reset time is read again after each wait, so a reset during the wait extends it.
            // A reset at 5000 seen at 5400 waits 600 ms. m_lock stays held meanwhile, which blocks
            // this object's other locked calls.
            if (root->GetLastBusResetTime(m_info.device->GetBusPtr(), &reset) != S_OK || reset == kUnknown64) break;
            const UInt64 now = UTimer::GetMilliseconds();
            if (now >= reset + kAfterResetMs) break;
            UTimer::Wait(static_cast<UInt32>(reset + kAfterResetMs - now));
        }
    }
    const TAResult connected = port->SetTARNAsyncPortInfoAndConnect(&record);
    if (connected != S_OK) {
        port->Release();
        return connected;
    }
    *out = port;
    return S_OK;
}

}  // namespace tarnasync

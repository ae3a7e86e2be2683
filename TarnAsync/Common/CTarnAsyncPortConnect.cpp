// The port's connection: control requests to the device's port, the device's responses, and reconnecting after
// every bus reset.
#include "AsyncPortTimings.h"
#include "BusResetWait.h"
#include "C1394Bus.h"
#include "C1394Device.h"
#include "C1394Interface.h"
#include "CTarnAsync.h"
#include "CTarnAsyncPort.h"
#include "FireWireStatus.h"
#include "IEEE1394DeviceObject.h"
#include "UTimer.h"

namespace tarnasync {

using namespace asyncport;

namespace {

constexpr UInt32 kNoGeneration = ~UInt32{0};

// The computer's node as a control request names it: the 10-bit bus id above the 6-bit node number.
UInt16 RequesterNodeID(UInt16 busID, UInt16 nodeID) { return static_cast<UInt16>((busID << 6) | (nodeID & 0x3F)); }

}  // namespace

// The first call stores the record; later calls must describe the same port, compared by GUID and
// not by pointer. S_FALSE from Connect, meaning a bus reset or a closing port, becomes a failure
// for the caller.
TAResult CTarnAsyncPort::SetTARNAsyncPortInfoAndConnect(const _TARN_ASYNC_PORT_INFO* info) {
    if (info == nullptr) return E_INVALIDARG;
    if (!m_recordSet) {
        if (info->portSize < kConnectRequestBytes || info->device == nullptr || info->device1394 == nullptr)
            return E_FAIL;
        m_device = info->device;
        m_device1394 = info->device1394;
        m_portAddress = info->portAddress;
        m_portSize = info->portSize;
        m_portNumber = info->portNumber;
        m_device->AddRef();
        // Set before the callback is registered, since a reset may be reported at once and Connect
        // fails without a record.
        m_recordSet = true;
        if (C1394Bus* bus = m_device1394->GetBusPtr(); bus != nullptr) bus->SetBusResetNotify(&CallbackBusReset, this);
    } else {
        UInt64 stored = 0;
        UInt64 offered = 0;
        if (info->device1394 == nullptr || m_device1394->GetGUID(&stored) != kIOReturnSuccess ||
            info->device1394->GetGUID(&offered) != kIOReturnSuccess || stored != offered ||
            info->portAddress != m_portAddress || info->portSize != m_portSize || info->portNumber != m_portNumber)
            return E_FAIL;
    }
    if (!m_sendThread.IsRunning()) {
        const SInt32 started = m_sendThread.StartThread(nullptr);
        if (started != S_OK) return started;
    }
    CCriticalSectionLocker lock(m_lock);
    const TAResult result = Connect();
    return result == S_FALSE ? E_FAIL : result;
}

// With noWait the bus is asked once, as the disconnect paths want; Connect goes through
// WhileBusResets instead. The ids are valid only when this returns true.
bool CTarnAsyncPort::GetLocalID(C1394Bus* bus, UInt16* busID, UInt16* nodeID, bool noWait) {
    if (bus == nullptr) return false;
    IEEE1394DeviceObject* local = nullptr;
    const auto ask = [&] { return bus->GetLocalDeviceOID(&local); };
    const IOReturn found = noWait ? ask() : WhileBusResets(ask);
    if (found != kIOReturnSuccess || local == nullptr) return false;
    C1394Device device(bus, local);
    UInt32 generation = 0;
    return device.GetNodeID(nodeID, &generation) == kIOReturnSuccess &&
           bus->GetBusID(busID, &generation) == kIOReturnSuccess;
}

// Call with the port lock held. S_OK means connected, S_FALSE that a bus reset or the closing of
// the port broke the attempt off, and a negative code a failure.
TAResult CTarnAsyncPort::Connect() {
    const bool hadSpace = m_receiveSpace != nullptr;
    C1394Bus* bus = m_recordSet ? m_device1394->GetBusPtr() : nullptr;
    C1394Interface* interface = bus != nullptr ? bus->GetInterfacePtr() : nullptr;
    const auto finish = [&](TAResult code) {
        if (code < 0 || code == S_FALSE) {
            // Only a space made by this call is undone here; one from an earlier connection is
            // left alone.
            if (!hadSpace && m_receiveSpace != nullptr) DisposeReceiveSpace(interface);
            m_connectionFailed = true;
        }
        return code;
    };
    if (interface == nullptr) return finish(E_FAIL);
    if (m_receiveSpace == nullptr) {
        if (interface->AllocateAddressSpace(kReceiveSpaceBytes, &CallbackReceiveData, this, &m_receiveSpace) !=
            kIOReturnSuccess) {
            m_receiveSpace = nullptr;
            return finish(E_FAIL);
        }
        if (interface->AddressSpaceGetAddress(m_receiveSpace, &m_receiveSpaceAddress) != kIOReturnSuccess)
            return finish(E_FAIL);
    }
    if (IsConnected()) return S_OK;

    // The bus counts as settled when two readings agree. With 5 before and 5 after, no pause is
    // needed; with 5 and then 6, the loop pauses and needs a second 6.
    UInt32 previous = kNoGeneration;
    bus->GetBusGeneration(&previous);
    UInt16 busID = 0;
    UInt16 nodeID = 0;
    if (!GetLocalID(bus, &busID, &nodeID, false)) return finish(E_FAIL);
    UInt32 current = kNoGeneration;
    for (UInt32 waited = 0;;) {
        const IOReturn read = bus->GetBusGeneration(&current);
        if (read == kBusResetStatus) current = kNoGeneration;
        else if (read != kIOReturnSuccess) return finish(E_FAIL);
        // Two unreadable generations in a row are equal as well, hence the second test.
        if (current == previous && current != kNoGeneration) break;
        // A bus that keeps resetting is given up like everywhere else in the library.
        if (waited >= CTarnAsync::kBusResetWaitLimitMs) return finish(E_FAIL);
        const UInt32 pause = current == kNoGeneration ? kBusyRetryMs : kSettleMs;
        UTimer::Wait(pause);
        waited += pause;
        previous = current;
    }

    UInt8 request[kConnectRequestBytes];
    const UInt32 length = BuildControlRequest(request, true, RequesterNodeID(busID, nodeID), m_receiveSpaceAddress);
    for (UInt32 retries = 0;;) {
        if (m_destroying) return finish(S_FALSE);
        // Cleared before the write: the answer comes on another thread and may arrive before
        // WriteBlock returns.
        m_responseEvent.ResetEvent();
        UInt32 count = length;
        const IOReturn written = m_device1394->WriteBlock(m_portAddress, &count, request, nullptr);
        if (written == kIOReturnSuccess) {
            if (m_responseEvent.Wait(kResponseWaitMs) != CComSingleEvent::kSignalled) {
                UTimer::Wait(kAfterSilenceMs);
                // The device may have accepted and only its answer been lost, so a disconnect
                // request goes out. This also disposes of the receive space, even one from an
                // earlier connection.
                DisconnectWithoutCondition();
                return finish(E_FAIL);
            }
            const UInt32 code = m_responseCode;
            if (code == kRCodeOK) {
                m_connected.SetEvent();
                // This is the generation read before the request, not a fresh one: after a reset
                // in between, Disconnect finds a mismatch and treats the connection as gone.
                m_connectGeneration = current;
                m_lastConnectTime = UTimer::GetMilliseconds();
                m_connectionFailed = false;
                return S_OK;
            }
            // StartBusResetProc stores this code and then queues the port, so the worker tries
            // again and no error is reported.
            if (code == kRCodeBusReset) return finish(S_FALSE);
            if (code != kRCodeBusy) return finish(E_FAIL);
        } else if (written != kIOFireWireBusReset) {
            m_responseEvent.SetEvent();
            return finish(E_FAIL);
        }
        if (++retries >= kMaxRetries) return finish(E_FAIL);
        UTimer::Wait(kBusyRetryMs);
    }
}

void CTarnAsyncPort::MarkDisconnected() {
    m_connected.ResetEvent();
    m_connectGeneration = kNoGeneration;
}

bool CTarnAsyncPort::DisposeReceiveSpace(C1394Interface* interface) {
    if (m_receiveSpace == nullptr) return true;
    if (interface == nullptr || interface->DisposeAddressSpace(m_receiveSpace) != kIOReturnSuccess) return false;
    m_receiveSpace = nullptr;
    m_receiveSpaceAddress = ~UInt64{0};
    return true;
}

// Call with the port lock held. A failure in the request loop leaves the port marked connected and
// the receive space in place, and the caller decides what follows.
TAResult CTarnAsyncPort::Disconnect() {
    C1394Bus* bus = m_device1394 != nullptr ? m_device1394->GetBusPtr() : nullptr;
    if (IsConnected()) {
        UInt32 generation = kNoGeneration;
        UInt16 busID = 0;
        UInt16 nodeID = 0;
        // A generation other than the one connected in means that a reset has already ended the
        // connection, so no request is sent.
        if (bus == nullptr || bus->GetBusGeneration(&generation) != kIOReturnSuccess ||
            generation != m_connectGeneration || !GetLocalID(bus, &busID, &nodeID, true)) {
            MarkDisconnected();
        } else {
            UInt8 request[kConnectRequestBytes];
            const UInt32 length =
                BuildControlRequest(request, false, RequesterNodeID(busID, nodeID), m_receiveSpaceAddress);
            for (UInt32 retries = 0; IsConnected();) {
                m_responseEvent.ResetEvent();
                if (!DeviceOnline()) {
                    MarkDisconnected();
                    break;
                }
                UInt32 count = length;
                const IOReturn written = m_device1394->WriteBlock(m_portAddress, &count, request, nullptr);
                if (written == kIOReturnSuccess) {
                    if (m_responseEvent.Wait(kResponseWaitMs) != CComSingleEvent::kSignalled) {
                        UTimer::Wait(kAfterSilenceMs);
                        return E_FAIL;
                    }
                    // A bus reset ends the connection as surely as the device's consent. Any other
                    // code, such as busy, leads to the pause and another try.
                    if (m_responseCode == kRCodeOK || m_responseCode == kRCodeBusReset) {
                        MarkDisconnected();
                        break;
                    }
                } else if (written == kBusResetStatus) {
                    MarkDisconnected();
                    break;
                } else if (written != kIOFireWireBusReset) {
                    m_responseEvent.SetEvent();
                    return E_FAIL;
                }
                UTimer::Wait(kBusyRetryMs);
                if (++retries >= kMaxRetries) return E_FAIL;
            }
        }
    }
    return DisposeReceiveSpace(bus != nullptr ? bus->GetInterfacePtr() : nullptr) ? S_OK : E_FAIL;
}

// Sends one request without waiting for the answer, and tries to dispose of the receive space
// whatever came of it.
TAResult CTarnAsyncPort::DisconnectWithoutCondition() {
    C1394Bus* bus = m_device1394->GetBusPtr();
    TAResult result = S_OK;
    UInt16 busID = 0;
    UInt16 nodeID = 0;
    if (!GetLocalID(bus, &busID, &nodeID, true)) {
        MarkDisconnected();
    } else {
        UInt8 request[kConnectRequestBytes];
        const UInt32 length =
            BuildControlRequest(request, false, RequesterNodeID(busID, nodeID), m_receiveSpaceAddress);
        // An offline device counts as disconnected whether or not the write succeeds. With an
        // online one the result is E_FAIL until the write goes through.
        if (!DeviceOnline()) MarkDisconnected();
        else result = E_FAIL;
        UInt32 count = length;
        if (m_device1394->WriteBlock(m_portAddress, &count, request, nullptr) == kIOReturnSuccess) {
            MarkDisconnected();
            result = S_OK;
        }
    }
    if (!DisposeReceiveSpace(bus != nullptr ? bus->GetInterfacePtr() : nullptr)) result = E_FAIL;
    return result;
}

// Takes no lock, because the thread waiting for the answer holds it. The code is stored before the
// event is set, so the waiter reads the new one.
void CTarnAsyncPort::ResponsePacketProc(const UInt8* packet) {
    m_responseCode = packet[kResponseCodeAt];
    m_responseEvent.SetEvent();
}

void CTarnAsyncPort::CallbackBusReset(void* port) {
    if (port != nullptr) static_cast<CTarnAsyncPort*>(port)->StartBusResetProc();
}

// Takes no lock either, since Connect or Disconnect may hold it while waiting. The first event
// ends the reconnect delay of an earlier reset; the code and the second event break off a request
// that waits for its answer.
void CTarnAsyncPort::StartBusResetProc() {
    m_cancelWait.SetEvent();
    m_responseCode = kRCodeBusReset;
    m_responseEvent.SetEvent();
    m_busResetThread.StartBusReset(this);
}

UInt32 CTarnAsyncPort::SetLastBusResetTime() {
    m_LastBusResetTime = UTimer::GetMilliseconds();
    return 1;
}

void CTarnAsyncPort::BusResetProc() {
    CCriticalSectionLocker lock(m_lock);
    MarkDisconnected();
    m_connectionFailed = false;
    // Cleared before the destroying flag is read: a destruction that sets the flag and then the event while this
    // waits for the lock is seen either way, never lost to the clearing (the wait below would then hold the lock
    // the destruction needs).
    m_cancelWait.ResetEvent();
    if (m_destroying || !DeviceOnline()) return;
    // A later reset is already queued and will do the reconnecting, so this pass leaves it to that
    // one.
    if (m_busResetThread.CountQueued(this) > 0) return;
    if (m_cancelWait.Wait(kReconnectDelayMs) == CComSingleEvent::kSignalled) return;
    // Asked again, because a reset signalled just before the event was cleared does not end the
    // wait but does show in the queue.
    if (m_busResetThread.CountQueued(this) > 0) return;
    // S_FALSE is not reported to the observers: a newer reset or the closing of the port broke the
    // attempt off.
    if (Connect() < 0) NotifyReconnectError();
}

}  // namespace tarnasync

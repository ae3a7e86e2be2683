/*
 * Starts and stops a port's worker threads and keeps the list of observers that its events go to.
 * A work thread sleeps on its wake event and runs one job of the port per wake. Tearing down goes
 * in order: stop flags and events first, so that blocked threads let go, then the disconnect under
 * the port lock, then the threads, and last the observers and the device. The count of data
 * observers tells the receive path whether to keep packets at all.
 */
#include "CTarnAsyncPort.h"

#include <vector>

#include "C1394Bus.h"
#include "C1394Device.h"
#include "C1394Interface.h"

namespace tarnasync {

void CBusResetThreadForPort::OnQueued(CTarnAsyncPort* const& port) { port->SetLastBusResetTime(); }

void CBusResetThreadForPort::Process(CTarnAsyncPort* port) { port->BusResetProc(); }

void* CPortWorkThread::ThreadProc(void* argument) {
    auto* self = static_cast<CPortWorkThread*>(argument);
    self->SignalStarted();
    for (;;) {
        self->m_wake.Wait(CComSingleEvent::kInfinite);
        // Cleared before the job runs, so a wake that arrives during the job stays set and brings
        // another pass.
        self->m_wake.ResetEvent();
        if (self->IsRelease()) return nullptr;
        CTarnAsyncPort* port = self->m_port;
        if (port == nullptr) continue;
        switch (self->m_work) {
            case Work::Send: port->SendDataToPort(); break;
            case Work::Read: port->ReadDataProc(); break;
            case Work::Deliver: port->SendDataToAppProc(); break;
        }
    }
}

CTarnAsyncPort::CTarnAsyncPort(IUnknown* outer, const V_GUID& factoryId, bool registerWithFactory)
    : CComObject(outer, factoryId, registerWithFactory, kITarnAsyncPortID) {
    Init_CTarnAsyncPort();
}

void CTarnAsyncPort::Init_CTarnAsyncPort() {
    // The port must be set before the threads start: a wake without one is cleared and lost.
    m_sendThread.SetTARNAsyncPort(this);
    m_readThread.SetTARNAsyncPort(this);
    m_deliveryThread.SetTARNAsyncPort(this);
    // The send thread starts once the port record is set.
    if (m_busResetThread.StartThread(nullptr) == S_OK && m_readThread.StartThread(nullptr) == S_OK)
        m_deliveryThread.StartThread(nullptr);
}

void CTarnAsyncPort::Destroy() {
    Destroy_CTarnAsyncPort();
    delete this;
}

void CTarnAsyncPort::Destroy_CTarnAsyncPort() {
    m_destroying = true;
    m_stopReceiving = true;
    m_stopWriting = true;
    m_room.SetEvent();
    m_stopSending = true;
    m_stopDelivery = true;
    m_cancelWait.SetEvent();
    // A hand-over in progress must not keep the address-space thread waiting: the answer to the disconnect
    // request below comes on that thread.
    m_packetTaken.SetEvent();
    m_slotFreed.SetEvent();
    m_packetArrived.SetEvent();
    m_nextPacket.SetEvent();
    {
        // Waits out a reconnect that holds the lock. A failed Disconnect can leave the receive
        // space standing, so it is disposed of here: its callback carries a pointer to this
        // object.
        CCriticalSectionLocker lock(m_lock);
        if (m_recordSet && Disconnect() != S_OK && m_receiveSpace != nullptr) DisposeReceiveSpace(InterfaceOfDevice());
    }
    m_connected.SetEvent();
    // Stopped with the lock released, because the jobs take it and could not finish otherwise.
    m_deliveryThread.StopThread();
    m_readThread.StopThread();
    m_sendThread.StopThread();
    m_busResetThread.StopThread();
    m_assembly.reset();
    m_assemblyCopy.reset();
    for (auto& [observer, mask] : m_observers) observer->Release();
    m_observers.clear();
    if (m_recordSet) {
        if (C1394Bus* bus = m_device1394->GetBusPtr(); bus != nullptr) bus->ClearBusResetNotify(&CallbackBusReset, this);
        m_device->Release();
    }
}

// A mask of 0 removes the observer, and any other valid mask replaces the old one. The reference
// is taken once, on first entry.
TAResult CTarnAsyncPort::RegisterObserver(UInt32 mask, ITarnAsyncPortObserver* observer) {
    if (observer == nullptr || (mask & ~UInt32{0xF}) != 0) return E_INVALIDARG;
    CCriticalSectionLocker lock(m_lock);
    const auto found = m_observers.find(observer);
    const bool wasData = found != m_observers.end() && (found->second & TAPE_DATA) != 0;
    const bool isData = (mask & TAPE_DATA) != 0;
    if (found == m_observers.end()) {
        if (mask == 0) return S_OK;
        m_observers.emplace(observer, mask);
        observer->AddRef();
    } else if (mask == 0) {
        m_observers.erase(found);
        if (wasData) --m_dataObservers;
        observer->Release();
        return S_OK;
    } else {
        found->second = mask;
    }
    if (wasData && !isData) --m_dataObservers;
    // The first data observer may arrive in the middle of a message. If block 1 of 3 has passed,
    // blocks 2 and 3 are dropped, and the next block 1 clears the flag.
    if (!wasData && isData && ++m_dataObservers == 1) m_discardToFirstBlock = true;
    return S_OK;
}

// Handlers run on the calling thread with the port lock held. BusResetProc gets here owning that
// lock already, so it must allow re-entry.
void CTarnAsyncPort::NotifyObservers(UInt32 event, std::uintptr_t param1, UInt32 param2) {
    CCriticalSectionLocker lock(m_lock);
    for (auto& [observer, mask] : m_observers)
        if ((mask & event) != 0) observer->Event(this, event, param1, param2);
}

void CTarnAsyncPort::NotifyReceiveDataError() { NotifyObservers(TAPE_RECEIVEERROR, 0, 0); }

void CTarnAsyncPort::NotifyReconnectError() { NotifyObservers(TAPE_CONNECTIONLOST, 0, 0); }

C1394Interface* CTarnAsyncPort::InterfaceOfDevice() const {
    C1394Bus* bus = m_device1394 != nullptr ? m_device1394->GetBusPtr() : nullptr;
    return bus != nullptr ? bus->GetInterfacePtr() : nullptr;
}

bool CTarnAsyncPort::DeviceOnline() const { return m_device1394 != nullptr && m_device1394->IsOnline(); }

}  // namespace tarnasync

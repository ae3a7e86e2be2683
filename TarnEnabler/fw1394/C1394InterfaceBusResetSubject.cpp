/*
 * Installs the bus-reset handler on an open device interface and removes it again, stopping
 * notifications first; the handler only acknowledges each reset.
 */
#include "C1394Interface.h"
#include "ETarnException.h"
#include "IOFireWireLib.h"

// May throw, because unSetDeviceObject can raise.
C1394Interface::BusResetDoneCallBackSubject::~BusResetDoneCallBackSubject() noexcept(false) {
    if (m_device != nullptr) unSetDeviceObject(m_device);
}

void C1394Interface::BusResetDoneCallBackSubject::setDeviceObject(IOFireWireDeviceInterface_t** device) {
    m_device = device;
    (*device)->SetBusResetDoneHandler(device, &callback);
    (*device)->AddCallbackDispatcherToRunLoop(device, CFRunLoopGetCurrent());
    (*device)->SetRefCon(device, this);
    (*device)->TurnOnNotification(device);
}

void C1394Interface::BusResetDoneCallBackSubject::unSetDeviceObject(IOFireWireDeviceInterface_t** device) {
    if (device != m_device || device == nullptr) VelmorTarn::raise<VelmorTarn::ETarnParamError>();
    (*device)->TurnOffNotification(device);
    (*device)->SetBusResetDoneHandler(device, nullptr);
    (*device)->RemoveCallbackDispatcherFromRunLoop(device);
    // Once this is cleared, a further call raises until setDeviceObject has run again.
    m_device = nullptr;
}

void C1394Interface::BusResetDoneCallBackSubject::callback(IOFireWireDeviceInterface_t** device, void* commandID) {
    (*device)->ClientCommandIsComplete(device, commandID, kIOReturnSuccess);
}

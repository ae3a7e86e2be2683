// One connection to a kernel MIDI service: checks each call's shape against the selector table and runs it on the
// service's state (MIDIDeviceService.h). Called under the network's lock.
#pragma once

#include "fwsim/kernel/MIDIDeviceService.h"

namespace fwsim {

class MIDIDeviceClient : public UserClient {
public:
    explicit MIDIDeviceClient(MIDIDeviceService& service) : m_service(service) {}
    ~MIDIDeviceClient() override { m_service.releaseClient(this); }
    MIDIDeviceClient(const MIDIDeviceClient&) = delete;
    MIDIDeviceClient& operator=(const MIDIDeviceClient&) = delete;

    IOReturn externalMethod(KernelCall& call, UserMemory& memory) override;
    IOReturn setReferencedNotificationPort(UInt32 type, UInt32 reference,
                                           std::shared_ptr<AsyncReporter> reporter) override;
    void clientClose() override { m_service.releaseClient(this); }

private:
    bool owns() const { return m_service.m_owner == this; }
    IOReturn connection(KernelCall& call, UserMemory& memory);
    IOReturn buffers(KernelCall& call, UserMemory& memory);
    IOReturn transfer(KernelCall& call, UserMemory& memory);
    IOReturn identity(KernelCall& call);
    IOReturn name(KernelCall& call);

    MIDIDeviceService& m_service;
};

}  // namespace fwsim

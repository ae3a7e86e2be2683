// A user client of a kernel service in this process's network. Calls run on the service under the network's lock
// while that network is the active one, and each is recorded in the service's call log; once the network is gone
// the connection reaches nothing, but the service lives on with it until it is closed.
#include <mutex>

#include "IOObjectTable.h"
#include "ServiceConnection.h"
#include "fwsim/network/Network.h"

namespace iokitsim {

namespace {

class LocalServiceConnection : public ServiceConnection {
public:
    LocalServiceConnection(UInt64 networkSerial, std::shared_ptr<fwsim::KernelService> service,
                           std::unique_ptr<fwsim::UserClient> client)
        : m_serial(networkSerial), m_service(std::move(service)), m_client(std::move(client)) {}
    ~LocalServiceConnection() override { close(); }
    LocalServiceConnection(const LocalServiceConnection&) = delete;
    LocalServiceConnection& operator=(const LocalServiceConnection&) = delete;

    IOReturn call(fwsim::KernelCall& call, MappedBuffers& memory) override {
        fwsim::Network* net = network();
        if (net == nullptr) return kIOReturnNoDevice;
        std::lock_guard lock(net->mutex());
        m_service->dispatch(*m_client, call, memory);
        m_service->record(call);
        return kIOReturnSuccess;
    }

    IOReturn setNotificationPort(UInt32 type, UInt32 reference, std::shared_ptr<ReportPort> port) override {
        fwsim::Network* net = network();
        if (net == nullptr) return kIOReturnNoDevice;
        std::lock_guard lock(net->mutex());
        return m_client->setReferencedNotificationPort(type, reference, std::move(port));
    }

    void close() override {
        if (!m_client) return;
        if (fwsim::Network* net = network()) {
            std::lock_guard lock(net->mutex());
            m_client->clientClose();
            m_client.reset();
        } else {
            m_client->clientClose();
            m_client.reset();
        }
        m_service.reset();
    }

private:
    // The network of the service while it is the active one and the client is open, else null.
    fwsim::Network* network() const {
        fwsim::Network* net = activeNetwork();
        return m_client && net && net->serial() == m_serial ? net : nullptr;
    }

    UInt64 m_serial;
    std::shared_ptr<fwsim::KernelService> m_service;
    std::unique_ptr<fwsim::UserClient> m_client;
};

}  // namespace

IOReturn openLocalConnection(fwsim::Network& network, fwsim::EntryId entry, UInt32 type,
                             std::unique_ptr<ServiceConnection>& out) {
    std::shared_ptr<fwsim::KernelService> kernel = network.registry().kernelService(entry);
    if (!kernel) return kIOReturnUnsupported;
    std::unique_ptr<fwsim::UserClient> client;
    {
        std::lock_guard lock(network.mutex());
        if (const IOReturn status = kernel->newUserClient(type, client); status != kIOReturnSuccess) return status;
    }
    out = std::make_unique<LocalServiceConnection>(network.serial(), std::move(kernel), std::move(client));
    return kIOReturnSuccess;
}

}  // namespace iokitsim

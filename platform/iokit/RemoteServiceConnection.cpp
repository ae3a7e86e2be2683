// A user client of a kernel service of the simulator daemon's network, through the process's link. A call carries
// every buffer the caller mapped, since its record may name any of them, and brings them back as the service left
// them; the service's reports come over the link as events, each to the port given with its reference.
#include <algorithm>
#include <map>
#include <mutex>

#include "RemoteLink.h"
#include "ServiceConnection.h"

namespace iokitsim {

namespace {

using fwsim::daemon::SimClient;

// The ports of a connection by their reference. The link's listener reaches them on the link's thread; it takes
// this lock only, never the caller's connection lock, which is held while the listener is removed.
struct Ports {
    std::mutex mutex;
    std::map<UInt32, std::shared_ptr<ReportPort>> byReference;
};

class RemoteServiceConnection : public ServiceConnection {
public:
    RemoteServiceConnection(RemoteLink& link, UInt32 connection) : m_link(link), m_connection(connection) {}
    ~RemoteServiceConnection() override { close(); }
    RemoteServiceConnection(const RemoteServiceConnection&) = delete;
    RemoteServiceConnection& operator=(const RemoteServiceConnection&) = delete;

    IOReturn call(fwsim::KernelCall& call, MappedBuffers& memory) override {
        if (m_closed) return kIOReturnNoDevice;
        if (call.structIn.size() > fwsim::wire::kMaxRecordBytes) return kIOReturnBadArgument;
        fwsim::wire::ServiceCallRequest request;
        request.connection = m_connection;
        request.selector = call.selector;
        request.kind = static_cast<UInt8>(call.kind);
        request.scalarsIn = call.scalarsIn;
        request.structIn = call.structIn;
        request.scalarsOutCount = call.scalarsOutCount;
        // The daemon answers no larger record; asking for less keeps the call within the protocol's bounds.
        request.structOutCapacity = std::min<UInt32>(call.structOutCapacity, fwsim::wire::kMaxRecordBytes);
        std::size_t bytes = 0;
        for (const auto& [address, buffer] : memory.byAddress) {
            bytes += buffer.size;
            if (request.memory.size() == fwsim::wire::kMaxMemoryRegions || buffer.size > fwsim::wire::kMaxRecordBytes ||
                bytes > fwsim::wire::kMaxMemoryBytes)
                return kIOReturnNoResources;
            request.memory.push_back({address, std::vector<UInt8>(buffer.bytes, buffer.bytes + buffer.size)});
        }
        fwsim::wire::ServiceCallReply reply;
        const IOReturn status = m_link.call([&](SimClient& client) { reply = client.call(request); });
        if (status != kIOReturnSuccess) return status;
        // Bytes the service changed land in the buffers, even when the call failed, as the kernel's writes do.
        for (const fwsim::wire::MemoryRegion& region : reply.memory) {
            for (const fwsim::wire::MemoryRegion& sent : request.memory) {
                if (sent.address == region.address && sent.bytes.size() == region.bytes.size() &&
                    sent.bytes != region.bytes)
                    memory.write(region.address, region.bytes.data(), static_cast<UInt32>(region.bytes.size()));
            }
        }
        call.status = reply.status;
        call.scalarsOut = std::move(reply.scalarsOut);
        call.structOut = std::move(reply.structOut);
        return kIOReturnSuccess;
    }

    IOReturn setNotificationPort(UInt32 type, UInt32 reference, std::shared_ptr<ReportPort> port) override {
        if (m_closed) return kIOReturnNoDevice;
        {
            std::lock_guard lock(m_ports->mutex);
            m_ports->byReference[reference] = std::move(port);
        }
        if (m_reportListener == 0) {
            m_reportListener = m_link.addReportListener(
                m_connection, [ports = m_ports](const fwsim::wire::AsyncReportEvent& event) {
                    std::shared_ptr<ReportPort> target;
                    {
                        std::lock_guard lock(ports->mutex);
                        const auto found = ports->byReference.find(event.reference);
                        if (found == ports->byReference.end()) return;
                        target = found->second;
                    }
                    std::vector<WrittenBytes> written;
                    for (const fwsim::wire::MemoryRegion& region : event.memory)
                        written.push_back({region.address, region.bytes});
                    target->deliver(event.callback, event.refcon, event.result, event.args, std::move(written));
                });
        }
        IOReturn portStatus = kIOReturnSuccess;
        const IOReturn status = m_link.call(
            [&](SimClient& client) { portStatus = client.setNotificationPort(m_connection, type, reference); });
        return status != kIOReturnSuccess ? status : portStatus;
    }

    void close() override {
        if (m_closed) return;
        m_closed = true;
        if (m_reportListener != 0) m_link.removeListener(m_reportListener);
        m_link.call([&](SimClient& client) { client.closeService(m_connection); });
    }

private:
    RemoteLink& m_link;
    UInt32 m_connection;  // the daemon's number for it
    bool m_closed = false;
    std::size_t m_reportListener = 0;
    std::shared_ptr<Ports> m_ports = std::make_shared<Ports>();
};

}  // namespace

IOReturn openRemoteConnection(RemoteLink& link, fwsim::EntryId entry, UInt32 type,
                              std::unique_ptr<ServiceConnection>& out) {
    fwsim::wire::ServiceOpenedReply opened;
    // The daemon's refusal says what happened, as in a network of this process: an entry that is gone (no device),
    // one without a kernel service (unsupported); a link that is down is no device either.
    const IOReturn status = link.call([&](SimClient& client) { opened = client.openServiceOfEntry(entry, type); });
    if (status != kIOReturnSuccess) return status;
    if (opened.status != kIOReturnSuccess) return opened.status;
    out = std::make_unique<RemoteServiceConnection>(link, opened.connection);
    return kIOReturnSuccess;
}

}  // namespace iokitsim

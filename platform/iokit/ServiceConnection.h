// Internal to the IOKit stand-in: the far end of a user-client connection, a kernel service of this process's
// network (LocalServiceConnection.cpp) or of the simulator daemon's (RemoteServiceConnection.cpp). IOServiceOpen
// gets one from the backend (Backend.h); the connection's calls go through it and never ask where the service is.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "IOKitTypes.h"
#include "fwsim/kernel/KernelService.h"
#include "fwsim/registry/Registry.h"

namespace fwsim {
class Network;
}

namespace iokitsim {

class RemoteLink;

// The caller's memory that a connection's records reach: buffers mapped at 32-bit user addresses.
struct MappedBuffers : fwsim::UserMemory {
    struct Buffer {
        UInt8* bytes;
        UInt32 size;
    };
    std::map<UInt32, Buffer> byAddress;

    // The buffer that holds [address, address + size), with the offset in it; null when none holds it whole.
    const Buffer* holding(UInt32 address, UInt32 size, UInt32& offset) const;
    bool read(UInt32 address, UInt32 size, std::vector<UInt8>& out) const override;
    bool write(UInt32 address, const UInt8* data, UInt32 size) override;
};

// Bytes of the caller's memory that a service wrote, at their user address.
struct WrittenBytes {
    UInt32 address = 0;
    std::vector<UInt8> bytes;
};

// Where a user client's reports go: a notification port, whose run loop runs the callbacks.
class ReportPort : public fwsim::AsyncReporter {
public:
    // A report, with the caller's memory the service wrote meanwhile, which lands before the callback runs.
    virtual void deliver(UInt32 callback, UInt32 refcon, IOReturn result, const std::vector<UInt32>& args,
                         std::vector<WrittenBytes> memory) = 0;
    void report(UInt32 callback, UInt32 refcon, IOReturn result, const std::vector<UInt32>& args) override {
        deliver(callback, refcon, result, args, {});
    }
};

class ServiceConnection {
public:
    virtual ~ServiceConnection() = default;
    // Runs a call of the user client with the caller's mapped memory; the service's status and results land in
    // `call`. A status other than success means the call did not reach the service (kIOReturnNoDevice: it is gone).
    virtual IOReturn call(fwsim::KernelCall& call, MappedBuffers& memory) = 0;
    // Gives the user client a notification port: its reports with that reference go to `port`.
    virtual IOReturn setNotificationPort(UInt32 type, UInt32 reference, std::shared_ptr<ReportPort> port) = 0;
    // Closes the user client; nothing reaches the service afterwards.
    virtual void close() = 0;
};

// Opens a user client of the entry's kernel service in this process's network, or in the daemon's through the
// link: kIOReturnUnsupported when the entry has no kernel service, else the service's own status.
IOReturn openLocalConnection(fwsim::Network& network, fwsim::EntryId entry, UInt32 type,
                             std::unique_ptr<ServiceConnection>& out);
IOReturn openRemoteConnection(RemoteLink& link, fwsim::EntryId entry, UInt32 type,
                              std::unique_ptr<ServiceConnection>& out);

}  // namespace iokitsim

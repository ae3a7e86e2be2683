// Kernel services behind IOServiceOpen: a service object in the registry opens user clients, and every user-client
// method call arrives as one KernelCall (selector, scalars, record bytes). The IOKit stand-in's dispatcher hands
// calls to dispatch() and records each answered call in the service's log, so tests can assert exactly what the
// kernel was asked. Tests can make a selector fail a number of times.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "MacErrors.h"

namespace fwsim {

// The user-client call shapes.
enum class CallKind : UInt8 { ScalarIScalarO, ScalarIStructureO, StructureIStructureO, ScalarIStructureI };

struct KernelCall {
    UInt32 selector = 0;
    CallKind kind = CallKind::ScalarIScalarO;
    std::vector<UInt32> scalarsIn;
    std::vector<UInt8> structIn;
    UInt32 scalarsOutCount = 0;    // scalars the caller expects back
    UInt32 structOutCapacity = 0;  // bytes the caller's output record holds
    // The answer.
    IOReturn status = kIOReturnSuccess;
    std::vector<UInt32> scalarsOut;
    std::vector<UInt8> structOut;
};

// The caller's memory as the kernel reaches it: 32-bit user addresses (StringParam pointers, buffer scalars)
// that the IOKit stand-in maps to buffers registered on the connection.
class UserMemory {
public:
    virtual ~UserMemory() = default;
    virtual bool read(UInt32 address, UInt32 size, std::vector<UInt8>& out) const = 0;
    virtual bool write(UInt32 address, const UInt8* data, UInt32 size) = 0;
};

// Where a user client sends its asynchronous reports: the notification port the caller gave the connection
// (IOConnectSetNotificationPort). A report names the caller's callback and refcon by the 32-bit references the
// caller put in its records, with a result and the report's arguments. It only queues the report, so it may be
// called under the network's lock; the caller's callback runs when the run loop holding the port runs.
class AsyncReporter {
public:
    virtual ~AsyncReporter() = default;
    virtual void report(UInt32 callback, UInt32 refcon, IOReturn result, const std::vector<UInt32>& args) = 0;
};

// One open connection to a kernel service.
class UserClient {
public:
    virtual ~UserClient() = default;
    virtual IOReturn externalMethod(KernelCall& call, UserMemory& memory) = 0;
    // The connection's notification port of the given type; a client without asynchronous reports refuses it.
    virtual IOReturn setNotificationPort(UInt32 type, std::shared_ptr<AsyncReporter> reporter) {
        (void)type;
        (void)reporter;
        return kIOReturnUnsupported;
    }
    // The same with the reference the caller registered the port with; a client that keeps several ports tells
    // them apart by it. By default the reference is not used.
    virtual IOReturn setReferencedNotificationPort(UInt32 type, UInt32 reference,
                                                   std::shared_ptr<AsyncReporter> reporter) {
        (void)reference;
        return setNotificationPort(type, std::move(reporter));
    }
    // The connection is being closed (IOServiceClose).
    virtual void clientClose() {}
};

class KernelService {
public:
    virtual ~KernelService() = default;
    virtual std::string className() const = 0;
    // IOServiceOpen with the given type.
    virtual IOReturn newUserClient(UInt32 type, std::unique_ptr<UserClient>& client) = 0;

    // Runs the call on the client, unless a failure was scripted for its selector.
    IOReturn dispatch(UserClient& client, KernelCall& call, UserMemory& memory);
    void record(const KernelCall& call) { m_log.push_back(call); }
    const std::vector<KernelCall>& callLog() const { return m_log; }
    void clearCallLog() { m_log.clear(); }
    // The next `times` calls of the selector answer `status` without reaching the service (0 = every call).
    void failSelector(UInt32 selector, IOReturn status, UInt32 times = 1);
    void clearFailures() { m_failures.clear(); }

private:
    struct Failure {
        IOReturn status;
        UInt32 left;  // 0 = every call
    };
    std::vector<KernelCall> m_log;
    std::map<UInt32, Failure> m_failures;
};

}  // namespace fwsim

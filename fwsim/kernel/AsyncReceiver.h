// The kernel's asynchronous receiver service "VelmorKSVAsync" of one controller: user clients create receivers,
// each a range of the computer's address space with a ring of buffer entries (at most 1,024 bytes of data each).
// An active receiver takes every write that lies wholly inside its range into its next free entry and reports
// (callback, refcon, 0, entry index) on the connection's notification port; fetching the entry frees it. While
// every entry is full a write is answered busy (the writer retries, as it would on a real link); an inactive
// receiver answers address error. Each connection opens the service (selector 0) before anything else and holds
// its own receivers; closing the connection disposes them.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "fwsim/kernel/KernelService.h"

namespace fwsim {

class Bus;
class ComputerModel;
class AsyncReceiverClient;

class AsyncReceiverService : public KernelService {
public:
    static constexpr const char* kClassName = "VelmorKSVAsync";
    // Buffer entries of one receiver: enough for a burst of packets between two report deliveries.
    static constexpr UInt32 kMaxBuffers = 64;

    AsyncReceiverService(Bus& bus, ComputerModel& computer);

    std::string className() const override { return kClassName; }
    IOReturn newUserClient(UInt32 type, std::unique_ptr<UserClient>& client) override;

    // What the receivers look like now, for tests.
    struct ReceiverView {
        UInt64 offset;  // 48-bit offset in the computer's address space
        UInt32 size;
        UInt32 buffers;
        bool active;
        UInt32 filled;  // entries waiting to be fetched
    };
    std::vector<ReceiverView> receivers() const;
    // A faulty kernel's report, for tests: the next free entry of the index-th receiver (in receivers() order)
    // claims a write of `length` bytes at `offset`, whatever the receiver's size, and is reported. False when
    // there is no such receiver or it has no free entry.
    bool reportForgedEntry(std::size_t receiver, UInt32 offset, SInt32 length);

    struct Receiver;

private:
    friend class AsyncReceiverClient;
    UInt32 newHandle() { return m_nextHandle++; }

    Bus& m_bus;
    ComputerModel& m_computer;
    std::map<UInt32, std::shared_ptr<Receiver>> m_receivers;  // by handle, over all connections
    UInt32 m_nextHandle = 0x2001;
};

}  // namespace fwsim

// The kernel receiver interface against the simulated "VelmorKSVAsync": a receiver takes a device's write and
// the report comes through the connection's notification port when the run loop runs.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "CFString.h"
#include "IOKitLib.h"
#include "MacErrors.h"
#include "VelmorFWAsyncLib.h"
#include "fwsim/kernel/AsyncReceiver.h"
#include "fwsim/testing/SimNetwork.h"

using namespace tarnasync;
using fwsim::SimNetwork;
using fwsim::TestNode;

namespace {

// The first descendant of the first controller whose class is the receiver service.
io_service_t findReceiverService() {
    // The matching call consumes the dictionary from IOServiceMatching, so the controller is what
    // has to be released here.
    io_service_t controller = IOServiceGetMatchingService(kIOMasterPortDefault, IOServiceMatching("IOFireWireController"));
    io_iterator_t all = IO_OBJECT_NULL;
    IORegistryEntryCreateIterator(controller, kIOServicePlane, kIORegistryIterateRecursively, &all);
    IOObjectRelease(controller);
    io_service_t found = IO_OBJECT_NULL;
    for (io_service_t s = IOIteratorNext(all); s != IO_OBJECT_NULL && found == IO_OBJECT_NULL; s = IOIteratorNext(all)) {
        // The property comes back as an owned reference, or null for an object without it, hence
        // the null checks before both the comparison and the release.
        auto name = static_cast<CFStringRef>(IORegistryEntryCreateCFProperty(s, CFSTR("IOClass"), nullptr, 0));
        char text[64] = {};
        // A name that does not fit in the 64 bytes makes CFStringGetCString return false and
        // counts as no match.
        if (name != nullptr && CFStringGetCString(name, text, sizeof text, kCFStringEncodingUTF8) &&
            std::strcmp(text, "VelmorKSVAsync") == 0) {
            // The iterator's reference is kept and passes to the caller, who has to release it.
            found = s;
        } else {
            IOObjectRelease(s);
        }
        if (name != nullptr) CFRelease(name);
    }
    IOObjectRelease(all);
    return found;
}

// The arguments of one receiver callback; index is what GetReceivedData needs to find the entry.
struct Report {
    SInt32 result;
    UInt32 index;
};

// The refcon is the address of m_reports, as given to CreateReceiver, so the cast has to match
// that member's type.
void recordReport(void* refcon, SInt32 result, UInt32 index) {
    static_cast<std::vector<Report>*>(refcon)->push_back(Report{result, index});
}

// A connection with its notification port on this thread's run loop.
class ReceiverConnection : public ::testing::Test {
protected:
    void SetUp() override {
        io_service_t service = findReceiverService();
        ASSERT_NE(service, IO_OBJECT_NULL);
        ASSERT_EQ(IOServiceOpen(service, mach_task_self(), 0, &m_connection), KERN_SUCCESS);
        // The open connection does not need the service reference any longer.
        IOObjectRelease(service);
        m_port = IONotificationPortCreate(kIOMasterPortDefault);
        // The port's source has to be on this thread's run loop, because that is the loop the
        // tests run to receive reports.
        CFRunLoopAddSource(CFRunLoopGetCurrent(), IONotificationPortGetRunLoopSource(m_port), kCFRunLoopDefaultMode);
        ASSERT_EQ(IOConnectSetNotificationPort(m_connection, 0, IONotificationPortGetMachPort(m_port), 0),
                  KERN_SUCCESS);
        ASSERT_EQ(VelmorFWAsyncLib::Open(m_connection), KERN_SUCCESS);
    }
    void TearDown() override {
        // The source belongs to the port, so it leaves the run loop before the port is destroyed.
        CFRunLoopRemoveSource(CFRunLoopGetCurrent(), IONotificationPortGetRunLoopSource(m_port), kCFRunLoopDefaultMode);
        IONotificationPortDestroy(m_port);
        IOServiceClose(m_connection);
    }
    // Joins the high and low parts into the 48-bit offset. The high part is widened first, since
    // shifting a narrower type by 32 would be undefined. The node ID stays out because requests
    // take it separately.
    UInt64 addressOf(const FWAddressStruct& a) {
        return (UInt64{a.addressHi} << 32) | a.addressLo;
    }

    // Built with the fixture object, so the simulated registry exists before SetUp searches it.
    SimNetwork m_net = SimNetwork::withComputerAnd(TestNode{});
    io_connect_t m_connection = IO_OBJECT_NULL;
    IONotificationPortRef m_port = nullptr;
    std::vector<Report> m_reports;
};

}  // namespace

TEST_F(ReceiverConnection, AWriteIntoAnActiveReceiverIsReportedAndFetchedAsItsEntry) {
    FWAddressStruct address{};
    vfwAsyncReceiver* receiver = nullptr;
    // The receiver covers 512 bytes of address space and has 20 entries to hold incoming writes.
    ASSERT_EQ(VelmorFWAsyncLib::CreateReceiver(m_connection, 512, 20, recordReport, &m_reports, &address, &receiver),
              KERN_SUCCESS);
    EXPECT_EQ(address.nodeID, fwsim::nodeIdOf(0));
    ASSERT_EQ(VelmorFWAsyncLib::ActivateReceiver(m_connection, receiver), KERN_SUCCESS);

    std::vector<UInt8> bytes(20);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<UInt8>(0xA0 + i);
    // Node 1 writes 20 bytes starting 16 bytes into the receiver, so a lost offset would show up
    // in the checks below.
    const fwsim::Response written = m_net.bus().execute(
        fwsim::Request::writeBlock(address.nodeID, addressOf(address) + 16, bytes).from(fwsim::nodeIdOf(1)));
    EXPECT_EQ(written.status, kIOReturnSuccess);

    EXPECT_TRUE(m_reports.empty());  // reports wait for the run loop
    // A timeout of zero handles what is already pending and returns without waiting.
    CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, false);
    ASSERT_EQ(m_reports.size(), 1u);
    EXPECT_EQ(m_reports[0].result, 0);

    VFWAsyncBufferEntry entry{};
    ASSERT_EQ(VelmorFWAsyncLib::GetReceivedData(m_connection, receiver, m_reports[0].index, &entry), KERN_SUCCESS);
    EXPECT_EQ(entry.sourceNodeID, fwsim::nodeIdOf(1));
    EXPECT_EQ(entry.offset, 16u);
    EXPECT_EQ(entry.length, 20);
    // The entry's data is laid out by offset in the receiver, so bytes written at offset 16 lie
    // from data + 16 up to data + 36 rather than at the start.
    EXPECT_EQ(std::vector<UInt8>(entry.data + 16, entry.data + 36), bytes);
    // Fetching frees the entry.
    EXPECT_EQ(VelmorFWAsyncLib::GetReceivedData(m_connection, receiver, m_reports[0].index, &entry),
              kIOReturnNotReady);
}

TEST_F(ReceiverConnection, AnInactiveReceiverRefusesWritesAndAFullOneAnswersBusy) {
    FWAddressStruct address{};
    vfwAsyncReceiver* receiver = nullptr;
    ASSERT_EQ(VelmorFWAsyncLib::CreateReceiver(m_connection, 64, 2, recordReport, &m_reports, &address, &receiver),
              KERN_SUCCESS);
    // Captures by reference, so the same quadlet write can be repeated as the receiver's state
    // changes.
    const auto write = [&] {
        return m_net.bus()
            .execute(fwsim::Request::writeQuadlet(address.nodeID, addressOf(address), 7).from(fwsim::nodeIdOf(1)))
            .status;
    };
    EXPECT_EQ(write(), kIOFireWireAddressError);
    ASSERT_EQ(VelmorFWAsyncLib::ActivateReceiver(m_connection, receiver), KERN_SUCCESS);
    EXPECT_EQ(write(), kIOReturnSuccess);
    EXPECT_EQ(write(), kIOReturnSuccess);
    // Both entries are filled and neither has been fetched, so the third write has nowhere to go.
    // Busy tells the sender that the address exists, unlike the address error of an inactive
    // receiver.
    EXPECT_EQ(write(), kFWBusyErr);
    // Resetting frees the two entries without fetching them and leaves the receiver active: the
    // next write succeeds with no new activation.
    ASSERT_EQ(VelmorFWAsyncLib::ResetReceiver(m_connection, receiver), KERN_SUCCESS);
    EXPECT_EQ(write(), kIOReturnSuccess);
    ASSERT_EQ(VelmorFWAsyncLib::DeactivateReceiver(m_connection, receiver), KERN_SUCCESS);
    EXPECT_EQ(write(), kIOFireWireAddressError);
}

TEST_F(ReceiverConnection, ReceiversLargerThanAnEntryOrOfAnotherConnectionAreRefused) {
    FWAddressStruct address{};
    vfwAsyncReceiver* receiver = nullptr;
    // One byte above the limit: 1024 is accepted further down.
    EXPECT_EQ(VelmorFWAsyncLib::CreateReceiver(m_connection, 1025, 20, recordReport, &m_reports, &address, &receiver),
              kIOReturnBadArgument);
    // A refused creation leaves the caller's pointer as it was.
    EXPECT_EQ(receiver, nullptr);
    ASSERT_EQ(VelmorFWAsyncLib::CreateReceiver(m_connection, 1024, 20, recordReport, &m_reports, &address, &receiver),
              KERN_SUCCESS);
    // Counting one receiver also shows that the refused attempt left nothing behind in the
    // controller.
    EXPECT_EQ(m_net.controller().asyncReceiver().receivers().size(), 1u);
    EXPECT_EQ(VelmorFWAsyncLib::DisposeReceiver(m_connection, nullptr), kIOReturnBadArgument);
    EXPECT_EQ(VelmorFWAsyncLib::DisposeReceiverAll(m_connection), KERN_SUCCESS);
    EXPECT_TRUE(m_net.controller().asyncReceiver().receivers().empty());
    EXPECT_EQ(VelmorFWAsyncLib::Close(m_connection), KERN_SUCCESS);
    // The receiver has been disposed of and the connection closed; the answer names the closed
    // connection.
    EXPECT_EQ(VelmorFWAsyncLib::ActivateReceiver(m_connection, receiver), kIOReturnNotOpen);
}

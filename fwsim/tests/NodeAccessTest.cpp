// Bad requests get the status a real node answers, are logged, and never hurt the process.
#include <gtest/gtest.h>

#include "fwsim/devices/testnode/TestNodeRegisterMap.h"
#include "fwsim/testing/SimNetwork.h"

using namespace fwsim;

namespace {

// Sends malformed or forbidden requests to a test node and checks that the response and the node's
// log carry the same error status, and that a correct request still succeeds afterwards. As a rule
// of the table, a bad address, alignment or range gives an address error, while a bad length or
// kind of access gives a type error. A second test tries block lengths around the limit that
// maxRec sets.
const UInt64 kApp = fwsim::kAddressMapBase + testnode::kSpaces[fwsim::kAppSpace].offset;
const UInt64 kEnabler = testnode::tarnRegister(testnode::kEnablerAddress);

// The text in what is printed when a case fails. The status is expected twice, in the response and
// in the log entry.
struct BadRequest {
    const char* what;
    Request request;
    IOReturn status;
};

}  // namespace

TEST(NodeAccess, BadRequestsGetAddressOrTypeErrorsAndAreLogged) {
    SimNetwork net = SimNetwork::withComputerAnd(TestNode{.maxRec = 8});  // 512-byte blocks
    const NodeId to = nodeIdOf(1);
    // Some values sit just past a limit: 516 is the first multiple of 4 above 512, and 8 bytes
    // from 0xFFC would end at 0x1004, past the 0x1000 mark.
    const BadRequest cases[] = {
        {"unmapped address", Request::readQuadlet(to, 0x0000'1234'5678), kIOFireWireAddressError},
        {"offset beyond 48 bits", Request::readQuadlet(to, 0x1'0000'0000'0000), kIOFireWireAddressError},
        {"unaligned quadlet read", Request::readQuadlet(to, kApp + 2), kIOFireWireAddressError},
        {"unaligned quadlet write", Request::writeQuadlet(to, kApp + 1, 0), kIOFireWireAddressError},
        {"unaligned 64-bit lock", Request::lock64(to, kApp + 4, 0, 1), kIOFireWireAddressError},
        {"zero-length block read", Request::readBlock(to, kApp, 0), kIOFireWireTypeError},
        {"zero-length block write", Request::writeBlock(to, kApp, {}), kIOFireWireTypeError},
        {"block above max_rec", Request::readBlock(to, kApp, 516), kIOFireWireTypeError},
        {"block running off its range", Request::readBlock(to, kApp + 0xFFC, 8), kIOFireWireAddressError},
        {"write to the ROM", Request::writeQuadlet(to, kConfigRomOffset, 0), kIOFireWireTypeError},
        {"write to a claim register", Request::writeBlock(to, kEnabler, std::vector<UInt8>(8, 0)),
         kIOFireWireTypeError},
        {"32-bit lock on a claim register", Request::lock32(to, kEnabler, 0xFFFF0000, 0), kIOFireWireTypeError},
        {"write to the address map", Request::writeQuadlet(to, fwsim::kAddressMapBase, 0), kIOFireWireTypeError},
    };
    for (const BadRequest& c : cases) {
        // Cleared for each case, so that exactly one entry must belong to the request just sent.
        net.node(1).clearLog();
        const Response r = net.fromComputer(c.request);
        EXPECT_EQ(r.status, c.status) << c.what;
        ASSERT_EQ(net.node(1).log().size(), 1u) << c.what;
        EXPECT_EQ(net.node(1).log()[0].status, c.status) << c.what;
    }
    // The node still answers good requests.
    EXPECT_EQ(net.fromComputer(Request::readBlock(to, kApp, 512)).status, kIOReturnSuccess);
}

TEST(NodeAccess, BlockReadsObeyMaxRec) {
    // The limit is 2^(maxRec+1) bytes, so 2 allows 8. For 0 the formula gives 2, yet a block of
    // one quadlet is still accepted.
    SimNetwork net = SimNetwork::withComputerAnd(TestNode{.maxRec = 2}, TestNode{.maxRec = 0});
    EXPECT_EQ(net.fromComputer(Request::readBlock(nodeIdOf(1), kApp, 8)).status, kIOReturnSuccess);
    EXPECT_EQ(net.fromComputer(Request::readBlock(nodeIdOf(1), kApp, 12)).status, kIOFireWireTypeError);
    EXPECT_EQ(net.fromComputer(Request::readBlock(nodeIdOf(2), kApp, 4)).status, kIOReturnSuccess);
    EXPECT_EQ(net.fromComputer(Request::readBlock(nodeIdOf(2), kApp, 8)).status, kIOFireWireTypeError);
}

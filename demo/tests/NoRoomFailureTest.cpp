// The demo's failure text of a restore in which a device finds no room on the bus for its streams names the device
// the service blames, as the report names devices; without one it is the enabler's text alone.
#include <string>

#include <gtest/gtest.h>

#include "FailureOf.h"
#include "FailureText.h"
#include "MacErrors.h"
#include "ServiceNetworkFixture.h"

namespace tarn_test {
namespace {

class NoRoomFailure : public ServiceNetworkFixture {};

TEST_F(NoRoomFailure, NamesTheDeviceTheServiceBlamesByNameAndGuid) {
    start(fwsim::SimNetwork::withComputerAnd(fwsim::TestNode{.guid = kGuidA}, fwsim::TestNode{.guid = kGuidB}));
    connectStudio();
    service().saveLastConfiguration();
    service().disconnectAll();
    script(kGuidB).fail("Start", kIOReturnNoBandwidth);

    const ETarnCode code = failureOf([&] { service().loadLastConfiguration(); });

    ASSERT_EQ(code, 1005);
    EXPECT_EQ(demo::describeFailure(code, service().getOffendingDevice()),
              "code 1005 (Insufficient isochronous channels or bus bandwidth. The bus has no room left for the "
              "streams of Tarn Test Node (4c7e150000000002).)");
    EXPECT_EQ(demo::describeFailure(code, nullptr), "code 1005 (Insufficient isochronous channels or bus bandwidth.)");
}

}  // namespace
}  // namespace tarn_test

// The demo's failure text of a restore in which a device (the computer included) finds no room on the bus for its
// streams, or cannot run at the saved rate, names the device the service blames, as the report names devices;
// without one it is the enabler's text alone.
#include <cstdio>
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

// The computer's own streams, which start last, find no room: the computer is named, as the report names it.
TEST_F(NoRoomFailure, TheComputerWhoseStreamsFindNoRoomIsNamed) {
    start(fwsim::SimNetwork::withComputerAnd(fwsim::TestNode{.guid = kGuidA}, fwsim::TestNode{.guid = kGuidB}));
    connectStudio();
    service().saveLastConfiguration();
    service().disconnectAll();
    // Another bus client takes every unit; the test devices need none, the computer's output stream some.
    net().irm().takeBandwidth(net().irm().bandwidthAvailable());

    const ETarnCode code = failureOf([&] { service().loadLastConfiguration(); });

    ASSERT_EQ(code, 1005);
    char guid[17];
    std::snprintf(guid, sizeof guid, "%016llx", static_cast<unsigned long long>(fwsim::Computer{}.guid));
    EXPECT_EQ(demo::describeFailure(code, service().getOffendingDevice()),
              "code 1005 (Insufficient isochronous channels or bus bandwidth. The bus has no room left for the "
              "streams of Computer (" + std::string(guid) + ").)");
}

// A device on the bus that cannot run at the saved rate (one it does not list) is named, not called missing.
TEST_F(NoRoomFailure, ADeviceThatCannotRunAtTheSavedRateIsNamedByNameAndGuid) {
    start(fwsim::SimNetwork::withComputerAnd(fwsim::TestNode{.guid = kGuidA}, fwsim::TestNode{.guid = kGuidB}));
    busManager().setSampleRate(96000);
    connectStudio();
    service().saveLastConfiguration();
    service().disconnectAll();
    for (bool input : {true, false}) script(kGuidB).stream(input, 0).sfcList = {44100, 48000};
    script(kGuidB).fail("SetSFC", ioErr);

    const ETarnCode code = failureOf([&] { service().loadLastConfiguration(); });

    ASSERT_EQ(code, 1018);
    EXPECT_EQ(demo::describeFailure(code, service().getOffendingDevice()),
              "code 1018 (Unsupported sample rate. Tarn Test Node (4c7e150000000002) does not run at the "
              "configuration's sample rate.)");
    EXPECT_EQ(demo::describeFailure(code, nullptr), "code 1018 (Unsupported sample rate.)");
}

}  // namespace
}  // namespace tarn_test

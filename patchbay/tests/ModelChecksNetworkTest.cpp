// The live-network checks of the model, through the wrapper library on a simulated studio: devices that send at
// S200, and a device the computer reaches slower than it could.
#include <gtest/gtest.h>

#include "ModelBuilder.h"
#include "WrapNetworkFixture.h"

namespace patchbay_test {
namespace {

using tarn_test::kGuidA;
using tarn_test::kGuidB;

class PatchbaySlowDevices : public tarn_test::WrapNetworkFixture {
protected:
    void SetUp() override {
        // B's link runs at S200: the computer cannot reach it faster, whatever B itself could do.
        start(fwsim::SimNetwork::withComputerAnd(fwsim::TestNode{.guid = kGuidA},
                                                 fwsim::TestNode{.guid = kGuidB, .speed = fwsim::Speed::S200}));
    }
};

TEST_F(PatchbaySlowDevices, ADeviceSendingAtS200IsFound) {
    EXPECT_FALSE(CTarnAppMgr::S200WarningChecker());
    script(kGuidB).stream(false, 0).speed = 200;
    EXPECT_TRUE(CTarnAppMgr::S200WarningChecker());
    script(kGuidB).stream(false, 0).speed = 100;
    EXPECT_FALSE(CTarnAppMgr::S200WarningChecker());
    // A device that cannot say is passed over.
    script(kGuidA).stream(false, 0).speed = 200;
    script(kGuidA).fail("GetOutputSpeed", -1);
    EXPECT_FALSE(CTarnAppMgr::S200WarningChecker());
}

TEST_F(PatchbaySlowDevices, ADeviceReachedSlowerThanItsOwnMaximumIsFoundByItsGuid) {
    // B runs as fast as its link, S200, as its node does.
    EXPECT_FALSE(CTarnAppMgr::S200WarningChecker(kGuidB));
    script(kGuidB).maxSpeed = 400;
    EXPECT_TRUE(CTarnAppMgr::S200WarningChecker(kGuidB));
    EXPECT_FALSE(CTarnAppMgr::S200WarningChecker(kGuidA));
    EXPECT_FALSE(CTarnAppMgr::S200WarningChecker(0x1234));
    script(kGuidB).fail("GetMaxSpeed", -1);
    EXPECT_FALSE(CTarnAppMgr::S200WarningChecker(kGuidB));
}

}  // namespace
}  // namespace patchbay_test

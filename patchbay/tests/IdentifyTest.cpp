// Identify LEDs and the computer's streaming driver, through the wrapper library on a simulated studio.
#include <gtest/gtest.h>

#include <memory>

#include "Answerer.h"
#include "ModelBuilder.h"
#include "PatchbayMessages.h"
#include "TarnResources.h"
#include "PlatformClock.h"
#include "WrapNetworkFixture.h"

namespace patchbay_test {
namespace {

using tarn_test::kGuidA;
using tarn_test::kGuidB;

constexpr std::uint64_t kTickUs = 1000000 / 60 + 1;

class PatchbayIdentify : public tarn_test::WrapNetworkFixture {
protected:
    void SetUp() override {
        start(fwsim::SimNetwork::withComputerAnd(fwsim::TestNode{.guid = kGuidA}, fwsim::TestNode{.guid = kGuidB}));
        GiveTree(manager, {{{.guid = kGuidA}, {.guid = kGuidB}}});
        script(kGuidA).clearLog();
        script(kGuidB).clearLog();
    }
    void TearDown() override { manager.ReleaseEnablerCtrl(); }

    std::vector<std::string> Seen(std::uint64_t guid) { return script(guid).log({"SetHALProperty"}); }
    static void Ticks(std::uint64_t n) { platform::Clock::advanceUs(n * kTickUs); }

    platform::VirtualTimeScope time;
    CTarnAppMgr manager;
};

const std::vector<std::string> kOn{"SetHALProperty(Identify=On)"};
const std::vector<std::string> kOnOff{"SetHALProperty(Identify=On)", "SetHALProperty(Identify=Off)"};

TEST_F(PatchbayIdentify, ALetGoLEDGoesOffAtTheFirstTimerRunFiveSecondsOn) {
    manager.Identify(manager.SearchAudioNode(kGuidA), true);
    manager.Identify(manager.SearchAudioNode(kGuidA), false);
    EXPECT_EQ(Seen(kGuidA), kOn);
    Ticks(299);
    EXPECT_EQ(manager.SetIdentifyLED(10), 1);
    EXPECT_EQ(Seen(kGuidA), kOn);
    Ticks(2);
    manager.SetIdentifyLED(10);
    EXPECT_EQ(Seen(kGuidA), kOnOff);
    manager.SetIdentifyLED(10);
    EXPECT_EQ(Seen(kGuidA), kOnOff);
    EXPECT_TRUE(Seen(kGuidB).empty());
}

TEST_F(PatchbayIdentify, AHeldLEDStaysOnUntilEverythingIsSwitchedOff) {
    manager.Identify(manager.SearchAudioNode(kGuidA), true);
    manager.Identify(manager.SearchAudioNode(kGuidB), true);
    Ticks(3000);
    manager.SetIdentifyLED(10);
    EXPECT_EQ(Seen(kGuidA), kOn);
    manager.SetIdentifyLED(0);
    EXPECT_EQ(Seen(kGuidA), kOnOff);
    EXPECT_EQ(Seen(kGuidB), kOnOff);
}

TEST_F(PatchbayIdentify, AnLEDLitByADocumentGoesOffWithItThoughTheNextDocumentCameFirst) {
    // A new document's manager is made before the old document goes; the old one still knows what it lit.
    auto old = std::make_unique<CTarnAppMgr>();
    GiveTree(*old, {{{.guid = kGuidA}, {.guid = kGuidB}}});
    old->Identify(old->SearchAudioNode(kGuidA), true);
    auto next = std::make_unique<CTarnAppMgr>();
    EXPECT_EQ(Seen(kGuidA), kOn);
    old->ReleaseEnablerCtrl();
    old.reset();
    EXPECT_EQ(Seen(kGuidA), kOnOff);
    // The new document has nothing of the old one's to switch off.
    next->SetIdentifyLED(0);
    EXPECT_EQ(Seen(kGuidA), kOnOff);
    EXPECT_TRUE(Seen(kGuidB).empty());
}

TEST_F(PatchbayIdentify, TheComputersStreamingDriverIsKnownByItsGuid) {
    UInt64 computerGuid = computer()->getGUID();
    EXPECT_TRUE(CTarnAppMgr::IsStreamDriver(0));
    EXPECT_TRUE(CTarnAppMgr::IsStreamDriver(computerGuid));
    EXPECT_FALSE(CTarnAppMgr::IsStreamDriver(kGuidA));

    // An unsupported rate on the computer's driver is its own message, and the driver stays master.
    TarnForgetResources();
    ASSERT_TRUE(RegisterPatchbayMessages());
    platform::answerer::reset();
    CTarnAudioNode* driver = manager.SearchAudioNode(kGuidA);
    driver->SetGuid(computerGuid);
    driver->GetWClkNode()->SetMaster(true);
    EXPECT_EQ(manager.SetSampleRate(false, driver, 22050), 1);
    EXPECT_EQ(driver->GetWClkNode()->IsMasterNode(), 1u);
    ASSERT_EQ(platform::answerer::asked().size(), 1u);
    EXPECT_EQ(platform::answerer::asked()[0].text, PatchbayMessageTexts()[23]);
    platform::answerer::reset();
    TarnForgetResources();
}

TEST_F(PatchbayIdentify, KeepingTheDocumentsNicknameKeepsItAndDropsTheDevicesOwn) {
    CTarnNodeList& target = *manager.GetInterfaceList(0)->GetBusList(0)->GetRootNode();
    target.SetNickname(DupXMLstr("Stage Left"));
    std::unique_ptr<CTarnNodeList> live(MakeNode({.guid = kGuidA, .nickname = "Factory"}));
    manager.CopyNodeList(live.get(), &target, false, true);
    EXPECT_STREQ(target.GetNickname(), "Stage Left");
    EXPECT_EQ(live->GetNickname(), nullptr);
    // The write reaches the device through the wrapper; the test transporter keeps no name strings, so the
    // name it answers is unchanged.
    EXPECT_EQ(device(kGuidA)->getNameString(VelmorTarn::kNameStringNickName), "Tarn Test Node");
}

}  // namespace
}  // namespace patchbay_test

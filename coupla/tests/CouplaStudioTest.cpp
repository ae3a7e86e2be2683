// The menu application run whole on a simulated studio, through the enabler's own service: it starts, takes the
// network to its starting state and quits cleanly; without a FireWire bus it shows its start-up warning.
#include <filesystem>
#include <fstream>
#include <sstream>

#include <QApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include "Answerer.h"
#include "CouplaMain.h"
#include "SimulatedStudioFixture.h"

namespace tarn_test {
namespace {

constexpr UInt64 kGuidA = 0x4C7E150000000001ull;
constexpr UInt64 kGuidB = 0x4C7E150000000002ull;

class CouplaOnStudio : public SimulatedStudioFixture {
protected:
    CouplaOnStudio() {
        platform::answerer::reset();
        std::filesystem::create_directories(home() + "/Tarn");
        std::ofstream(home() + "/Tarn/cmsave.tnc") << "<stale/>";
    }
    ~CouplaOnStudio() override { platform::answerer::reset(); }
    std::string handOffText() const {
        std::ifstream in(home() + "/Tarn/cmsave.tnc", std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
};

TEST_F(CouplaOnStudio, StartsEveryDeviceAsAWordClockSlaveAndQuitsCleanly) {
    startNetwork(fwsim::SimNetwork::withComputerAnd(fwsim::TestNode{.guid = kGuidA}, fwsim::TestNode{.guid = kGuidB}));
    // What the devices were told, read while the application runs: its end takes the devices down.
    std::vector<std::vector<std::string>> told;
    QTimer::singleShot(0, [&] {
        for (UInt64 guid : {kGuidA, kGuidB}) told.push_back(script(guid).log({"SetHALProperty"}));
        QCoreApplication::quit();
    });

    EXPECT_EQ(couplaMain(*qApp), 0);

    EXPECT_TRUE(platform::answerer::asked().empty());
    const std::vector<std::string> slave = {"SetHALProperty(WordClockMaster=Off)"};
    EXPECT_EQ(told, (std::vector<std::vector<std::string>>{slave, slave}));
    EXPECT_EQ(handOffText(), "");
}

TEST_F(CouplaOnStudio, WithoutAFireWireBusShowsTheStartUpWarning) {
    EXPECT_EQ(couplaMain(*qApp), 0);
    ASSERT_EQ(platform::answerer::asked().size(), 1u);
    EXPECT_EQ(platform::answerer::asked().front().caption, "Device Configuration Warning");
}

}  // namespace
}  // namespace tarn_test

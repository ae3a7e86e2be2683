// The menu application where a device does not answer for a moment (three transactions in a row time out) and then
// answers again: what the program says and does is what the device says, asked, not what the enabler concluded when
// it last met the silence. Devices > Disconnect all that meets the silence disconnects the rest and names the device
// that did not answer; once the device answers, a load asks it and goes ahead, and the device's owed stop reaches it.
// A studio of an RJ6 and a KSV, both joined to the computer; what the devices send, the traffic to the RJ6 and what
// the resource manager holds are read off the simulated bus.
#include <string>
#include <vector>

#include "MenusOnStudioFixture.h"
#include "ResourcesHeld.h"
#include "fwsim/bus/Faults.h"
#include "fwsim/devices/hb7/HB7Device.h"
#include "fwsim/devices/ksv/KsvDevice.h"

namespace tarn_test {
namespace {

constexpr UInt64 kRj6 = 0x4C7E1500000E0F01ull;
constexpr UInt64 kKsv = 0x4C7E15F0000E0F02ull;
// The transactions in a row the RJ6 lets time out.
constexpr UInt32 kSilentTransactions = 3;

fwsim::HB7Device rj6() {
    fwsim::HB7Device device = fwsim::HB7Device::rj6();
    device.guid = kRj6;
    return device;
}

class SilentMomentOnStudio : public MenusOnStudioFixture {
protected:
    void SetUp() override {
        startStudio(fwsim::SimNetwork::withComputerAnd(rj6(), fwsim::KsvDevice{.guid = kKsv, .nickname = "Booth"}));
        buildMainMenu();
    }

    fwsim::Node& node(UInt64 guid) {
        for (fwsim::Node* node : net().bus().nodes())
            if (node->guid() == guid) return *node;
        throw std::logic_error("no such node");
    }
    bool sends(UInt64 guid) { return !node(guid).model()->transmitting().empty(); }

    // Both devices joined, and the network saved as the configuration a later load puts back.
    std::string joinBothAndSave() {
        choose(kRj6, true);
        choose(kKsv, true);
        EXPECT_EQ(shownWarnings(), std::vector<std::string>{});
        EXPECT_TRUE(sends(kRj6));
        const std::string path = home() + "/Tarn/studio.tnc";
        EXPECT_TRUE(m_container->saveConfiguration(QString::fromStdString(path)));
        return path;
    }
    // Devices > Disconnect all while the RJ6 lets that many transactions in a row time out (none: until the test
    // ends the silence).
    void disconnectAllDuringASilence(UInt32 transactions) {
        fwsim::FaultRule silence = fwsim::FaultRule::timeout().onNode(kRj6);
        net().faults().add(transactions == 0 ? silence.always() : silence.repeat(transactions));
        connectionMenu().disconnectAllAction()->trigger();
    }
    // The load of the saved network, once the RJ6 answers again: it asks the RJ6 and goes ahead.
    void loadAsksTheDeviceAndGoesAhead(const std::string& path) {
        node(kRj6).clearLog();
        EXPECT_TRUE(m_mainMenu->doLoad(QString::fromStdString(path), false));

        EXPECT_EQ(shownWarnings(), std::vector<std::string>{});
        EXPECT_FALSE(node(kRj6).log().empty()) << "the RJ6 was not asked";
        EXPECT_TRUE(device(kRj6)->isConnected());
        EXPECT_TRUE(device(kKsv)->isConnected());
        EXPECT_TRUE(sends(kRj6));
        EXPECT_TRUE(sends(kKsv));
        EXPECT_EQ(resourcesAmiss(net(), {}), "");
    }
};

// The silence outlasts the disconnection: the rest is disconnected, and the RJ6, which may still be sending, is named
// in the words a load it refuses names it in; what it may send on stays taken until it answers.
TEST_F(SilentMomentOnStudio, DisconnectAllNamesADeviceThatStillDoesNotAnswerAndDisconnectsTheRest) {
    const std::string path = joinBothAndSave();
    disconnectAllDuringASilence(0);

    EXPECT_EQ(shownWarnings(), std::vector<std::string>{"Errors disconnecting all devices: Unabled to communicate with "
                                                        "device.\nDid not answer: RJ6 (GUID 4c7e1500000e0f01)."});
    EXPECT_FALSE(sends(kKsv));
    EXPECT_FALSE(device(kKsv)->isConnected());
    EXPECT_FALSE(device(kRj6)->isConnected());
    EXPECT_EQ(resourcesAmiss(net(), {}, SilentDevice::MayHoldMore), "");

    closeShownWarnings();
    net().faults().clear();
    loadAsksTheDeviceAndGoesAhead(path);
}

// A silence of three transactions, over before the disconnection ends: the RJ6, asked again, answers and takes the
// stop it was owed; nothing is left sending or taken, and a later load asks it rather than refusing it unasked.
TEST_F(SilentMomentOnStudio, ASilenceOverBeforeDisconnectAllEndsLeavesNothingSendingAndALaterLoadAsksTheDevice) {
    const std::string path = joinBothAndSave();
    disconnectAllDuringASilence(kSilentTransactions);

    EXPECT_EQ(shownWarnings(), std::vector<std::string>{});
    EXPECT_FALSE(sends(kRj6));
    EXPECT_FALSE(sends(kKsv));
    EXPECT_FALSE(device(kRj6)->isConnected());
    EXPECT_FALSE(device(kKsv)->isConnected());
    EXPECT_EQ(resourcesAmiss(net(), {}), "");

    loadAsksTheDeviceAndGoesAhead(path);
}

}  // namespace
}  // namespace tarn_test

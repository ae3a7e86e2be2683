// The menu application on a live-broadcast truck (tests/broadcast-truck.json: the computer at S400, two studio KSVs
// told apart by nickname, a WV9, a QD4, a ZK16, an HB7 board no plug-in drives and an S200 test node "Talkback" at
// the end of the chain, beside another client's channels 0-2 and 600 units).
//
// A configuration with the WV9 as the only word-clock master, loaded on a fresh studio, connects the whole of it the
// first time, as it does the second: the WV9, master, lists 44.1 kHz alone while it runs at the file's 48 kHz, and
// the Preferences, refilled after the load, must not move the network off the rate the file was loaded at.
//
// Joins beside the S200 node, under the computer's clock or a device's: the computer has one clock input, so under
// a device's clock the devices joined after the first follow the clock the computer follows; what does not fit is
// refused for the bandwidth, naming whose streams found no room, and the bus holds what it held before.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QMenu>

#include "Answerer.h"
#include "CouplaProperties.h"
#include "FileText.h"
#include "ITarnBusManager.h"
#include "ITarnPlug.h"
#include "MenusOnStudioFixture.h"
#include "Preferences.h"
#include "fwsim/bus/Irm.h"
#include "fwsim/devices/hb7/HB7DeviceRegisterMap.h"
#include "fwsim/devices/ksv/KsvRegisterMap.h"

namespace tarn_test {
namespace {

constexpr UInt64 kStageBox = 0x4C7E15F000116001ull;
constexpr UInt64 kCommentary = 0x4C7E15F000116002ull;
constexpr UInt64 kWV9 = 0x4C7E1500000F1161ull;
constexpr UInt64 kQD4 = 0x4C7E1500000D1161ull;
constexpr UInt64 kZK16 = 0x4C7E15000A121161ull;
constexpr UInt64 kTalkback = 0x4C7E150000116101ull;
const std::vector<UInt64> kDevices = {kStageBox, kCommentary, kWV9, kQD4, kZK16, kTalkback};

// The indexes of the File menu's commands and of the Preferences' clock sources.
constexpr int kLoadConfiguration = 0;
constexpr int kLoadTemplate = 3;
constexpr int kInternalClock = 0;
constexpr int kExternalClock = 1;

class BroadcastTruck : public MenusOnStudioFixture {
protected:
    BroadcastTruck() {
        platform::answerer::reset();
        CouplaProperties::c_bFileOperationsEnabled = true;
    }
    ~BroadcastTruck() override {
        endApplication();
        platform::answerer::reset();
        CouplaProperties::c_bFileOperationsEnabled = false;
    }

    // A fresh studio, nothing connected, and the application started on it.
    void startTruck() {
        startStudio(fwsim::SimNetwork::fromScenarioFile(TARN_BROADCAST_TRUCK_SCENARIO));
        buildMainMenu();
    }
    VelmorTarn::ITarnDevice* computer() { return m_container->busManagers().front()->getConnectionManagerDevice(); }
    static VelmorTarn::ITarnPlug* clockInput(VelmorTarn::ITarnDevice* device) {
        return plug(device, true, VelmorTarn::kPlugTypeWordClock);
    }
    // The channel whose clock the device's clock input follows, as the device reads it from its sync register (the
    // computer from its own streams); the channel the device's first clock output sends its clock on.
    static UInt32 followedChannel(VelmorTarn::ITarnDevice* device) { return clockInput(device)->getIsochChannel(); }
    static UInt32 clockChannel(VelmorTarn::ITarnDevice* device) {
        return plug(device, false, VelmorTarn::kPlugTypeWordClock)->getIsochChannel();
    }
    // The device whose clock the device's first clock input follows; null: none.
    static VelmorTarn::ITarnDevice* clockOf(VelmorTarn::ITarnDevice* device) {
        std::vector<VelmorTarn::ITarnPlug*> sources;
        clockInput(device)->getConnections(sources);
        return sources.empty() ? nullptr : sources.front()->getParentDevice();
    }

    // The role the device reports ("IsWordClockMaster").
    std::string roleOf(UInt64 guid) {
        std::string role;
        device(guid)->getHALProperty("IsWordClockMaster", role);
        return role;
    }
    // The application ended, its connections kept as the last configuration, and started again on a fresh studio,
    // the start-up restore due at once. The application properties the application reads as it starts keep no
    // configuration: the switch is set after they were read.
    void restartRestoring() {
        CouplaProperties::c_bPersistenceEnabled = true;
        endApplication();
        closeNetwork();
        startTruck();
        CouplaProperties::c_bPersistenceEnabled = true;
        m_mainMenu->restoreTimer()->setInterval(0);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    // The network as the patchbay's Apply leaves it with the WV9 made the only master and QD4 OUT 1 -> ZK16 IN 1:
    // the WV9's clock feeds every other device and the computer. Saved as TarnCoupla saves it, in the "Tarn" folder.
    std::string savePatchbayNetwork() {
        VelmorTarn::ITarnPlug* master = plug(device(kWV9), false, VelmorTarn::kPlugTypeWordClock);
        for (UInt64 guid : kDevices) {
            if (guid != kWV9) master->connect(clockInput(device(guid)), false);
        }
        master->connect(clockInput(computer()), false);
        plug(device(kQD4), false, VelmorTarn::kPlugTypeAudio)
            ->connect(plug(device(kZK16), true, VelmorTarn::kPlugTypeAudio), false);
        const std::string path = home() + "/Tarn/truck.tnc";
        EXPECT_TRUE(m_container->saveConfiguration(QString::fromStdString(path)));
        return path;
    }

    void choose(UInt64 guid, bool connect) {
        MenusOnStudioFixture::choose(guid, connect);
    }
    void loadFile(int command, const std::string& path) {
        platform::answerer::queue(platform::Answer::file(path));
        m_mainMenu->fileMenu()->actions().at(command)->trigger();
    }
    // Help > Preferences..., and one of its lists set as a person sets it.
    QComboBox& preferences(QComboBox* Preferences::*list) {
        m_mainMenu->helpMenu()->actions().front()->trigger();
        return *(m_mainMenu->preferences()->*list);
    }
    void chooseInPreferences(QComboBox* Preferences::*list, int index) {
        QComboBox& combo = preferences(list);
        ASSERT_LT(index, combo.count());
        combo.setCurrentIndex(index);
        emit combo.activated(index);
    }

    std::vector<UInt64> connectedDevices() {
        std::vector<UInt64> connected;
        for (UInt64 guid : kDevices) {
            if (device(guid)->isConnected()) connected.push_back(guid);
        }
        return connected;
    }
    struct BusResources {
        UInt32 units;
        UInt32 channelsHi;
        UInt32 channelsLo;
        bool operator==(const BusResources&) const = default;
        friend void PrintTo(const BusResources& r, std::ostream* out) {
            *out << r.units << " units, channels " << std::hex << r.channelsHi << ' ' << r.channelsLo << std::dec;
        }
    };
    BusResources busResources() {
        return {net().irm().bandwidthAvailable(), net().irm().channelsAvailableHi(), net().irm().channelsAvailableLo()};
    }
};

// The patchbay writes a template's devices without their GUIDs.
std::string asTemplate(const std::string& configuration) {
    return std::regex_replace(configuration, std::regex(R"(GUID="[0-9a-fA-F]+")"), R"(GUID="ffffffffffffff")");
}

struct LoadCase {
    const char* name;
    int command;
    bool asTemplate;
};

class LoadOnBroadcastTruck : public BroadcastTruck, public testing::WithParamInterface<LoadCase> {
protected:
    // The configuration written on a studio of its own, then the application started on a fresh studio; the file
    // to load.
    std::string fileOnAFreshStudio() {
        startTruck();
        const std::string saved = fileText(savePatchbayNetwork());
        endApplication();
        closeNetwork();
        const std::string path = home() + "/Tarn/truck." + (GetParam().asTemplate ? "tnx" : "tnc");
        std::ofstream(path, std::ios::binary | std::ios::trunc) << (GetParam().asTemplate ? asTemplate(saved) : saved);
        startTruck();
        return path;
    }
};

TEST_P(LoadOnBroadcastTruck, TheFirstLoadConnectsTheWholeConfigurationAsTheSecondDoes) {
    const std::string path = fileOnAFreshStudio();
    ASSERT_EQ(m_container->getSampleRate(), 48000u);

    loadFile(GetParam().command, path);
    EXPECT_EQ(shownWarnings(), std::vector<std::string>{});
    EXPECT_EQ(connectedDevices(), kDevices);
    EXPECT_EQ(m_container->getSampleRate(), 48000u);
    EXPECT_EQ(preferences(&Preferences::sampleRate).currentText().toStdString(), "48000");
    EXPECT_EQ(clockOf(device(kQD4)), device(kWV9));
    EXPECT_EQ(clockOf(computer()), device(kWV9));
    const BusResources first = busResources();

    loadFile(GetParam().command, path);
    EXPECT_EQ(shownWarnings(), std::vector<std::string>{});
    EXPECT_EQ(connectedDevices(), kDevices);
    EXPECT_EQ(busResources(), first);
}

// A device of the loaded configuration disconnected and connected to the computer again follows the clock the
// computer follows, the WV9's, rather than being refused a second link into the computer's one clock input.
TEST_P(LoadOnBroadcastTruck, ADeviceConnectedAgainFollowsTheClockTheComputerFollows) {
    loadFile(GetParam().command, fileOnAFreshStudio());
    ASSERT_EQ(shownWarnings(), std::vector<std::string>{});

    choose(kTalkback, false);
    choose(kTalkback, true);
    EXPECT_EQ(shownWarnings(), std::vector<std::string>{});
    EXPECT_TRUE(device(kTalkback)->isConnected());
    EXPECT_EQ(clockOf(device(kTalkback)), device(kWV9));
    EXPECT_EQ(clockOf(computer()), device(kWV9));
}

const LoadCase kLoads[] = {
    {"Configuration", kLoadConfiguration, false},
    {"Template", kLoadTemplate, true},
};

INSTANTIATE_TEST_SUITE_P(Files, LoadOnBroadcastTruck, testing::ValuesIn(kLoads),
                         [](const testing::TestParamInfo<LoadCase>& param) { return std::string(param.param.name); });

// Two devices joined one after the other beside the S200 node, which slows every stream to S200 (8 units a quadlet;
// 135 units of overhead a stream), from 4315 free units (4915 less the other client's 600):
// - the WV9 sends 16 audio sequences (8 data blocks at 48 kHz, 16 at 96 kHz) and its HB7's MIDI sequence (8 blocks
//   at any rate): 1199 + 239 units at 48 kHz, 2223 + 239 at 96 kHz;
// - the computer sends the WV9 8 audio and 1 MIDI sequence: 687 + 239, or 1199 + 303;
// - the computer sends the Talkback its MIDI alone (its audio mask is empty; the test plug-in allocates nothing for
//   its own streams): one sequence, 239 or 303 units, or three on the computer's first stream, which carries two
//   placeholder audio sequences, 367 or 559 units.
// At 96 kHz the Talkback first takes 559 and leaves 4315 - 559 = 3756, where the WV9 and the computer's streams for
// it need 2462 + 1502: refused, for the bandwidth. The WV9 starts on 2462 of them; the computer's streams, which it
// stopped for the join and starts last, then ask 559 + 1502 of the 1294 left: the refusal names the computer.
struct JoinCase {
    const char* name;
    int clock;
    UInt32 rate;
    UInt64 first;
    UInt64 second;
    bool secondJoins;
    UInt32 unitsLeft;
};

class JoinsOnBroadcastTruck : public BroadcastTruck, public testing::WithParamInterface<JoinCase> {};

TEST_P(JoinsOnBroadcastTruck, JoinBesideTheSlowNodeOrAreRefusedForTheBandwidth) {
    const JoinCase& c = GetParam();
    startTruck();
    chooseInPreferences(&Preferences::clockSource, c.clock);
    chooseRate(c.rate);
    ASSERT_EQ(m_container->getSampleRate(), c.rate);

    choose(c.first, true);
    ASSERT_EQ(shownWarnings(), std::vector<std::string>{});
    const BusResources withTheFirst = busResources();
    choose(c.second, true);

    EXPECT_TRUE(device(c.first)->isConnected());
    EXPECT_EQ(device(c.second)->isConnected(), c.secondJoins);
    EXPECT_EQ(net().irm().bandwidthAvailable(), c.unitsLeft);
    VelmorTarn::ITarnDevice* const clock = c.clock == kInternalClock ? computer() : device(c.first);
    EXPECT_EQ(clockOf(device(c.first)), c.clock == kInternalClock ? computer() : nullptr);
    if (c.secondJoins) {
        EXPECT_EQ(shownWarnings(), std::vector<std::string>{});
        EXPECT_EQ(clockOf(device(c.second)), clock);
    } else {
        const std::string name = c.second == kWV9 ? "WV9" : "Talkback";
        EXPECT_EQ(shownWarnings(),
                  std::vector<std::string>{"Errors connecting device " + name + ": Device 'Streaming Driver (Tarn "
                                           "Driver)'\n Insufficient isochronous channels or bus bandwidth."});
        EXPECT_EQ(clockOf(device(c.second)), nullptr);
        EXPECT_EQ(busResources(), withTheFirst);
    }
}

const JoinCase kJoins[] = {
    {"InternalTalkbackThenWV9At48k", kInternalClock, 48000, kTalkback, kWV9, true, 4315 - 367 - 1438 - 926},
    {"InternalWV9ThenTalkbackAt48k", kInternalClock, 48000, kWV9, kTalkback, true, 4315 - 1438 - 926 - 239},
    {"InternalTalkbackThenWV9At96k", kInternalClock, 96000, kTalkback, kWV9, false, 4315 - 559},
    {"InternalWV9ThenTalkbackAt96k", kInternalClock, 96000, kWV9, kTalkback, true, 4315 - 2462 - 1502 - 303},
    {"ExternalTalkbackThenWV9At48k", kExternalClock, 48000, kTalkback, kWV9, true, 4315 - 367 - 1438 - 926},
    {"ExternalWV9ThenTalkbackAt48k", kExternalClock, 48000, kWV9, kTalkback, true, 4315 - 1438 - 926 - 239},
    {"ExternalTalkbackThenWV9At96k", kExternalClock, 96000, kTalkback, kWV9, false, 4315 - 559},
    {"ExternalWV9ThenTalkbackAt96k", kExternalClock, 96000, kWV9, kTalkback, true, 4315 - 2462 - 1502 - 303},
};

INSTANTIATE_TEST_SUITE_P(Orders, JoinsOnBroadcastTruck, testing::ValuesIn(kJoins),
                         [](const testing::TestParamInfo<JoinCase>& param) { return std::string(param.param.name); });

// Under a device's clock the first device joined clocks the computer and those joined after it follow that clock:
// when the first is disconnected, the next one joined clocks the computer and the others follow it, so no device
// is left without a clock, nor is one joined later.
TEST_F(BroadcastTruck, WhenTheDeviceClockingTheOthersGoesTheNextOneJoinedClocksThem) {
    startTruck();
    chooseInPreferences(&Preferences::clockSource, kExternalClock);
    choose(kStageBox, true);
    choose(kWV9, true);
    choose(kCommentary, true);
    ASSERT_EQ(clockOf(computer()), device(kStageBox));
    ASSERT_EQ(clockOf(device(kWV9)), device(kStageBox));

    choose(kStageBox, false);

    EXPECT_EQ(shownWarnings(), std::vector<std::string>{});
    EXPECT_EQ(connectedDevices(), (std::vector<UInt64>{kCommentary, kWV9}));
    EXPECT_EQ(clockOf(computer()), device(kWV9));
    EXPECT_EQ(clockOf(device(kWV9)), nullptr);
    EXPECT_EQ(clockOf(device(kCommentary)), device(kWV9));
    EXPECT_EQ(followedChannel(computer()), clockChannel(device(kWV9)));
    EXPECT_EQ(followedChannel(device(kCommentary)), clockChannel(device(kWV9)));
    std::string role;
    device(kWV9)->getHALProperty("IsWordClockMaster", role);
    EXPECT_EQ(role, "On");

    choose(kQD4, true);
    EXPECT_EQ(shownWarnings(), std::vector<std::string>{});
    EXPECT_EQ(clockOf(device(kQD4)), device(kWV9));
    EXPECT_EQ(followedChannel(device(kQD4)), clockChannel(device(kWV9)));
    EXPECT_EQ(clockOf(computer()), device(kWV9));
}

// The order the devices were joined in outlives a bus change, which makes the Devices menu's entries again: the
// device joined after the first still takes over its clock, not the one whose GUID comes first (the WV9's). The
// devices' registers say who follows whom: the Commentary runs its own clock, the WV9 follows a clock it is sent, and
// the computer's stream device follows the Commentary's.
TEST_F(BroadcastTruck, AfterABusChangeTheNextOneJoinedStillClocksTheOthers) {
    startTruck();
    chooseInPreferences(&Preferences::clockSource, kExternalClock);
    for (UInt64 guid : {kStageBox, kCommentary, kWV9}) choose(guid, true);
    ASSERT_EQ(shownWarnings(), std::vector<std::string>{});
    net().resetBus();
    pump();
    ASSERT_EQ(clockOf(computer()), device(kStageBox));

    choose(kStageBox, false);

    EXPECT_EQ(shownWarnings(), std::vector<std::string>{});
    constexpr UInt8 kCommentaryNode = 2, kWV9Node = 3;
    constexpr UInt32 kLocalClock = 0;
    const UInt32 syncSelection =
        fwsim::ksv::kSpaces[fwsim::ksv::kCoreSpace].offset + fwsim::ksv::syncGroupRegister(fwsim::ksv::kSyncGroupCurrentSel);
    EXPECT_EQ(net().ksv(kCommentaryNode).quadlet(syncSelection), kLocalClock);
    EXPECT_NE(net().hb7(kWV9Node).outputPort() & fwsim::hb7dev::kOutputPortSlave, 0);
    EXPECT_EQ(net().streamDevice().sytSynchChannel(), clockChannel(device(kCommentary)));
    EXPECT_EQ(clockOf(device(kWV9)), device(kCommentary));
}

// A device that cannot take over the clock (the Talkback here reports another rate than it runs at) leaves the
// computer and itself without one: the person is told of each, and why.
TEST_F(BroadcastTruck, DevicesLeftWithoutAClockWhenTheOneTheyFollowedGoesAreNamedWithWhy) {
    startTruck();
    chooseInPreferences(&Preferences::clockSource, kExternalClock);
    choose(kStageBox, true);
    choose(kTalkback, true);
    script(kTalkback).halProperties["ActualSFC"] = "32000";

    choose(kStageBox, false);

    const std::string since = " follows no word clock since 'KSV Device (Stage Box)' was disconnected.\n";
    const std::string why = VelmorTarn::ETarnDeviceSampleRateMismatch(device(kTalkback)).getDescription();
    std::vector<std::string> shown = shownWarnings();
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, (std::vector<std::string>{"Clock Warning: Device 'Streaming Driver (Tarn Driver)'" + since + why,
                                               "Clock Warning: Device 'Talkback'" + since + why}));
    EXPECT_EQ(connectedDevices(), std::vector<UInt64>{kTalkback});
    EXPECT_EQ(clockOf(computer()), nullptr);
    EXPECT_EQ(clockOf(device(kTalkback)), nullptr);
    // The link refused leaves the Talkback as it was, no master.
    EXPECT_EQ(roleOf(kTalkback), "Off");
}

// A device that clocked the computer alone (the others follow another device's clock, or one of their own, as a
// configuration loaded leaves them): when it is disconnected, the computer follows the first device connected that
// follows no clock, and the others keep theirs.
TEST_F(BroadcastTruck, WhenTheDeviceClockingTheComputerAloneGoesTheComputerFollowsTheNextOnItsOwnClock) {
    startTruck();
    plug(device(kStageBox), false, VelmorTarn::kPlugTypeWordClock)->connect(clockInput(computer()), false);
    plug(device(kWV9), false, VelmorTarn::kPlugTypeWordClock)->connect(clockInput(device(kCommentary)), false);
    const std::string path = home() + "/Tarn/alone.tnc";
    ASSERT_TRUE(m_container->saveConfiguration(QString::fromStdString(path)));
    endApplication();
    closeNetwork();
    startTruck();
    loadFile(kLoadConfiguration, path);
    ASSERT_EQ(shownWarnings(), std::vector<std::string>{});
    ASSERT_EQ(clockOf(computer()), device(kStageBox));

    choose(kStageBox, false);

    EXPECT_EQ(shownWarnings(), std::vector<std::string>{});
    VelmorTarn::ITarnDevice* const clock = clockOf(computer());
    ASSERT_NE(clock, nullptr);
    EXPECT_TRUE(clock->isConnected());
    EXPECT_NE(clock, device(kCommentary));
    EXPECT_EQ(followedChannel(computer()), clockChannel(clock));
    EXPECT_EQ(clockOf(device(kCommentary)), device(kWV9));
}

// The start-up restore of a network a device clocked: disconnecting that device hands its clock on as under any
// device's clock (one of those left clocks the computer, the other follows it), though the Preferences were never
// opened.
TEST_F(BroadcastTruck, AfterTheStartUpRestoreTheClockOfADeviceDisconnectedGoesToTheNextDevice) {
    startTruck();
    chooseInPreferences(&Preferences::clockSource, kExternalClock);
    choose(kStageBox, true);
    choose(kWV9, true);
    choose(kCommentary, true);
    restartRestoring();
    CouplaProperties::c_bPersistenceEnabled = false;
    ASSERT_EQ(shownWarnings(), std::vector<std::string>{});
    ASSERT_EQ(connectedDevices(), (std::vector<UInt64>{kStageBox, kCommentary, kWV9}));
    ASSERT_EQ(clockOf(computer()), device(kStageBox));

    choose(kStageBox, false);

    EXPECT_EQ(shownWarnings(), std::vector<std::string>{});
    VelmorTarn::ITarnDevice* const clock = clockOf(computer());
    ASSERT_TRUE(clock == device(kWV9) || clock == device(kCommentary)) << clock;
    VelmorTarn::ITarnDevice* const other = clock == device(kWV9) ? device(kCommentary) : device(kWV9);
    EXPECT_EQ(clockOf(clock), nullptr);
    EXPECT_EQ(clockOf(other), clock);
}

// Devices joined by a load come in the connection order as the file lists them, whatever was joined by hand before:
// when the loaded master (the Stage Box, which clocks the computer and the others) is disconnected, the first of the
// others in the file clocks the computer and the rest follow it.
struct LoadOrderCase {
    const char* name;
    std::vector<UInt64> fileOrder;  // the devices joined as the file lists them
    UInt64 joinedBefore;            // joined by hand and disconnected again before the load
    UInt64 nextClock;
};

// The file with its devices in the order given: the devices the order leaves out (the computer) keep their places
// before them.
std::string withDevicesInOrder(const std::string& text, const std::vector<UInt64>& order) {
    static const std::regex kDevice(R"re(<IEEE1394Device [^>]*GUID="([0-9a-fA-F]+)"[\s\S]*?</IEEE1394Device>\s*)re");
    std::map<UInt64, std::string> devices;
    std::string ordered;
    std::size_t end = 0;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), kDevice); it != std::sregex_iterator(); ++it) {
        if (end == 0) ordered = text.substr(0, static_cast<std::size_t>(it->position()));
        const UInt64 guid = std::stoull((*it)[1].str(), nullptr, 16);
        if (std::find(order.begin(), order.end(), guid) == order.end()) ordered += it->str();
        else devices[guid] = it->str();
        end = static_cast<std::size_t>(it->position() + it->length());
    }
    EXPECT_EQ(devices.size(), order.size());
    for (UInt64 guid : order) ordered += devices[guid];
    return ordered + text.substr(end);
}

class LoadOrderOnBroadcastTruck : public BroadcastTruck, public testing::WithParamInterface<LoadOrderCase> {};

TEST_P(LoadOrderOnBroadcastTruck, TheFirstOfTheFileClocksTheComputerWhenTheLoadedMasterGoes) {
    const std::vector<UInt64> joined = {kStageBox, kCommentary, kWV9};
    startTruck();
    chooseInPreferences(&Preferences::clockSource, kExternalClock);
    for (UInt64 guid : joined) choose(guid, true);
    ASSERT_EQ(shownWarnings(), std::vector<std::string>{});
    const std::string saved = home() + "/Tarn/joined.tnc";
    ASSERT_TRUE(m_container->saveConfiguration(QString::fromStdString(saved)));
    endApplication();
    closeNetwork();
    const std::string path = home() + "/Tarn/ordered.tnc";
    const std::string ordered = withDevicesInOrder(fileText(saved), GetParam().fileOrder);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << ordered;
    startTruck();
    choose(GetParam().joinedBefore, true);
    choose(GetParam().joinedBefore, false);
    loadFile(kLoadConfiguration, path);
    ASSERT_EQ(shownWarnings(), std::vector<std::string>{});
    ASSERT_EQ(clockOf(computer()), device(kStageBox));

    choose(kStageBox, false);

    EXPECT_EQ(shownWarnings(), std::vector<std::string>{});
    EXPECT_EQ(clockOf(computer()), device(GetParam().nextClock));
    for (UInt64 guid : joined) {
        if (guid == kStageBox || guid == GetParam().nextClock) continue;
        EXPECT_EQ(clockOf(device(guid)), device(GetParam().nextClock)) << std::hex << guid;
    }
}

// The device the file lists first after the master was joined by hand before the load, so that a connection number
// kept from that join would put it last.
const LoadOrderCase kLoadOrders[] = {
    {"CommentaryFirst", {kStageBox, kCommentary, kWV9}, kCommentary, kCommentary},
    {"WV9First", {kWV9, kCommentary, kStageBox}, kWV9, kWV9},
};

INSTANTIATE_TEST_SUITE_P(Orders, LoadOrderOnBroadcastTruck, testing::ValuesIn(kLoadOrders),
                         [](const testing::TestParamInfo<LoadOrderCase>& p) { return std::string(p.param.name); });

// A configuration whose streams the bus has no room for at its rate (the Talkback and the WV9 joined at 48 kHz, the
// file then set to 96 kHz, where beside the S200 node they do not fit) is refused naming whose streams found no room,
// as a join names it. The devices' own streams fit, as in the join of the WV9 after the Talkback at 96 kHz; the
// computer's, which the restore starts last, find too few units: the window names the computer. The network the
// load disconnected is put back as it was, the bus holding what it held, and the window's last line says so.
TEST_F(BroadcastTruck, ALoadRefusedForTheBandwidthNamesWhoseStreamsFoundNoRoom) {
    startTruck();
    chooseRate(48000);
    choose(kTalkback, true);
    choose(kWV9, true);
    ASSERT_EQ(shownWarnings(), std::vector<std::string>{});
    const std::string saved = home() + "/Tarn/talkback.tnc";
    ASSERT_TRUE(m_container->saveConfiguration(QString::fromStdString(saved)));
    const std::string path = home() + "/Tarn/talkback-96k.tnc";
    std::ofstream(path) << std::regex_replace(fileText(saved), std::regex("=\"48000\""), "=\"96000\"");
    const BusResources joined = busResources();

    loadFile(kLoadConfiguration, path);

    EXPECT_EQ(shownWarnings(), std::vector<std::string>{"Load configuration failed: Failed to load the configuration "
                                                        "from file path:\n" + path + "\nDevice 'Streaming Driver "
                                                        "(Tarn Driver)'\n Insufficient isochronous channels or bus "
                                                        "bandwidth.\nThe network was put back as it was before the "
                                                        "load."});
    EXPECT_EQ(busResources(), joined);
    EXPECT_TRUE(item(kTalkback).device()->isConnected());
    EXPECT_TRUE(item(kWV9).device()->isConnected());
}

// After a load made a device the clock master, Disconnect all leaves every device disconnected, also as the Devices
// menu's entries tell it, and gives the bus its units and its channels back: a rate chosen afterwards joins none of
// them again, and the devices joined then are the ones the person joins, refused or not for the bandwidth as on a
// fresh start. The loaded clock master stays the clock source (External): the Talkback, joined first, clocks the
// computer, and the WV9 after it is refused naming the computer, leaving the bus as the Talkback's join left it. No
// window names a device the person did not join.
TEST_F(BroadcastTruck, ARateChosenAfterDisconnectAllJoinsNothingThatWasConnectedBefore) {
    startTruck();
    const std::string path = savePatchbayNetwork();
    endApplication();
    closeNetwork();
    startTruck();
    const BusResources fresh = busResources();
    loadFile(kLoadConfiguration, path);
    ASSERT_EQ(shownWarnings(), std::vector<std::string>{});
    ASSERT_EQ(connectedDevices(), kDevices);

    m_mainMenu->connectionMenu()->disconnectAllAction()->trigger();
    EXPECT_EQ(connectedDevices(), std::vector<UInt64>{});
    for (UInt64 guid : kDevices) EXPECT_FALSE(item(guid).isConnectedFlag()) << std::hex << guid;
    EXPECT_EQ(busResources(), fresh);

    chooseRate(96000);
    EXPECT_EQ(shownWarnings(), std::vector<std::string>{});
    EXPECT_EQ(connectedDevices(), std::vector<UInt64>{});
    EXPECT_EQ(busResources(), fresh);
    EXPECT_EQ(preferences(&Preferences::clockSource).currentText().toStdString(), "External");

    choose(kTalkback, true);
    EXPECT_EQ(shownWarnings(), std::vector<std::string>{});
    EXPECT_EQ(connectedDevices(), std::vector<UInt64>{kTalkback});
    EXPECT_EQ(clockOf(computer()), device(kTalkback));
    EXPECT_EQ(followedChannel(computer()), clockChannel(device(kTalkback)));
    const BusResources withTheTalkback = busResources();
    // The Talkback's join takes what it takes on a fresh start (the joins above): no stream of the loaded network
    // starts again with it.
    EXPECT_EQ(withTheTalkback.units, fresh.units - 559);

    choose(kWV9, true);
    EXPECT_EQ(shownWarnings(), std::vector<std::string>{"Errors connecting device WV9: Device 'Streaming Driver "
                                                        "(Tarn Driver)'\n Insufficient isochronous channels or bus "
                                                        "bandwidth."});
    EXPECT_EQ(connectedDevices(), std::vector<UInt64>{kTalkback});
    EXPECT_EQ(clockOf(device(kWV9)), nullptr);
    EXPECT_EQ(clockOf(computer()), device(kTalkback));
    EXPECT_EQ(busResources(), withTheTalkback);
}

}  // namespace
}  // namespace tarn_test

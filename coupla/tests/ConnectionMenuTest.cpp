// The Devices menu over the recording fakes: its entries, the connection rule, the connection order the bus
// container walks, and what a failed connect or disconnect shows.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "DevicesMenuFixture.h"
#include "ETarnException.h"
#include "MenuItemIds.h"

namespace tarn_test {
namespace {

class DevicesMenu : public DevicesMenuFixture {};

TEST_F(DevicesMenu, WithOnlyTheComputerOffersNoDevicesAndDisconnectAllThroughEveryBusChange) {
    bus0->devices.clear();
    attach();
    const std::vector<std::string> empty = {"<No Devices> (off)", "-", "Disconnect all"};
    EXPECT_EQ(entries(), empty);
    EXPECT_EQ(menuids::findItem(menu->devicesMenu(), ConnectionMenu::c_noDevicesItemId)->text(), "<No Devices>");
    EXPECT_EQ(menu->disconnectAllAction()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_D));

    for (int change = 0; change < 2; ++change) {
        bus0->busChange.raiseEvent();
        EXPECT_EQ(entries(), empty) << change;
    }
    // From its first opening on, "Disconnect all" follows the connected devices.
    emit menu->devicesMenu()->aboutToShow();
    EXPECT_EQ(entries(), (std::vector<std::string>{"<No Devices> (off)", "-", "Disconnect all (off)"}));
}

TEST_F(DevicesMenu, ListsEachDeviceOnceByItsLabelAndLeavesTheHiddenModelOut) {
    FakeBusManager* bus1 = service.addBusManager("bus1");
    bus1->addDevice("A again", kGuidA);
    FakeDevice& hidden = bus0->addDevice("Hidden", 0x5);
    hidden.modelID = ConnectionMenu::c_hiddenModelID;
    FakeDevice& mixer = bus1->addDevice("Mixer", 0x7);
    mixer.userName = "Stage Left";
    // A device nobody named reports its model name as its name: it is listed by its model name alone.
    FakeDevice& unnamed = bus1->addDevice("QD4", 0x8);
    unnamed.userName = "QD4";
    attach();
    EXPECT_EQ(entries(), (std::vector<std::string>{"A", "Mixer (Stage Left)", "QD4", "-", "Disconnect all"}));
    EXPECT_EQ(menu->items().size(), 3u);
    // A bus change that removes the device brings "<No Devices>" back; one that returns it takes it away.
    bus0->devices.clear();
    bus1->devices.clear();
    bus0->busChange.raiseEvent();
    EXPECT_EQ(entries(), (std::vector<std::string>{"<No Devices> (off)", "-", "Disconnect all"}));
    bus1->addDevice("Mixer", 0x7);
    bus1->busChange.raiseEvent();
    EXPECT_EQ(entries(), (std::vector<std::string>{"Mixer", "-", "Disconnect all"}));
}

// Two devices nobody named read alike ("KSV Device (KSV)" twice): the GUID tells them apart, in the Devices menu
// and in a refusal that names the device, its caption too; a device named otherwise, or alone of its label, reads
// as before.
TEST_F(DevicesMenu, TellsDevicesThatReadAlikeApartByTheirGUIDs) {
    bus0->devices.clear();
    for (const auto& [guid, userName] : std::vector<std::pair<UInt64, std::string>>{
             {0x4C7E15F0000B0101, "Front Desk"}, {0x4C7E15F0000B0102, "KSV"}, {0x4C7E15F0000B0103, "KSV"}}) {
        FakeDevice& ksv = bus0->addDevice("KSV Device", guid);
        ksv.userName = userName;
        makeConnectable(ksv);
    }
    attach();
    EXPECT_EQ(entries(),
              (std::vector<std::string>{"KSV Device (Front Desk)", "KSV Device (KSV) (GUID 4c7e15f0000b0102)",
                                        "KSV Device (KSV) (GUID 4c7e15f0000b0103)", "-", "Disconnect all"}));

    // Refused for want of bandwidth: the message names the one that could not join.
    bus0->devices[2]->failingSampleRate = 1005;
    item(0x4C7E15F0000B0103).connectDevice();
    EXPECT_EQ(warnings(), (std::vector<Warning>{{"Errors connecting device KSV Device (KSV) (GUID 4c7e15f0000b0103)",
                                                 "Device 'KSV Device (KSV) (GUID 4c7e15f0000b0103)'\n " +
                                                     std::string(VelmorTarn::ETarnDeviceNoResources().getDescription())}}));

    // Named, the second reads apart by its name, and so does the third.
    bus0->devices[1]->userName = "Back Desk";
    emit menu->devicesMenu()->aboutToShow();
    EXPECT_EQ(entries(), (std::vector<std::string>{"KSV Device (Front Desk)", "KSV Device (Back Desk)",
                                                   "KSV Device (KSV)", "-", "Disconnect all (off)"}));
}

// A name is drawn as it is: an "&" is no mnemonic and a tab no shortcut column (it shows as the space it stands
// for); and a word in conjoining jamo reads like the same word in precomposed Hangul, so both take their GUIDs.
TEST_F(DevicesMenu, DrawsEachNameAsItIsAndTellsNamesThatReadAlikeApart) {
    const std::string hangul = "\xEB\xA6\xAC\xEB\x93\xAC";  // "리듬"
    const std::string jamo = "\xE1\x84\x85\xE1\x85\xB5\xE1\x84\x83\xE1\x85\xB3\xE1\x86\xB7";  // the same in jamo
    bus0->devices.clear();
    const struct {
        UInt64 guid;
        std::string userName;
    } devices[] = {{0x11, "A&B"}, {0x12, "R&B " + hangul}, {0x13, "Tab\tName"}, {0x14, hangul}, {0x15, jamo}};
    for (const auto& d : devices) bus0->addDevice("Mixer", d.guid).userName = d.userName;
    attach();
    EXPECT_EQ(entries(), (std::vector<std::string>{"Mixer (A&B)", "Mixer (R&B " + hangul + ")", "Mixer (Tab Name)",
                                                   "Mixer (" + hangul + ") (GUID 0000000000000014)",
                                                   "Mixer (" + jamo + ") (GUID 0000000000000015)", "-",
                                                   "Disconnect all"}));
    for (const QAction* action : menu->devicesMenu()->actions())
        EXPECT_TRUE(QKeySequence::mnemonic(action->text()).isEmpty()) << action->text().toStdString();
}

// "Properties" is offered only to a device whose model has a property dialog: the staged model does, the other
// does not (a KSV, a test device).
TEST_F(DevicesMenu, OffersPropertiesOnlyWhereTheDevicesModelHasAPropertyDialog) {
    stagePropertyDialogOfTheFakeModel();
    FakeDevice& other = bus0->addDevice("B", kGuidB);
    other.modelID = 2;
    attach();
    const auto submenu = [&](UInt64 guid) {
        std::vector<std::string> texts;
        for (const QAction* action : item(guid).deviceMenu()->actions()) texts.push_back(action->text().toStdString());
        return texts;
    };
    EXPECT_EQ(submenu(kGuidA), (std::vector<std::string>{"Connect to Mac", "Disconnect", "Properties"}));
    EXPECT_NE(item(kGuidA).propertiesEntry(), nullptr);
    EXPECT_EQ(submenu(kGuidB), (std::vector<std::string>{"Connect to Mac", "Disconnect"}));
    EXPECT_EQ(item(kGuidB).propertiesEntry(), nullptr);
}

// Which submenu entries are enabled for device A and for device B after A is connected, and after it is
// disconnected again.
struct RuleCase {
    const char* name;
    const char* onlySingleDeviceConnect;
    bool presetLocksChanges;
    const char* afterConnect;     // A's then B's "Connect/Disconnect/Properties", 1 enabled, 0 disabled
    const char* afterDisconnect;
};

class ConnectionRule : public DevicesMenuFixture, public ::testing::WithParamInterface<RuleCase> {};

std::string states(ConnectionMenuDeviceListItem& item) {
    emit item.deviceMenu()->aboutToShow();
    std::string text;
    for (const QAction* action : {item.connectEntry(), item.disconnectEntry(), item.propertiesEntry()})
        text += action->isEnabled() ? '1' : '0';
    return text;
}

TEST_P(ConnectionRule, EnablesTheSubmenuEntries) {
    const RuleCase& c = GetParam();
    stagePropertyDialogOfTheFakeModel();
    makeConnectable(bus0->addDevice("B", kGuidB));
    if (c.onlySingleDeviceConnect != nullptr) service.properties.values["OnlySingleDeviceConnect"] =
                                                  c.onlySingleDeviceConnect;
    attach();
    if (c.presetLocksChanges) {
        CouplaProperties::c_bConfigurationChangesEnabled = false;
        bus0->metadata.add("<Preset><Multidevice>1</Multidevice><PresetName>Duo</PresetName></Preset>",
                           CTarnBusContainer::c_applicationID);
        container().setMetadata();
        ASSERT_TRUE(container().isPresetLoaded());
    }
    item(kGuidA).connectDevice();
    ASSERT_TRUE(deviceA->isConnected());
    EXPECT_EQ(states(item(kGuidA)) + " " + states(item(kGuidB)), c.afterConnect);
    item(kGuidA).disconnectDevice();
    EXPECT_EQ(states(item(kGuidA)) + " " + states(item(kGuidB)), c.afterDisconnect);
    EXPECT_TRUE(warnings().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ConnectionRule,
    ::testing::Values(RuleCase{"Normal", nullptr, false, "011 101", "101 101"},
                      RuleCase{"SingleDevice", "1", false, "011 001", "101 101"},
                      RuleCase{"SingleDeviceOtherValue", "yes", false, "011 101", "101 101"},
                      RuleCase{"PresetLocksConnecting", nullptr, true, "001 001", "101 101"}),
    [](const ::testing::TestParamInfo<RuleCase>& param) { return std::string(param.param.name); });

TEST_F(DevicesMenu, OrdersConnectionsByNumberThroughBusChanges) {
    makeConnectable(bus0->addDevice("B", kGuidB));
    FakeDevice& c = bus0->addDevice("C", 0xC);
    makeConnectable(c);
    attach();
    const auto order = [&] {
        std::vector<ConnectionMenuDeviceListItem*> items;
        menu->getConnectionOrder(items);
        std::string names;
        for (ConnectionMenuDeviceListItem* listed : items) names += listed->device()->getNameString(2);
        return names;
    };
    item(0xC).connectDevice();
    item(kGuidA).connectDevice();
    EXPECT_EQ(order(), "CA");
    EXPECT_EQ(entries(), (std::vector<std::string>{"A [x]", "B", "C [x]", "-", "Disconnect all"}));

    // The items made again by a bus change keep the order their devices were joined in; one connected afterwards
    // comes last.
    bus0->busChange.raiseEvent();
    EXPECT_EQ(order(), "CA");
    item(kGuidB).connectDevice();
    EXPECT_EQ(order(), "CAB");
    bus0->busChange.raiseEvent();
    EXPECT_EQ(order(), "CAB");

    // A new rate or clock master takes the devices away and back in that order, around the change. (Each
    // device connected is told its clock role again: B, connected last, repeats the change's last entry.)
    struct Change {
        std::string entry;
        std::function<void()> make;
        CallLog afterReconnecting;
    };
    const std::vector<Change> changes = {
        {"bus0 setSampleRate 48000", [&] { container().setSampleRate(48000); }, {}},
        {"B WordClockMaster=Off", [&] { container().setClockMaster(computer); }, {"B WordClockMaster=Off"}}};
    for (const Change& change : changes) {
        startLogging();
        change.make();
        CallLog expected = {"disconnect C:out1 bus0-computer:out1", "disconnect A:out1 bus0-computer:out1",
                            "disconnect B:out1 bus0-computer:out1", change.entry,
                            "connect bus0-computer:out1 C:out1 restart", "connect bus0-computer:out1 A:out1 restart",
                            "connect bus0-computer:out1 B:out1 restart"};
        expected.insert(expected.end(), change.afterReconnecting.begin(), change.afterReconnecting.end());
        EXPECT_EQ(entriesStartingWith(log, {"disconnect A:out1", "disconnect B:out1", "disconnect C:out1",
                                            "connect bus0-computer:out1", change.entry}),
                  expected)
            << change.entry;
        EXPECT_EQ(order(), "CAB") << change.entry;
    }
}

TEST_F(DevicesMenu, DisconnectAllTakesTheNetworkDownAndSaysSo) {
    attach();
    int done = 0;
    QObject::connect(menu.get(), &ConnectionMenu::disconnectedAll, [&] { ++done; });
    item(kGuidA).connectDevice();
    startLogging();
    menu->disconnectAllAction()->trigger();
    EXPECT_EQ(entriesStartingWith(log, {"service disconnectAll"}), CallLog{"service disconnectAll"});
    EXPECT_EQ(done, 1);
}

// A failing connect or disconnect: the window it opens, and the entry left unchecked.
struct FailureCase {
    const char* name;
    bool connecting;
    std::function<void(FakeDevice&)> breakIt;
    Warning expected;
    const char* entryAfter;  // the device's entry once the item has read the device again
};

class FailureWindow : public DevicesMenuFixture, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(FailureWindow, NamesTheDeviceAndTheFailure) {
    const FailureCase& c = GetParam();
    attach();
    if (!c.connecting) item(kGuidA).connectDevice();
    const std::uint32_t numberBefore = item(kGuidA).connectionNumber();
    c.breakIt(*deviceA);
    if (c.connecting)
        item(kGuidA).connectDevice();
    else
        item(kGuidA).disconnectDevice();
    EXPECT_EQ(warnings(), std::vector<Warning>{c.expected});
    // The item reads the device again however the command ended: a disconnect that failed leaves it connected.
    EXPECT_EQ(entries().front(), c.entryAfter);
    EXPECT_EQ(item(kGuidA).isConnectedFlag(), deviceA->isConnected());
    if (c.connecting) {
        EXPECT_GT(item(kGuidA).connectionNumber(), numberBefore);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FailureWindow,
    ::testing::Values(
        FailureCase{"ConnectWithAClassedCode", true, [](FakeDevice& d) { d.failingSampleRate = 1002; },
                    {"Errors connecting device A", VelmorTarn::ETarnCommsException().getDescription()}, "A"},
        FailureCase{"ConnectWithACodeWithoutClass", true, [](FakeDevice& d) { d.failingSampleRate = 77; },
                    {"Errors connecting device A", "Unknown error (77)."}, "A"},
        FailureCase{"DisconnectWithACodeWithoutClass", false,
                    [](FakeDevice& d) { d.disconnectFailure = [] { throw ETarnCode{77}; }; },
                    {"Errors disconnecting device A", "Unknown error (77)."}, "A [x]"},
        FailureCase{"DisconnectWithAnotherType", false,
                    [](FakeDevice& d) { d.disconnectFailure = [] { throw 3; }; },
                    {"Errors disconnecting device A", "Unknown error."}, "A [x]"}),
    [](const ::testing::TestParamInfo<FailureCase>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace tarn_test

// The names a restore gives the devices, once its caller's apply has succeeded (restoreDeviceNicknames, apart from
// restore): a configuration's nickname goes to each device of its GUID, a template's to none; a file without a name
// for a device, the computer's entry and a device that has the name already are left alone, and a device that will
// not take the name fails nothing but is answered as keeping its own. What the devices of each family keep of a name too long for them is judged on the
// simulated devices (TarnEnabler/service/tests/network/RestoredNamesTest.cpp).
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "FailureOf.h"
#include "RestoreNetwork.h"
#include "Restorer.h"

using namespace tarn_test;

namespace {

using Log = std::vector<std::string>;

constexpr UInt64 kDesk = 0x0001F2FFFE000011ull;
constexpr UInt64 kRack = 0x0001F2FFFE000012ull;
// Names beyond ASCII and beyond Mac Roman, as the file holds them (UTF-8).
const std::string kFilesName = "Sal\xC4\x83 Mare";
const std::string kOtherName = "Rack B \xE2\x80\x93 S\xC3\xBC" "d";

TEST(RestoredNicknames, AConfigurationNamesEachDeviceOfItsGuidATemplateNone) {
    struct Case {
        const char* what;
        bool asTemplate;     // restored with substitute, as the programs restore templates
        bool nameInFile;     // the device element has a "nickName"
        std::string owned;   // the device's own name before the restore
        OSStatus refusal;    // what the device answers when it is named (0: it takes the name)
        Log namings;         // what the desk is told
        std::string after;   // the desk's name afterwards
    };
    const std::string setName = "SetNameString(5," + kFilesName + ")";
    const Case cases[] = {
        {"a configuration", false, true, kOtherName, noErr, {setName}, kFilesName},
        {"a configuration whose name the device has", false, true, kFilesName, noErr, {}, kFilesName},
        {"a configuration without a name for the device", false, false, kOtherName, noErr, {}, kOtherName},
        {"a template", true, true, kOtherName, noErr, {}, kOtherName},
        {"a device that does not take the name", false, true, kOtherName, -4, {setName}, kOtherName},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RestoreBusManager bus;
        RestoreTestDevice& desk = bus.addDevice(kDesk);
        RestoreTestDevice& rack = bus.addDevice(kRack);
        desk.fake().names[5] = c.owned;
        if (c.refusal != noErr) desk.fake().fail("SetNameString", c.refusal);
        ReadNetwork file;
        TarnDeviceRead& savedDesk = file.addDevice(kDesk);
        savedDesk.m_nickname = c.nameInFile ? kFilesName : "";
        savedDesk.m_nicknameGiven = c.nameInFile;
        TarnDeviceRead& savedComputer = file.addComputer();
        savedComputer.m_nickname = "Not the computer's name";
        savedComputer.m_nicknameGiven = true;
        const std::string computersName = bus.computer->getNameString(5);
        rack.fake().clearLog();

        Restorer restorer;
        restorer.m_substitute = c.asTemplate;
        std::vector<VelmorTarn::ITarnBusManager*> busManagers{&bus};
        EXPECT_EQ(failureOf([&] { restorer.restore(file.configuration(), busManagers); }), 0);
        // The restore itself names nobody: its caller may still fail the apply.
        EXPECT_EQ(desk.fake().log({"SetNameString"}), Log{});
        // A device that keeps the name it is given is not answered; one that does not take it keeps its own.
        const std::vector<VelmorTarn::ShortenedNickname> notKept = restorer.restoreDeviceNicknames();
        std::vector<std::string> said;
        for (const VelmorTarn::ShortenedNickname& name : notKept) said.push_back(name.given + " as " + name.kept);
        EXPECT_EQ(said, c.refusal != noErr ? std::vector<std::string>{kFilesName + " as " + kOtherName}
                                           : std::vector<std::string>{});

        EXPECT_EQ(desk.fake().log({"SetNameString"}), c.namings);
        EXPECT_EQ(desk.getNameString(5), c.after);
        // The computer and a device the file does not name keep theirs.
        EXPECT_EQ(bus.computerFake->log({"SetNameString"}), Log{});
        EXPECT_EQ(bus.computer->getNameString(5), computersName);
        EXPECT_EQ(rack.fake().log({"SetNameString"}), Log{});
    }
}

// A name longer than its device's register (a KSV's 31 bytes) is answered with both names, the one the device keeps
// as it reads it back, and so is one given to a device that keeps no name of the user's (a test node, which answers
// that it took the name and keeps its own); a name that fits is not.
TEST(RestoredNicknames, TheNamesLongerThanTheirDevicesKeepAreAnswered) {
    RestoreBusManager bus;
    RestoreTestDevice& desk = bus.addDevice(kDesk);
    RestoreTestDevice& rack = bus.addDevice(kRack);
    constexpr UInt64 kStage = 0x0001F2FFFE000013ull;
    RestoreTestDevice& stage = bus.addDevice(kStage);
    // The desk and the stage answer a KSV's ids (the fake's own); the rack a test node's.
    desk.fake().nameBytes = 31;
    rack.fake().modelID = {0x4C7E15, 0x00F0FF};
    rack.fake().ignoresNames = true;
    rack.fake().names[5] = "Rack";
    const std::string deskName = "Desk, left of the stage, upper shelf";  // 36 bytes
    ReadNetwork file;
    for (const auto& [guid, name] : {std::pair{kDesk, deskName},
                                     std::pair{kRack, std::string("Rack B, upper shelf, left of the stage")},
                                     std::pair{kStage, std::string("Stage")}}) {
        TarnDeviceRead& saved = file.addDevice(guid);
        saved.m_nickname = name;
        saved.m_nicknameGiven = true;
    }

    Restorer restorer;
    std::vector<VelmorTarn::ITarnBusManager*> busManagers{&bus};
    ASSERT_EQ(failureOf([&] { restorer.restore(file.configuration(), busManagers); }), 0);
    const std::vector<VelmorTarn::ShortenedNickname> shortened = restorer.restoreDeviceNicknames();

    ASSERT_EQ(shortened.size(), 2u);
    EXPECT_EQ(shortened[0].guid, kDesk);
    EXPECT_EQ(shortened[0].given, deskName);
    EXPECT_EQ(shortened[0].kept, "Desk, left of the stage, upper ");
    EXPECT_EQ(shortened[1].guid, kRack);
    EXPECT_EQ(shortened[1].given, "Rack B, upper shelf, left of the stage");
    EXPECT_EQ(shortened[1].kept, "Rack");
    EXPECT_EQ(desk.getNameString(5), "Desk, left of the stage, upper ");
    EXPECT_EQ(rack.getNameString(5), "Rack");
    EXPECT_EQ(stage.getNameString(5), "Stage");
}

// A restore that fails names nobody: the devices keep their names with the rest of the network.
TEST(RestoredNicknames, ARestoreThatFailsNamesNoDevice) {
    RestoreBusManager bus;
    RestoreTestDevice& desk = bus.addDevice(kDesk);
    desk.fake().names[5] = kOtherName;
    // A master whose clock does not run at its rate fails the connection phase (1022).
    desk.fake().halProperties["ActualSFC"] = "44100";
    ReadNetwork file;
    TarnDeviceRead& savedDesk = file.addDevice(kDesk);
    savedDesk.m_nickname = kFilesName;
    savedDesk.m_nicknameGiven = true;

    Restorer restorer;
    std::vector<VelmorTarn::ITarnBusManager*> busManagers{&bus};
    EXPECT_EQ(failureOf([&] { restorer.restore(file.configuration(), busManagers); }), 1022);
    EXPECT_EQ(desk.fake().log({"SetNameString"}), Log{});
    EXPECT_EQ(desk.getNameString(5), kOtherName);
}

}  // namespace

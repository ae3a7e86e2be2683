// The bundle's device and plug tables against the simulated studio's devices, through the wrapper library and
// the real transporters: every model of the studio is in both tables, with the plug identifiers and streams its
// transporter answers and the plug counts it has at 48000 Hz.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>
#include <string>

#include "ModelBuilder.h"
#include "PatchbayBundle.h"
#include "TarnBundleTables.h"
#include "TarnWrapDevices.h"
#include "WrapNetworkFixture.h"

namespace patchbay_test {
namespace {

constexpr std::uint64_t kKSV = 0x4C7E15F000070001ull;

// A UUID text without braces, in lower case: the tables and the transporters write them either way.
std::string Canonical(std::string uuid) {
    uuid.erase(std::remove(uuid.begin(), uuid.end(), '{'), uuid.end());
    uuid.erase(std::remove(uuid.begin(), uuid.end(), '}'), uuid.end());
    for (char& c : uuid) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return uuid;
}

class PatchbayStudioTables : public tarn_test::WrapNetworkFixture {
protected:
    PatchbayStudioTables() {
        const std::string app = kPatchbayApp;
        writeFile(app + "/Contents/Info.plist",
                  "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>CFBundleName</key>"
                  "<string>TarnRouta</string></dict></plist>");
        installStagedBundles(app + "/Contents/Resources");
        std::ifstream scenario(TARN_STUDIO_SCENARIO);
        std::stringstream text;
        text << scenario.rdbuf();
        start(fwsim::SimNetwork::fromScenarioText(text.str()));
    }

    TestMainBundle mainBundle{kPatchbayApp};
};

// One device's rows of both tables against what the device answers.
void CheckDevice(WrapHandle device, CFDictionaryRef plugTable, CFArrayRef deviceTable) {
    const std::string model = std::to_string(wrap_device_getHALID(device).modelID);
    SCOPED_TRACE(model);
    CFDictionaryRef plugs = TarnPlistDictionary(plugTable, model.c_str());
    ASSERT_NE(plugs, nullptr);
    struct Side {
        const char* key;
        bool input;
        std::uint32_t type;
    };
    for (const Side& side : {Side{"AudioIn", true, 0}, Side{"AudioOut", false, 0}, Side{"MIDIIn", true, 1},
                             Side{"MIDIOut", false, 1}}) {
        SCOPED_TRACE(side.key);
        CFArrayRef rows = TarnPlistArray(plugs, side.key);
        const std::uint32_t count = wrap_device_getNumPlugs(device, side.input, side.type);
        ASSERT_NE(rows, nullptr);
        EXPECT_EQ(static_cast<std::uint32_t>(CFArrayGetCount(rows)), count);
        for (std::uint32_t k = 0; k < count; ++k) {
            WrapHandle plug = nullptr;
            wrap_device_getPlug(device, side.input, side.type, wrap_device_getPlugId(device, side.input, side.type, k),
                                &plug);
            CFDictionaryRef row = TarnPlistDictionaryAt(rows, k);
            ASSERT_NE(row, nullptr);
            EXPECT_EQ(Canonical(TarnPlistText(row, "HALUUID").value_or("")), Canonical(wrap_plug_getPlugHALID(plug)));
            EXPECT_EQ(TarnPlistDecimal(row, "isochID"), wrap_plug_getIsochID(plug));
        }
    }
    // The model's entry (the first, for a model with several) counts the plugs it has at 48000 Hz.
    CFDictionaryRef entry = nullptr;
    for (CFIndex i = 0; entry == nullptr && i < CFArrayGetCount(deviceTable); ++i) {
        CFDictionaryRef candidate = TarnPlistDictionaryAt(deviceTable, static_cast<std::uint32_t>(i));
        if (TarnPlistText(candidate, "modelID") == model) entry = candidate;
    }
    ASSERT_NE(entry, nullptr);
    CFDictionaryRef at48k = TarnPlistDictionary(entry, "48000");
    EXPECT_EQ(TarnPlistDecimal(at48k, "AudioIn"), wrap_device_getNumPlugs(device, true, 0));
    EXPECT_EQ(TarnPlistDecimal(at48k, "AudioOut"), wrap_device_getNumPlugs(device, false, 0));
    EXPECT_EQ(TarnPlistDecimal(entry, "MIDIIn"), wrap_device_getNumPlugs(device, true, 1));
    EXPECT_EQ(TarnPlistDecimal(entry, "MIDIOut"), wrap_device_getNumPlugs(device, false, 1));
}

TEST_F(PatchbayStudioTables, EveryModelOfTheStudioIsInBothTablesAsItsTransporterAnswers) {
    TarnBundleTable plugTable("HALUUID");
    TarnBundleTable deviceTable("Device");
    ASSERT_NE(plugTable.Dictionary(), nullptr);
    ASSERT_NE(deviceTable.Array(), nullptr);
    int devices = 0;
    TarnVisitWrapDevices([&](WrapHandle device) {
        if (wrap_device_isStreamingDriver(device) == 0) {
            ++devices;
            CheckDevice(device, plugTable.Dictionary(), deviceTable.Array());
        }
        return TarnVisitNext::Device;
    });
    EXPECT_EQ(devices, 8);
}

// The patchbay refuses to start when a device is reached more slowly than it runs: every device of the studio,
// the S200 recorder included, is reached at its own speed.
TEST_F(PatchbayStudioTables, EveryDeviceIsReachedAtTheSpeedItRuns) {
    TarnVisitWrapDevices([&](WrapHandle device) {
        if (wrap_device_isStreamingDriver(device) == 0) {
            UInt32 path = 0;
            UInt32 runs = 0;
            EXPECT_NE(wrap_device_getMaxBusSpeedToDevice(device, &path), 0u);
            EXPECT_NE(wrap_device_getMaxBusSpeed(device, &runs), 0u);
            EXPECT_EQ(path, runs) << wrap_device_getHALID(device).modelID;
        }
        return TarnVisitNext::Device;
    });
}

TEST_F(PatchbayStudioTables, TheStudioFitsTheBusLimitWithRoomForOneMoreNode) {
    CTarnAppMgr manager;
    std::vector<NodeDesc> nodes(9);
    GiveTree(manager, {nodes});
    EXPECT_TRUE(manager.chkNodeNum(true));
    manager.ReleaseEnablerCtrl();
}

TEST_F(PatchbayStudioTables, KeepingTheDocumentsNicknameNamesTheDevice) {
    CTarnAppMgr manager;
    GiveTree(manager, {{{.guid = kKSV, .nickname = "Stage Left"}}});
    CTarnNodeList& target = *manager.GetInterfaceList(0)->GetBusList(0)->GetRootNode();
    std::unique_ptr<CTarnNodeList> live(MakeNode({.guid = kKSV, .nickname = "KSV"}));
    manager.CopyNodeList(live.get(), &target, false, true);
    EXPECT_STREQ(target.GetNickname(), "Stage Left");
    EXPECT_STREQ(wrap_device_getNameString(device(kKSV), 5), "Stage Left");
    manager.ReleaseEnablerCtrl();
}

TEST_F(PatchbayStudioTables, NodesTakeTheirPresenceIdsVersionAndClockStateFromTheLiveDevices) {
    constexpr std::uint64_t kQD4 = 0x4C7E1500000000D4ull, kZK16 = 0x4C7E150000120001ull, kGone = 0x4C7E15000000FFFFull,
                            kVTR08 = 0x7A30080000000001ull;
    CTarnAppMgr manager;
    GiveTree(manager, {{{.guid = 0, .elementType = 0}, {.guid = kQD4}, {.guid = tarn_test::kGuidA}, {.guid = kGone},
                        {.guid = kZK16, .module = "ZK16-Tarn"}, {.guid = kVTR08}}});
    struct Case {
        const char* name;
        std::uint64_t guid;
        std::uint32_t status;
        const char* modelID;
        std::int32_t reportedMaster;
        const char* version;  // the device's firmware version text as the attribute dialog shows it
    };
    // The HB7 family's version text is read as the device holds it; the VTR08's block is read backwards and its
    // length byte is not shown; the test node's transporter keeps no version, and a device that is not there
    // keeps the empty text it had.
    const Case cases[] = {
        {"Computer", 0, 1, nullptr, 0, ""},
        {"QD4", kQD4, 1, "212", 1, "QD4 1.0"},
        {"TestNode", tarn_test::kGuidA, 1, "61695", -1, ""},
        {"Gone", kGone, 0, nullptr, 0, ""},
        {"ZK16", kZK16, 1, "1179648", 1, "ZK16 1.0"},
        {"VTR08", kVTR08, 1, nullptr, -1, "0.1V"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTarnNodeList& list = *manager.SearchAudioNode(c.guid)->GetOwner();
        list.SetStatus(7);
        CTarnAppMgr::SetRealDataFromEnabler(&list);
        EXPECT_EQ(list.GetStatus(), c.status);
        if (c.modelID != nullptr) {
            EXPECT_STREQ(list.GetModelID(), c.modelID);
            EXPECT_STREQ(list.GetVendorID(), "5013013");
            EXPECT_EQ(list.GetAudioNode()->GetModuleID(), std::stoull(c.modelID));
        }
        EXPECT_EQ(list.GetAudioNode()->GetWClkNode()->IsMasterNode2(), c.reportedMaster);
        const char* audioVersion = list.GetAudioNode()->GetVersion();
        const char* midiVersion = list.GetMIDINode()->GetVersion();
        EXPECT_STREQ(audioVersion != nullptr ? audioVersion : "", c.version);
        EXPECT_STREQ(midiVersion != nullptr ? midiVersion : "", c.version);
    }
    // The card says "Others": its mode follows, whatever the document had.
    CTarnNodeList& card = *manager.SearchAudioNode(kZK16)->GetOwner();
    card.SetMode(1);
    CTarnAppMgr::SetRealDataZK16TarnMode(manager.GetInterfaceList(0));
    EXPECT_EQ(card.GetMode(), 0u);
    manager.ReleaseEnablerCtrl();
}

}  // namespace
}  // namespace patchbay_test

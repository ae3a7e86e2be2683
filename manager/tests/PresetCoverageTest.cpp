// Which devices present a preset leaves as they are, as the enabler pairs them on a simulated studio, and how they
// are named. The pairing's finer rules (a model id several models share) are the enabler's and tested with it.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "BidiIsolation.h"
#include "CTarnCMBusContainer.h"
#include "MoreVTR08sStudio.h"
#include "PresetCoverage.h"
#include "SampleRateNote.h"
#include "StudioControllerFixture.h"

namespace {

// The names as a person reads them (the isolation of names shows nothing).
std::vector<std::string> Read(const std::vector<std::string>& names) {
    std::vector<std::string> read;
    for (const std::string& name : names) read.push_back(platform::WithoutIsolation(name));
    return read;
}

using tarn_test::kStudioVTR08s;

DeviceInfo device(const char* model, unsigned long vendorID, unsigned long modelID, UInt64 guid) {
    DeviceInfo info;
    info.model = model;
    info.vendorID = vendorID;
    info.modelID = modelID;
    info.guid = guid;
    return info;
}

std::vector<UInt64> guids(const std::vector<DeviceInfo>& devices) {
    std::vector<UInt64> found;
    for (const DeviceInfo& d : devices) found.push_back(d.guid);
    return found;
}

// The studio with three boards, the first of them off the bus.
std::string studioWithoutTheFirstBoard() {
    const QByteArray text = QByteArray::fromStdString(tarn_test::studioWithThreeVTR08s());
    QJsonObject scenario = QJsonDocument::fromJson(text).object();
    QJsonArray controllers = scenario["controllers"].toArray();
    QJsonObject controller = controllers[0].toObject();
    QJsonArray nodes = controller["nodes"].toArray();
    for (qsizetype i = 0; i < nodes.size(); ++i) {
        QJsonObject node = nodes[i].toObject();
        const UInt64 guid = std::stoull(node["guid"].toString().toStdString(), nullptr, 16);
        if (guid == kStudioVTR08s[0]) node["present"] = false;
        nodes[i] = node;
    }
    controller["nodes"] = nodes;
    controllers[0] = controller;
    scenario["controllers"] = controllers;
    return QJsonDocument(scenario).toJson().toStdString();
}

using PresetCoverageTest = StudioControllerFixture;

TEST_F(PresetCoverageTest, TheDevicesAPresetLeavesAreThoseTheEnablersRestoreWouldLeave) {
    const std::string presets = "/Library/Application Support/Tarn/Manager/Presets/Studio ";
    struct Case {
        const char* what;
        std::string scenario;  // empty: the built-in studio
        const char* preset;
        std::vector<UInt64> left;
    };
    const Case cases[] = {
        {"every device by its GUID", "", "48000", {}},
        // The preset's board is there: the two others are not in it.
        {"two more boards", tarn_test::studioWithThreeVTR08s(), "48000", {kStudioVTR08s[1], kStudioVTR08s[2]}},
        // The preset's board is missing: the first spare board stands in, the second is left.
        {"a spare stands in", studioWithoutTheFirstBoard(), "48000", {kStudioVTR08s[2]}},
        // The board cannot run at 96 kHz: the preset at that rate has no place for it.
        {"a preset without the board", "", "96000", {kStudioVTR08s[0]}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        startNetwork(c.scenario.empty() ? fwsim::SimNetwork::defaultStudio()
                                        : fwsim::SimNetwork::fromScenarioText(c.scenario));
        {
            CTarnCMBusContainer container;
            const PresetCoverage coverage = coverageOf(container, presets + c.preset + ".tnx",
                                                       static_cast<UInt32>(std::stoul(c.preset)),
                                                       deviceFactsOf(container));
            EXPECT_TRUE(coverage.readable);
            EXPECT_EQ(guids(coverage.notHeld), c.left);
        }
        closeNetwork();
    }
}

// A preset the enabler cannot read as a configuration (one that is XML and no configuration, or no longer there)
// holds no device: it is not "a preset that leaves nothing out".
TEST_F(PresetCoverageTest, APresetTheEnablerCannotReadHoldsNoDevice) {
    const std::string presets = "/Library/Application Support/Tarn/Manager/Presets/";
    writeFile(presets + "Not A Configuration.tnx", "<Mixer><IEEE1394Device/></Mixer>\n");
    startNetwork(fwsim::SimNetwork::defaultStudio());
    CTarnCMBusContainer container;
    for (const char* name : {"Not A Configuration.tnx", "Gone.tnx"}) {
        SCOPED_TRACE(name);
        const PresetCoverage coverage = coverageOf(container, presets + name, 48000, deviceFactsOf(container));
        EXPECT_FALSE(coverage.readable);
        EXPECT_FALSE(coverage.holds(0x4C7E150000000001ull));
    }
    EXPECT_TRUE(coverageOf(container, presets + "Studio 48000.tnx", 48000, deviceFactsOf(container))
                    .holds(0x4C7E150000000001ull));
}

TEST_F(PresetCoverageTest, EachDeviceIsNamedOnceAndNamesThatWouldReadTheSameTakeTheGuid) {
    const std::vector<DeviceInfo> left = {device("VTR08", 8007688, 8, 0x7A30080000000001),
                                          device("VTR08", 8007688, 8, 0x7A30080000000002),
                                          device("VTR08", 8007688, 8, 0x7A30080000000003),
                                          device("KSV Device", 5013013, 0xF00007, 0x4C7E15F000070002),
                                          device("QD4", 5013013, 212, 0x4C7E1500000A0D42)};
    // The devices present: the left ones, and a second QD4 that reads as the one left.
    const std::map<UInt64, DeviceFacts> facts = {{0x7A30080000000001, {"VTR08", {}, "VTR08"}},
                                                 {0x7A30080000000003, {"Keys", {}, "VTR08"}},
                                                 {0x4C7E15F000070002, {"KSV 2", {}, "KSV Device"}},
                                                 {0x4C7E1500000A0D41, {"QD4", {}, "QD4"}},
                                                 {0x4C7E1500000A0D42, {"QD4", {}, "QD4"}}};
    EXPECT_EQ(Read(deviceNames(left, facts)),
              (std::vector<std::string>{"VTR08 (GUID 7a30080000000001)", "VTR08 (GUID 7a30080000000002)",
                                        "VTR08 \"Keys\"", "KSV Device \"KSV 2\"", "QD4 (GUID 4c7e1500000a0d42)"}));
    // A nickname in conjoining jamo reads like the same word in precomposed Hangul: both take their GUIDs.
    const std::string hangul = "\xEB\xA6\xAC\xEB\x93\xAC";  // "리듬"
    const std::string jamo = "\xE1\x84\x85\xE1\x85\xB5\xE1\x84\x83\xE1\x85\xB3\xE1\x86\xB7";
    EXPECT_EQ(Read(deviceNames({device("VTR08", 8007688, 8, 0x7A30080000000004)},
                               {{0x7A30080000000004, {hangul, {}, "VTR08"}}, {0x7A30080000000005, {jamo, {}, "VTR08"}}})),
              (std::vector<std::string>{"VTR08 \"" + hangul + "\" (GUID 7a30080000000004)"}));
    EXPECT_EQ(nameList({"A"}), "the A");
    EXPECT_EQ(nameList({"A", "B"}), "the A and the B");
    EXPECT_EQ(nameList({"A", "B", "C"}), "the A, the B and the C");
    EXPECT_EQ(presetTitle("/Library/Application Support/Tarn/Manager/Presets/Studio 48000.tnx"), "Studio 48000");
    EXPECT_EQ(presetTitle("live.mix.tnx"), "live.mix");
}

// Devices left out for the same rates share one sentence, whether the preset gives them no place (and they cannot
// run at its rate) or gave them one they did not take.
TEST_F(PresetCoverageTest, DevicesLeftOutForTheSameRatesShareOneSentence) {
    CTarnCMDoc preset("/Library/Application Support/Tarn/Manager/Presets/Studio 88200.tnx");
    preset.m_targets = {device("KSV Device", 5013013, 0xF00007, 0x4C7E15F000070001)};
    PresetCoverage coverage;
    coverage.readable = true;
    coverage.notHeld = {device("ZK16", 5013013, 0x120, 0x4C7E15000A120002),
                        device("QD4", 5013013, 212, 0x4C7E1500000A0D42)};
    coverage.refusedRate = {device("KSV Device", 5013013, 0xF00007, 0x4C7E15F000070001)};
    const std::map<UInt64, DeviceFacts> facts = {
        {0x4C7E15000A120002, {"", {44100, 48000}, "ZK16", true}},
        {0x4C7E1500000A0D42, {"", {44100, 48000, 88200, 96000}, "QD4", true}},
        {0x4C7E15F000070001, {"Synth Wall", {48000, 44100}, "KSV Device", true}}};
    EXPECT_EQ(platform::WithoutIsolation(presetNote(88200, preset, coverage, facts)),
              "The change loads the preset \"Studio 88200\".\n"
              "At 88.2 kHz the ZK16 and the KSV Device \"Synth Wall\" are left out: they run at 44.1 and 48 kHz only.\n"
              "At 88.2 kHz the QD4 is left out: the preset for that rate has no place for it.");
}

}  // namespace

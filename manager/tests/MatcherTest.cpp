// The preset matcher: the presets and the device table it reads, and which preset it picks for the devices present
// as the enabler's pairing (told here as each preset's coverage) says each preset holds them.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "CTarnCMDocCtrl.h"
#include "CTarnPreference.h"
#include "DeviceInfo.h"
#include "ManagerTestEnvironment.h"
#include "PresetCoverage.h"

namespace {

constexpr const char* kPresets = "/Library/Application Support/Tarn/Manager/Test Presets/";

DeviceInfo device(const std::string& model, unsigned long modelID, UInt64 guid = 0) {
    DeviceInfo info;
    info.model = model;
    info.modelID = modelID;
    info.guid = guid;
    return info;
}

struct Target {
    std::string model;
    unsigned long modelID;
};

// A preset as the enabler writes one, reduced to what the matcher reads.
std::string presetText(const std::vector<Target>& targets, unsigned long rate) {
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<TarnConfiguration><IEEE1394Bus>";
    for (const Target& t : targets)
        text += "<IEEE1394Device vendor=\"Velmor\" model=\"" + t.model + "\" vendorID=\"5013013\" modelID=\"" +
                std::to_string(t.modelID) + "\"><NodeControlPlugProfile profileSampleRate=\"" + std::to_string(rate) +
                "\"/></IEEE1394Device>";
    return text + "</IEEE1394Bus></TarnConfiguration>\n";
}

struct Row {
    std::string model;
    unsigned long modelID;
    unsigned long rate;
};

class MatcherTest : public ManagerTestEnvironment {
protected:
    // The application's property list names the test preset folder and these device rows.
    void writePropertyList(const std::vector<Row>& rows, const std::string& presets = kPresets) {
        std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                           "<key>CONFIGURATION_PATH</key><string>" + presets + "</string><key>DEVICE</key><array>";
        for (const Row& row : rows)
            text += "<dict><key>vendor</key><string>Velmor</string><key>model</key><string>" + row.model +
                    "</string><key>modelID</key><string>" + std::to_string(row.modelID) +
                    "</string><key>samplingrate</key><string>" + std::to_string(row.rate) + "</string></dict>";
        writeFile(std::string(kApplication) + "/Contents/Resources/TarnManager.plist", text + "</array></dict></plist>\n");
    }
    void writePreset(const std::string& name, const std::vector<Target>& targets, unsigned long rate) {
        writeFile(kPresets + name, presetText(targets, rate));
    }
    static std::string presetPath(const std::string& name) { return kPresets + name; }

    // What a lookup answered.
    struct Result {
        bool found = false;
        unsigned long rate = 0;
        std::string path;
        std::string guid;
        std::string name;
        bool showProgress = false;
    };
    // The matcher's answer, `guid` being the GUID text of the device the current preset was chosen for.
    Result match(const std::vector<DeviceInfo>& devices, unsigned long rate, bool usePreferences, bool rateWindow,
                 const PresetCoverages& coverages, const std::string& guid = {}) {
        Result r;
        r.rate = rate;
        r.guid = guid;
        r.found = m_docs.GetConfigurationInfo(devices, r.rate, r.path, r.guid, r.name, usePreferences, rateWindow,
                                              r.showProgress, coverages);
        return r;
    }
    // The enabler's pairing as the matcher is told it: of the devices present, those each preset (by file name)
    // holds; a preset in `unreadable` is one the enabler cannot read. A preset joins the devices it holds to the
    // computer, unless `joined` names those it joins.
    static PresetCoverages pairing(const std::vector<DeviceInfo>& present,
                                   const std::map<std::string, std::vector<UInt64>>& held,
                                   const std::set<std::string>& unreadable = {},
                                   const std::map<std::string, std::vector<UInt64>>& joined = {}) {
        PresetCoverages coverages;
        for (const auto& [name, guids] : held) {
            PresetCoverage& coverage = coverages[presetPath(name)];
            coverage.readable = unreadable.count(name) == 0;
            const auto joins = joined.find(name);
            coverage.joined = joins != joined.end() ? joins->second : guids;
            for (const DeviceInfo& device : present) {
                if (device.modelID != 0 && std::find(guids.begin(), guids.end(), device.guid) == guids.end())
                    coverage.notHeld.push_back(device);
            }
        }
        return coverages;
    }
    void init() { ASSERT_TRUE(m_docs.InitTarnCMDocCtrl()); }

    CTarnCMDocCtrl m_docs;
};

TEST(GuidText, LowerCaseHexadecimalWithoutLeadingZeros) {
    const std::pair<UInt64, const char*> cases[] = {
        {0x000A270000000001ull, "a270000000001"}, {0x4C7E150000000001ull, "4c7e150000000001"}, {0, "0"},
        {0xFFFFFFFFFFFFFFFFull, "ffffffffffffffff"}};
    for (const auto& [guid, text] : cases) EXPECT_EQ(guidText(guid), text);
}

TEST_F(MatcherTest, APresetGivesItsTargetsAndItsRate) {
    writePreset("one.tnx", {{"Tarn Test Node", 61695}}, 48000);
    CTarnCMDoc doc(presetPath("one.tnx"));
    ASSERT_TRUE(doc.LoadDeviceListTable());
    EXPECT_EQ(doc.m_profileSampleRate, 48000u);
    ASSERT_EQ(doc.m_targets.size(), 1u);
    EXPECT_EQ(doc.m_targets[0].vendorID, 5013013u);
    EXPECT_EQ(doc.m_targets[0].model, "Tarn Test Node");
    CTarnCMDoc missing(presetPath("missing.tnx"));
    EXPECT_FALSE(missing.LoadDeviceListTable());
}

TEST_F(MatcherTest, OnlyNamesEndingInTheExtensionArePresetsAndUnparsableOnesAreDropped) {
    writePropertyList({{"Tarn Test Node", 61695, 48000}});
    writePreset("caps.TNX", {{"Tarn Test Node", 61695}}, 48000);
    writePreset("more.tnx.bak", {{"Tarn Test Node", 61695}}, 48000);
    EXPECT_FALSE(m_docs.InitTarnCMDocCtrl());
    EXPECT_TRUE(m_docs.m_docs.empty());

    writeFile(presetPath("broken.tnx"), "<TarnConfiguration><IEEE1394Device>");
    writePreset("good.tnx", {{"Tarn Test Node", 61695}}, 48000);
    CTarnCMDocCtrl docs;
    ASSERT_TRUE(docs.InitTarnCMDocCtrl());
    ASSERT_EQ(docs.m_docs.size(), 1u);
    EXPECT_EQ(docs.m_docs[0]->m_path, presetPath("good.tnx"));
    ASSERT_EQ(docs.m_deviceTable.size(), 1u);
    EXPECT_EQ(docs.m_deviceTable[0].submodel, "Tarn Test Node");  // no submodel: the model
}

// A preset folder and a preset named beyond Mac Roman ("Ørsted", "Сцена"), for a model named so: the folder and the
// file are found as the file system holds their names, and the model's row by the name the device gives.
TEST_F(MatcherTest, PresetsAndModelsNamedBeyondMacRomanAreFoundAndMatched) {
    const std::string orsted = "\xC3\x98rsted";                            // "Ø" is in Mac Roman
    const std::string scene = "\xD0\xA1\xD1\x86\xD0\xB5\xD0\xBD\xD0\xB0";  // "Сцена": none of it is
    const std::string folder = "/Library/Application Support/Tarn/Manager/" + orsted + " " + scene + "/";
    const std::string model = "Z\xC3\xBCrich " + scene;
    writePropertyList({{model, 61695, 48000}}, folder);
    writeFile(folder + "B\xC3\xBChne " + scene + ".tnx", presetText({{model, 61695}}, 48000));
    init();
    std::vector<DeviceInfo> devices = {device(model + " 2", 61695, 1)};
    m_docs.ComplementDeviceInfo(&devices);
    EXPECT_EQ(devices[0].submodel, model);
    PresetCoverages coverages;
    PresetCoverage& holds = coverages[folder + "B\xC3\xBChne " + scene + ".tnx"];
    holds.readable = true;
    holds.joined = {1};
    const Result r = match(devices, 48000, false, false, coverages);
    ASSERT_TRUE(r.found);
    EXPECT_EQ(r.path, folder + "B\xC3\xBChne " + scene + ".tnx");
    EXPECT_EQ(r.name, "B\xC3\xBChne " + scene);
}

// A device the table does not list stays, without a submodel: a preset may hold it all the same.
TEST_F(MatcherTest, ComplementingNamesTheRowAndKeepsTheComputerAndUnknownDevices) {
    writePropertyList({{"Tarn Test Node", 61695, 48000}, {"QD4", 212, 44100}});
    writePreset("p.tnx", {{"Tarn Test Node", 61695}}, 48000);
    init();
    std::vector<DeviceInfo> devices = {device("QD4 mk2", 212), device("Stranger", 7), device("Tarn Test Node B", 61695),
                                       device("", 0)};
    m_docs.ComplementDeviceInfo(&devices);
    ASSERT_EQ(devices.size(), 4u);
    EXPECT_EQ(devices[0].submodel, "QD4");
    EXPECT_EQ(devices[1].model, "Stranger");
    EXPECT_EQ(devices[1].submodel, "");
    EXPECT_EQ(devices[2].submodel, "Tarn Test Node");
    EXPECT_EQ(devices[3].modelID, 0u);
}

TEST_F(MatcherTest, NoPresetAtTheRateAnswersFalse) {
    writePropertyList({{"Tarn Test Node", 61695, 48000}});
    writePreset("p.tnx", {{"Tarn Test Node", 61695}}, 48000);
    init();
    const std::vector<DeviceInfo> devices = {device("Tarn Test Node A", 61695, 1)};
    const PresetCoverages coverages = pairing(devices, {{"p.tnx", {1}}});
    EXPECT_FALSE(match(devices, 96000, false, false, coverages).found);
    const Result r = match(devices, 48000, false, false, coverages);
    EXPECT_TRUE(r.found);
    EXPECT_EQ(r.name, "p");  // the preset's title
}

// Which preset fits is the enabler's pairing alone: a preset at the rate fits when it holds a device of those the
// matcher considers and joins one it holds to the computer (else it connects nothing). Its targets naming the
// devices' model says nothing (a preset made for a model may pair with none of the devices present), and the
// computer's own device is never one it holds.
TEST_F(MatcherTest, APresetFitsOnlyWhereTheEnablersPairingHoldsADevice) {
    writePropertyList({{"QD4", 212, 48000}, {"VTR08", 8, 48000}});
    writePreset("a.tnx", {{"QD4", 212}, {"VTR08", 8}}, 48000);
    writePreset("b.tnx", {{"RJ6", 230}}, 48000);
    init();
    const DeviceInfo computer = device("", 0, 0);
    const DeviceInfo qd4 = device("QD4", 212, 0x4D);
    const DeviceInfo board = device("VTR08", 8, 0x08);
    const std::vector<DeviceInfo> devices = {computer, qd4, board};
    struct Case {
        const char* what;
        std::map<std::string, std::vector<UInt64>> held;
        std::set<std::string> unreadable;
        bool found;
        const char* path;
        const char* guid;
        std::map<std::string, std::vector<UInt64>> joined = {};
    };
    const Case cases[] = {
        {"the preset naming the models holds none of them", {{"a.tnx", {}}, {"b.tnx", {0x08}}}, {}, true, "b.tnx", "8"},
        {"no preset holds a device", {{"a.tnx", {}}, {"b.tnx", {}}}, {}, false, "", ""},
        {"the first device a preset holds", {{"a.tnx", {0x08}}, {"b.tnx", {0x4D}}}, {}, true, "b.tnx", "4d"},
        {"a preset the enabler cannot read holds nothing", {{"a.tnx", {0x4D}}, {"b.tnx", {}}}, {"a.tnx"}, false, "",
         ""},
        {"a preset the enabler was not asked about holds nothing", {{"b.tnx", {}}}, {}, false, "", ""},
        {"a preset that joins none of its devices to the computer connects nothing",
         {{"a.tnx", {0x08, 0x4D}}, {"b.tnx", {}}}, {}, false, "", "", {{"a.tnx", {}}}},
        {"the device joined to the computer connects the studio: the first device it holds is chosen",
         {{"a.tnx", {0x08, 0x4D}}}, {}, true, "a.tnx", "4d", {{"a.tnx", {0x08}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Result r = match(devices, 48000, false, false, pairing(devices, c.held, c.unreadable, c.joined));
        EXPECT_EQ(r.found, c.found);
        if (!c.found) continue;
        EXPECT_EQ(r.path, presetPath(c.path));
        EXPECT_EQ(r.guid, c.guid);
    }
}

// Where no preset at the rate fits, the first preset at the rate the enabler cannot read is the reason.
TEST_F(MatcherTest, APresetTheEnablerCannotReadIsFoundAsTheReason) {
    writePropertyList({{"QD4", 212, 48000}});
    writePreset("a.tnx", {{"QD4", 212}}, 96000);
    writePreset("b.tnx", {{"QD4", 212}}, 48000);
    init();
    const std::vector<DeviceInfo> devices = {device("QD4", 212, 0x4D)};
    const PresetCoverages coverages = pairing(devices, {{"a.tnx", {0x4D}}, {"b.tnx", {0x4D}}}, {"a.tnx", "b.tnx"});
    ASSERT_NE(m_docs.unreadablePresetAt(96000, coverages), nullptr);
    EXPECT_EQ(m_docs.unreadablePresetAt(96000, coverages)->m_path, presetPath("a.tnx"));
    EXPECT_EQ(m_docs.unreadablePresetAt(44100, coverages), nullptr);
    EXPECT_EQ(m_docs.unreadablePresetAt(48000, pairing(devices, {{"b.tnx", {0x4D}}})), nullptr);
}

TEST_F(MatcherTest, TheSameDeviceIsRestoredSilentlyAndAnotherOfItsModelWithProgress) {
    writePropertyList({{"Tarn Test Node", 61695, 48000}});
    writePreset("p.tnx", {{"Tarn Test Node", 61695}}, 44100);
    writePreset("q.tnx", {{"Tarn Test Node", 61695}}, 48000);
    init();
    setConfigPathToPreference(presetPath("p.tnx"));
    setSampleRateToPreference(44100);
    setRestoreGUIDToPreference("4c7e150000000002");
    const std::vector<DeviceInfo> sameDevice = {device("Tarn Test Node B", 61695, 0x4C7E150000000002ull)};
    Result same = match(sameDevice, 48000, true, false,
                        pairing(sameDevice, {{"p.tnx", {0x4C7E150000000002ull}}, {"q.tnx", {0x4C7E150000000002ull}}}));
    EXPECT_TRUE(same.found);
    EXPECT_FALSE(same.showProgress);
    EXPECT_EQ(same.path, presetPath("p.tnx"));
    EXPECT_EQ(same.rate, 44100u);
    EXPECT_EQ(same.guid, "4c7e150000000002");
    EXPECT_EQ(same.name, "p");

    // Another node of the model, which the stored preset holds too: the stored rate is dropped for the row's, and a
    // preset at that rate is loaded with progress.
    const std::vector<DeviceInfo> other = {device("Tarn Test Node A", 61695, 0x4C7E150000000001ull)};
    const PresetCoverages both =
        pairing(other, {{"p.tnx", {0x4C7E150000000001ull}}, {"q.tnx", {0x4C7E150000000001ull}}});
    Result r = match(other, 48000, true, false, both);
    EXPECT_TRUE(r.found);
    EXPECT_TRUE(r.showProgress);
    EXPECT_EQ(r.path, presetPath("q.tnx"));
    EXPECT_EQ(r.rate, 48000u);
    EXPECT_EQ(r.guid, "4c7e150000000001");
    // Without a preset at the row's rate holding it, nothing fits.
    EXPECT_FALSE(match(other, 48000, true, false, pairing(other, {{"p.tnx", {0x4C7E150000000001ull}}})).found);
    // The stored preset that no longer holds the stored device is no silent restore either.
    EXPECT_FALSE(match(sameDevice, 48000, true, false, pairing(sameDevice, {{"p.tnx", {}}, {"q.tnx", {}}})).found);
}

TEST_F(MatcherTest, TheFallbackRateIsTheLastRecognisedDevicesRow) {
    writePropertyList({{"Tarn Test Node", 61695, 44100}, {"QD4", 212, 96000}});
    writePreset("at44.tnx", {{"Tarn Test Node", 61695}}, 44100);
    writePreset("at96.tnx", {{"Tarn Test Node", 61695}}, 96000);
    init();
    const std::vector<DeviceInfo> devices = {device("Tarn Test Node A", 61695, 1), device("QD4", 212, 2),
                                             device("Stranger", 7, 3), device("", 0)};
    const PresetCoverages coverages = pairing(devices, {{"at44.tnx", {1, 3}}, {"at96.tnx", {1, 3}}});
    Result r = match(devices, 48000, true, false, coverages);  // nothing stored yet
    EXPECT_TRUE(r.found);
    EXPECT_EQ(r.rate, 96000u);
    EXPECT_EQ(r.path, presetPath("at96.tnx"));
    EXPECT_EQ(r.guid, "1");
    EXPECT_TRUE(r.showProgress);
    // Without the preferences the rate asked for stands.
    EXPECT_FALSE(match(devices, 48000, false, false, coverages).found);
    // A device the table does not know is one a preset is chosen for where the pairing holds it; its row gives no
    // rate, so the fallback stays that of the last device the table knows.
    r = match(devices, 96000, false, false, pairing(devices, {{"at96.tnx", {3}}}));
    EXPECT_TRUE(r.found);
    EXPECT_EQ(r.path, presetPath("at96.tnx"));
    EXPECT_EQ(r.guid, "3");
    const std::vector<DeviceInfo> strangerLast = {device("QD4", 212, 2), device("Stranger", 7, 3)};
    r = match(strangerLast, 48000, true, false, pairing(strangerLast, {{"at96.tnx", {3}}}));
    EXPECT_TRUE(r.found);
    EXPECT_EQ(r.rate, 96000u);
    EXPECT_EQ(r.guid, "3");
}

// A rate change keeps to the device the current preset was chosen for while a preset at the new rate holds it; where
// none does (the device cannot run at the rate), or nothing was loaded yet, the change goes to the first device a
// preset at the rate holds.
TEST_F(MatcherTest, ARateChangeKeepsToTheDeviceOfTheCurrentPresetWhereAPresetAtTheRateHoldsIt) {
    writePropertyList({{"Tarn Test Node", 61695, 48000}, {"VTR08", 8, 48000}});
    writePreset("at44.tnx", {{"VTR08", 8}, {"Tarn Test Node", 61695}}, 44100);
    writePreset("at48.tnx", {{"Tarn Test Node", 61695}, {"VTR08", 8}}, 48000);
    writePreset("at96.tnx", {{"Tarn Test Node", 61695}}, 96000);
    init();
    const DeviceInfo board = device("VTR08", 8, 0x1);
    const DeviceInfo nodeA = device("Tarn Test Node A", 61695, 0xA);
    const DeviceInfo nodeB = device("Tarn Test Node B", 61695, 0xB);
    const std::vector<DeviceInfo> devices = {board, nodeA, nodeB};
    // The presets at 44.1 and 48 kHz hold every device; the one at 96 kHz has no place for the board.
    const PresetCoverages coverages =
        pairing(devices, {{"at44.tnx", {0x1, 0xA, 0xB}}, {"at48.tnx", {0x1, 0xA, 0xB}}, {"at96.tnx", {0xA, 0xB}}});

    struct Case {
        const char* what;
        const char* loadedFor;  // the GUID text of the device the current preset was chosen for; empty: none
        unsigned long rate;
        bool found;
        const char* path;
        const char* guid;
    };
    const Case cases[] = {
        {"nothing loaded", "", 96000, true, "at96.tnx", "a"},
        {"the current preset's device at another rate", "b", 44100, true, "at44.tnx", "b"},
        {"the current preset's device cannot run at the rate", "1", 96000, true, "at96.tnx", "a"},
        {"no preset at the rate", "1", 88200, false, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Result r = match(devices, c.rate, false, true, coverages, c.loadedFor);
        EXPECT_EQ(r.found, c.found);
        if (!c.found) continue;
        EXPECT_EQ(r.path, presetPath(c.path));
        EXPECT_EQ(r.guid, c.guid);
        EXPECT_TRUE(r.showProgress);
    }
}

}  // namespace

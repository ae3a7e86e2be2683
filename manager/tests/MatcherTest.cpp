#include <gtest/gtest.h>

#include "CTarnCMDocCtrl.h"
#include "CTarnPreference.h"
#include "DeviceInfo.h"
#include "ManagerTestEnvironment.h"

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
    void writePropertyList(const std::vector<Row>& rows) {
        std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                           "<key>CONFIGURATION_PATH</key><string>" + std::string(kPresets) + "</string><key>DEVICE</key><array>";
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
    Result match(const std::vector<DeviceInfo>& devices, unsigned long rate, bool usePreferences, bool rateWindow) {
        Result r;
        r.rate = rate;
        r.found = m_docs.GetConfigurationInfo(devices, r.rate, r.path, r.guid, r.name, usePreferences, rateWindow,
                                              r.showProgress);
        return r;
    }
    void init() { ASSERT_TRUE(m_docs.InitTarnCMDocCtrl()); }

    CTarnCMDocCtrl m_docs;
};

TEST(ModelRule, PrefixesMatchOneWayAndModelIdTwoMatchesOnlyTwo) {
    struct Case { DeviceInfo device; DeviceInfo target; bool matches; };
    const Case cases[] = {
        {device("Tarn Test Node A", 61695), device("Tarn Test Node", 61695), true},
        {device("Tarn Test Node", 61695), device("Tarn Test Node A", 61695), false},
        {device("QD4", 212), device("", 0), true},
        {device("Anything", 2), device("Else", 2), true},
        {device("QD4", 2), device("QD4", 212), false},
        {device("QD4", 212), device("QD4", 2), false},
        {device("qd4", 212), device("QD4", 212), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(modelMatches(c.device, c.target), c.matches) << c.device.model << " / " << c.target.model;
}

TEST(GuidText, LowerCaseHexadecimalWithoutLeadingZeros) {
    const std::pair<UInt64, const char*> cases[] = {
        {0x000A270000000001ull, "a270000000001"}, {0x4C7E150000000001ull, "4c7e150000000001"}, {0, "0"},
        {0xFFFFFFFFFFFFFFFFull, "ffffffffffffffff"}};
    for (const auto& [guid, text] : cases) EXPECT_EQ(guidText(guid), text);
}

TEST_F(MatcherTest, ATargetMatchesOnlyAtThePresetsOwnRateAndNeverTheComputer) {
    writePreset("one.tnx", {{"Tarn Test Node", 61695}}, 48000);
    CTarnCMDoc doc(presetPath("one.tnx"));
    ASSERT_TRUE(doc.LoadDeviceListTable());
    EXPECT_EQ(doc.m_profileSampleRate, 48000u);
    ASSERT_EQ(doc.m_targets.size(), 1u);
    EXPECT_EQ(doc.m_targets[0].vendorID, 5013013u);
    DeviceInfo node = device("Tarn Test Node A", 61695);
    EXPECT_FALSE(doc.isTargetMatching(&node, 96000, false));
    EXPECT_TRUE(doc.isTargetMatching(&node, 48000, false));
    EXPECT_EQ(doc.m_name, "Tarn Test Node A");
    DeviceInfo computer = device("Tarn Test Node A", 0);
    EXPECT_FALSE(doc.isTargetMatching(&computer, 48000, false));
    EXPECT_EQ(doc.m_name, "");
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

TEST_F(MatcherTest, ComplementingKeepsTheComputerNamesTheRowAndDropsUnknownDevices) {
    writePropertyList({{"Tarn Test Node", 61695, 48000}, {"QD4", 212, 44100}});
    writePreset("p.tnx", {{"Tarn Test Node", 61695}}, 48000);
    init();
    std::vector<DeviceInfo> devices = {device("QD4 mk2", 212), device("Stranger", 7), device("Tarn Test Node B", 61695),
                                       device("", 0)};
    m_docs.ComplementDeviceInfo(&devices);
    ASSERT_EQ(devices.size(), 3u);
    EXPECT_EQ(devices[0].submodel, "QD4");
    EXPECT_EQ(devices[1].submodel, "Tarn Test Node");
    EXPECT_EQ(devices[2].modelID, 0u);
}

TEST_F(MatcherTest, NoPresetAtTheRateAnswersFalse) {
    writePropertyList({{"Tarn Test Node", 61695, 48000}});
    writePreset("p.tnx", {{"Tarn Test Node", 61695}}, 48000);
    init();
    EXPECT_FALSE(match({device("Tarn Test Node A", 61695, 1)}, 96000, false, false).found);
    EXPECT_TRUE(match({device("Tarn Test Node A", 61695, 1)}, 48000, false, false).found);
}

TEST_F(MatcherTest, TheSameDeviceIsRestoredSilentlyAndAnotherOfItsModelWithProgress) {
    writePropertyList({{"Tarn Test Node", 61695, 48000}});
    writePreset("p.tnx", {{"Tarn Test Node", 61695}}, 44100);
    init();
    setConfigPathToPreference(presetPath("p.tnx"));
    setSampleRateToPreference(44100);
    setRestoreGUIDToPreference("4c7e150000000002");
    const std::vector<DeviceInfo> sameDevice = {device("Tarn Test Node B", 61695, 0x4C7E150000000002ull)};
    Result same = match(sameDevice, 48000, true, false);
    EXPECT_TRUE(same.found);
    EXPECT_FALSE(same.showProgress);
    EXPECT_EQ(same.path, presetPath("p.tnx"));
    EXPECT_EQ(same.rate, 44100u);
    EXPECT_EQ(same.guid, "4c7e150000000002");
    EXPECT_EQ(same.name, "Tarn Test Node B");

    // Another node of the model: the stored rate is dropped for the row's, at which no preset fits...
    const std::vector<DeviceInfo> other = {device("Tarn Test Node A", 61695, 0x4C7E150000000001ull)};
    EXPECT_FALSE(match(other, 48000, true, false).found);
    // ...and a preset at the row's rate is loaded with progress.
    writePreset("q.tnx", {{"Tarn Test Node", 61695}}, 48000);
    CTarnCMDocCtrl docs;
    ASSERT_TRUE(docs.InitTarnCMDocCtrl());
    Result r;
    r.rate = 48000;
    r.found = docs.GetConfigurationInfo(other, r.rate, r.path, r.guid, r.name, true, false, r.showProgress);
    EXPECT_TRUE(r.found);
    EXPECT_TRUE(r.showProgress);
    EXPECT_EQ(r.path, presetPath("q.tnx"));
    EXPECT_EQ(r.rate, 48000u);
    EXPECT_EQ(r.guid, "4c7e150000000001");
}

TEST_F(MatcherTest, TheFallbackRateIsTheLastRecognisedDevicesRow) {
    writePropertyList({{"Tarn Test Node", 61695, 44100}, {"QD4", 212, 96000}});
    writePreset("at44.tnx", {{"Tarn Test Node", 61695}}, 44100);
    writePreset("at96.tnx", {{"Tarn Test Node", 61695}}, 96000);
    init();
    const std::vector<DeviceInfo> devices = {device("Tarn Test Node A", 61695, 1), device("QD4", 212, 2),
                                             device("Stranger", 7, 3), device("", 0)};
    Result r = match(devices, 48000, true, false);  // nothing stored yet
    EXPECT_TRUE(r.found);
    EXPECT_EQ(r.rate, 96000u);
    EXPECT_EQ(r.path, presetPath("at96.tnx"));
    EXPECT_EQ(r.guid, "1");
    EXPECT_TRUE(r.showProgress);
    // Without the preferences the rate asked for stands.
    EXPECT_FALSE(match(devices, 48000, false, false).found);
}

// A rate change keeps to the device the stored preset was chosen for while a preset at the new rate holds it; where
// none does (the device cannot run at the rate), or nothing is stored, the change goes to the first device a preset
// at the rate holds.
TEST_F(MatcherTest, ARateChangeKeepsToTheDeviceOfTheStoredPresetWhereAPresetAtTheRateHoldsIt) {
    writePropertyList({{"Tarn Test Node", 61695, 48000}, {"VTR08", 8, 48000}});
    writePreset("at44.tnx", {{"VTR08", 8}, {"Tarn Test Node", 61695}}, 44100);
    writePreset("at48.tnx", {{"Tarn Test Node", 61695}, {"VTR08", 8}}, 48000);
    writePreset("at96.tnx", {{"Tarn Test Node", 61695}}, 96000);
    init();
    const DeviceInfo board = device("VTR08", 8, 0x1);
    const DeviceInfo nodeA = device("Tarn Test Node A", 61695, 0xA);
    const DeviceInfo nodeB = device("Tarn Test Node B", 61695, 0xB);
    const std::vector<DeviceInfo> devices = {board, nodeA, nodeB};

    struct Case {
        const char* what;
        std::vector<DeviceInfo> loadedFor;  // present when the stored preset was loaded; none: nothing stored
        unsigned long rate;
        bool found;
        const char* path;
        const char* guid;
    };
    const Case cases[] = {
        {"nothing stored", {}, 96000, true, "at96.tnx", "a"},
        {"the stored preset's device at another rate", {nodeB}, 44100, true, "at44.tnx", "b"},
        {"the stored preset's device cannot run at the rate", {board, nodeA}, 96000, true, "at96.tnx", "a"},
        {"no preset at the rate", {board, nodeA}, 88200, false, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        freshPreferences();
        if (!c.loadedFor.empty()) {
            setConfigPathToPreference(presetPath("at48.tnx"));
            ASSERT_TRUE(match(c.loadedFor, 48000, true, false).found);  // the preset matched the first of them
        }
        const Result r = match(devices, c.rate, false, true);
        EXPECT_EQ(r.found, c.found);
        if (!c.found) continue;
        EXPECT_EQ(r.path, presetPath(c.path));
        EXPECT_EQ(r.guid, c.guid);
        EXPECT_TRUE(r.showProgress);
    }
}

// The installed presets, made from the built-in studio, fit that studio's devices at each of the four rates.
TEST_F(MatcherTest, TheStagedPresetsFitTheBuiltInStudioAtEachRate) {
    ASSERT_TRUE(m_docs.InitTarnCMDocCtrl());
    EXPECT_EQ(m_docs.m_docs.size(), 4u);
    EXPECT_EQ(m_docs.m_deviceTable.size(), 8u);
    std::vector<DeviceInfo> studio = {device("Tarn Test Node A", 61695, 0x4C7E150000000001ull),
                                      device("Tarn Test Node B", 61695, 0x4C7E150000000002ull),
                                      device("VTR08", 8, 0x7A30080000000001ull), device("", 0, 0)};
    m_docs.ComplementDeviceInfo(&studio);
    ASSERT_EQ(studio.size(), 4u);
    for (unsigned long rate : {44100ul, 48000ul, 88200ul, 96000ul}) {
        Result r = match(studio, rate, false, false);
        EXPECT_TRUE(r.found) << rate;
        EXPECT_EQ(r.path, "/Library/Application Support/Tarn/Manager/Presets/Studio " + std::to_string(rate) + ".tnx");
        EXPECT_EQ(r.guid, "4c7e150000000001");
        EXPECT_EQ(r.name, "Tarn Test Node A");
    }
}

}  // namespace

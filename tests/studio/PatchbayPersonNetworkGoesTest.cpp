// The network goes while the patchbay applies a document, under a private Xvfb, with only the X server's XTEST mouse
// and keys. The studio is the built-in one beside another bus client's 1000 units. The patchbay applies the
// connection manager's 48 kHz preset, opened with File > Open Template..., and ends: the devices go on streaming and
// hold their units, which the patchbay started again finds taken, and which Apply's disconnection gives back. The
// preset opened again, the daemon is held (SIGSTOP) as Apply is clicked and, once the patchbay waits on it (it says
// so on its standard error), told to end (SIGTERM) and let go (SIGCONT), as a studio quit while Apply looked at the
// network. The patchbay then says what Reload says of a network that has gone and, as it went before Apply
// disconnected anything, that Apply did not change the network; nothing else: no lack of bandwidth, no device blamed.
// Screenshots stay in person-run/PatchbayNetworkGoes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "PatchbaySteps.h"
#include "RoutaAppCommands.h"

namespace fs = std::filesystem;
using namespace studiotest;

namespace {

constexpr const char* kPreset48 = "/Library/Application Support/Tarn/Manager/Presets/Studio 48000.tnx";
constexpr const char* kNetworkGone =
    "TarnRouta: The FireWire network is not available. The document is kept as it is. / The network was not changed.";
// What a program says once a request has waited on the daemon for a while (platform/README.md).
constexpr const char* kWaiting = "IOKit: the simulated FireWire network is slow to answer; waiting for it";

// The built-in studio's devices beside another client of the bus holding 1000 units.
constexpr const char* kStudio = R"({ "name": "Beside another client", "controllers": [ {
  "computer": { "guid": "0x000A270000000001", "speed": 400, "maxRec": 10 },
  "irm": { "bandwidth": 1000 },
  "nodes": [
    { "model": "testnode", "guid": "0x4C7E150000000001", "params": { "modelName": "Tarn Test Node A" } },
    { "model": "testnode", "guid": "0x4C7E150000000002",
      "params": { "modelName": "Tarn Test Node B", "claimAtReset": "keep" } },
    { "model": "ksv", "guid": "0x4C7E15F000070001", "params": { "nickname": "KSV" } },
    { "model": "hb7", "guid": "0x4C7E1500000000D4", "params": { "profile": "qd4" } },
    { "model": "hb7", "guid": "0x4C7E150000120001", "params": { "profile": "zk16" } },
    { "model": "hb7", "guid": "0x4C7E1500000000E6", "params": { "profile": "rj6" } },
    { "model": "hb7", "guid": "0x4C7E1500000000F9", "params": { "profile": "wv9" } },
    { "model": "vtr08", "guid": "0x7A30080000000001", "speed": 200,
      "params": { "modelName": "VTR08", "model": 8, "version": "V1.0" } } ] } ] })";

class PatchbayNetworkGoes : public PatchbaySteps<PatchbayNetworkGoes> {
public:
    static std::string scenario() {
        fs::create_directories(TARN_PERSON_ARTIFACTS);
        const std::string path = std::string(TARN_PERSON_ARTIFACTS) + "/beside-another-client.json";
        std::ofstream(path) << kStudio;
        return path;
    }
    static constexpr std::size_t kFewestDevices = 8;

protected:
    // The preset opened with File > Open Template...: its document in a window of its own, untitled as the one it
    // replaces, taken as the main window, once it offers Apply (the network holds the document it replaces, whose
    // Apply is withdrawn). Empty when it opened, else why not.
    std::string OpenThePreset() {
        const XWindow before = person().mainWindow();
        const std::vector<std::uint32_t> withdrawn = person().applyButtonLook();
        const std::string preset = person().home() + "/Studio 48000.tnx";
        fs::copy_file(std::string(TARN_STUDIO_STAGE_DIR) + kPreset48, preset, fs::copy_options::overwrite_existing);
        if (!person().openThroughDialog([&] { person().chooseMenuItem(cmd_OpenAsTemplate); }, preset)) {
            return "File > Open Template... opened nothing:\n" + person().windowList();
        }
        const XWindow opened = person().x().waitForWindow(
            [&](const XWindow& w) {
                return w.pid == person().routaPid() && !w.popup && w.title == "untitled" && w.id != before.id;
            },
            kStartMs);
        if (opened.id == 0) return "the template did not open untitled:\n" + person().windowList();
        person().takeAsMainWindow(opened);
        if (!person().x().waitUntil([&] { return person().applyButtonLook() != withdrawn; }, kStartMs))
            return "the opened preset does not offer Apply:\n" + person().windowList();
        return {};
    }
    void ClickApply() {
        const XImage now = person().picture();
        const PaneBox apply = person().mainPane(now, PatchbayPanes::applyButton());
        person().clickIn(apply.centreX(), apply.centreY());
    }
    std::size_t TimesWaiting() {
        const std::string log = readFile(person().log("TarnRouta"));
        std::size_t times = 0;
        for (std::size_t at = log.find(kWaiting); at != std::string::npos; at = log.find(kWaiting, at + 1)) ++times;
        return times;
    }
};

TEST_F(PatchbayNetworkGoes, ApplyWhileTheStudioQuitsSaysTheNetworkIsNotAvailable) {
    // The preset applied, and the patchbay gone: the devices hold their streams' units.
    ASSERT_EQ(OpenThePreset(), "");
    const std::size_t applied = person().writesSoFar();
    ClickApply();
    // Apply looks at the network before it loads (a read-back of the studio as it powered up, without links) and
    // reads it back after: the network then holds the preset's links.
    ASSERT_TRUE(person().writtenSays(
        person().readBack(), applied,
        [&](const Configuration& c) { return person().devicesOf(c) == person().m_studio && !c.links.empty(); },
        kApplyMs))
        << "Apply read back no network holding links: " << Configuration::of(person().readBack()).links.size()
        << " links among " << describe(person().devicesOf(Configuration::of(person().readBack())));
    ASSERT_TRUE(person().settle("Apply"));
    ASSERT_EQ(person().toldByRouta(m_since), std::vector<std::string>{}) << "Apply told the person something";
    shot("applied");
    person().routa()->stop(kWindowMs);
    ASSERT_EQ(person().startRouta(), "");

    ASSERT_EQ(OpenThePreset(), "");
    const std::size_t since = person().journalLines();
    const std::size_t waitedBefore = TimesWaiting();
    {
        const std::shared_ptr<void> held = person().holdNetwork();
        ClickApply();
        ASSERT_TRUE(person().x().waitUntil([&] { return TimesWaiting() > waitedBefore; }, kApplyMs))
            << "Apply did not wait on the held network:\n" << person().windowList();
        person().endHeldNetwork();
    }
    const bool told = person().x().waitUntil([&] { return !person().toldByRouta(since).empty(); }, kApplyMs);
    shot("network-gone");
    ASSERT_TRUE(told) << "the patchbay told nothing:\n" << person().windowList();
    EXPECT_EQ(person().toldByRouta(since), std::vector<std::string>{kNetworkGone});
}

}  // namespace

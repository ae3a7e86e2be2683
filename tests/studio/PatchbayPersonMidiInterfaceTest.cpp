// The patchbay as a person works it on the ten-device studio kept as "midi-interface-studio.json", under a private
// Xvfb with only the X server's XTEST mouse and keys: a KSV in its MIDI-interface layout, "Keys Rack" (one audio
// and one MIDI input, four of each out, 44.1 and 48 kHz only), beside the studio KSV "Vocal Booth". The selectors
// of Keys Rack offer its own plugs (one input, four outputs) and a cable from the computer's OUT to its IN is on the
// network after Apply; with Vocal Booth set to 96 kHz in its attributes, Make Only Master leaves Keys Rack at its
// own 48 kHz and names it as its box does ("Keys Rack"). Screenshots of each step stay in
// person-run/PatchbayMidiInterface.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "CAudioAttrDlog.h"
#include "LWindow.h"
#include "NodeViewIds.h"
#include "PPTypes.h"
#include "PatchbaySteps.h"
#include "PlugSelectorIds.h"

using namespace studiotest;

namespace {

using ByColour = std::map<std::uint32_t, std::string>;

const std::string kKeysRack = "4c7e15f000077001";
const std::string kVocalBooth = "4c7e15f000077002";
// How long one look waits for the patchbay's answer while it may still be at work.
constexpr int kAnswerMs = 500;

class PatchbayMidiInterface : public PatchbaySteps<PatchbayMidiInterface> {
public:
    static std::string scenario() { return TARN_MIDI_INTERFACE_STUDIO_SCENARIO; }
    static constexpr std::size_t kFewestDevices = 10;

protected:
    std::string saved() { return person().home() + "/midi-interface.tnc"; }

    // The box of the device, scrolled into view from the panel's top or its end.
    std::optional<NodeBox> boxOf(const std::string& guid) { return person().scrollToBox(s_byColour, guid); }
    // The rows a plug selector shows: it is as high as its rows under its title and margins.
    int rowsOf(const XWindow& selector) {
        const int frame = (selector.width - person().panes().plugSelector.width()) / 2;
        const int content = selector.height - 2 * frame - LWindow::kTitleBarHeight - plugselector::kListMargin;
        return content / plugselector::kRowHeight;
    }
    // The selector a click on a box's IN or OUT opens.
    std::optional<XWindow> selectorOf(const NodeBox& box, bool input) {
        std::set<std::uint32_t> open;
        for (const XWindow& w : person().selectors()) open.insert(w.id);
        person().clickInBox(box, input ? nodeview::kInputArea : nodeview::kOutputArea);
        return person().newWindow([&](const XWindow& w) { return open.count(w.id) == 0 && person().isSelector(w); });
    }
    // Escape closes the plug selector in front, then the next.
    void closeSelectors() {
        for (std::vector<XWindow> open = person().selectors(); !open.empty(); open = person().selectors()) {
            ASSERT_TRUE(person().activateMain());
            person().x().typeKey(kKeyEscape);
            ASSERT_TRUE(person().gone(open.back())) << "Escape did not close the plug selector in front";
        }
    }
    // The box chosen by a click on its body, made the only word-clock master from the Device menu.
    void makeOnlyMaster(const std::string& guid) {
        const std::optional<NodeBox> box = boxOf(guid);
        ASSERT_TRUE(box.has_value()) << guid << "'s box does not show";
        const PaneBox body = person().panes().freeBodySpot(*box);
        person().clickIn(body.centreX(), body.centreY());
        ASSERT_TRUE(person().chooseMenuItem(nodeview::cmd_Master)) << person().windowList();
    }
    // Each message box the patchbay shows now, acknowledged with Return; what they said.
    // A message box may show while the patchbay is at work (it takes the "Working" window's place), and the work
    // goes on once it is acknowledged: each is waited for until the patchbay is done (no "Working" window up) and
    // answers with none up. With no plug selector open, a window of the patchbay titled with its name other than its
    // main window is a message box (one may be as high as a selector's rows).
    // What the patchbay said since journal line `since`.
    std::vector<std::string> acknowledgeNotes(const std::string& step, std::size_t since) {
        const pid_t routa = person().routaPid();
        const auto isNote = [&](const XWindow& w) {
            return !w.popup && w.title == "TarnRouta" && w.id != person().mainWindow().id;
        };
        for (int note = 0; note < 16; ++note) {
            std::optional<XWindow> shown;
            // The first answer may come from a loop that has yet to start the work (the dialog's own, as it
            // closes); a second one comes after the work, or from the loop of a message box it shows.
            int quietAnswers = 0;
            const bool seen = person().x().waitUntil(
                [&] {
                    shown = person().windowOf(routa, isNote);
                    if (shown) return true;
                    const bool quiet = !person().windowOf(routa, PatchbayPerson::isWorking) &&
                                       person().x().settled(person().mainWindow(), kAnswerMs);
                    // The answer may come from the loop of a message box that took the "Working" window's place
                    // meanwhile: it shows by the time the answer does.
                    if (quiet && (shown = person().windowOf(routa, isNote))) return true;
                    quietAnswers = quiet ? quietAnswers + 1 : 0;
                    return quietAnswers == 2;
                },
                kApplyMs);
            EXPECT_TRUE(seen) << step << ": the patchbay neither showed a message box nor became done";
            if (!shown) break;
            EXPECT_TRUE(person().activate(*shown));
            person().x().typeKey(kKeyReturn);
            EXPECT_TRUE(person().gone(*shown)) << step << ": Return did not acknowledge the message box";
        }
        return person().toldByRouta(since);
    }

    static inline ByColour s_byColour;
    static inline bool s_applied = false;  // the cable from the computer to Keys Rack applied
};

TEST_F(PatchbayMidiInterface, OpensTheStudioWithEachDeviceInAColourOfItsOwn) {
    ASSERT_TRUE(person().save(saved())) << "Ctrl+S wrote no document:\n" << person().windowList();
    s_byColour = PatchbayPerson::devicesByColour(saved());
    ASSERT_EQ(s_byColour.size(), person().m_studio.size() + 1) << "the devices do not each have a colour of their own";
    shot("saved");
}

// Vocal Booth made the only master; the computer's OUT, its last plug picked, then Keys Rack's IN: the selector offers
// the one input Keys Rack has (its model's entry in the device table lists four), and picking it makes the cable.
// Keys Rack's OUT offers its four outputs. Apply: the network read back holds the cable, and the patchbay told the
// person nothing.
TEST_F(PatchbayMidiInterface, KeysRacksSelectorsOfferItsOwnPlugsAndItsCableIsAppliedToTheNetwork) {
    NEEDS(!s_byColour.empty(), "OpensTheStudioWithEachDeviceInAColourOfItsOwn");
    ASSERT_NO_FATAL_FAILURE(makeOnlyMaster(kVocalBooth));
    // The computer's box shows at the panel's top, Keys Rack's further down: the output selector stays open while
    // the person scrolls to Keys Rack.
    const std::optional<NodeBox> computer = boxOf("0");
    ASSERT_TRUE(computer.has_value()) << "the computer's box does not show";
    person().clickInBox(*computer, nodeview::kOutputArea);
    const std::optional<XWindow> output = person().pickPlug("computer-outputs", {}, true);
    ASSERT_TRUE(output.has_value()) << "a click on the computer's OUT opened no plug selector:\n"
                                    << person().windowList();
    std::optional<NodeBox> keys = boxOf(kKeysRack);
    ASSERT_TRUE(keys.has_value()) << "Keys Rack's box does not show";
    person().clickInBox(*keys, nodeview::kInputArea);
    const std::optional<XWindow> input = person().pickPlug("keys-rack-inputs", {output->id}, false);
    ASSERT_TRUE(input.has_value()) << "a click on Keys Rack's IN opened no plug selector:\n" << person().windowList();
    EXPECT_EQ(rowsOf(*input), 1) << "Keys Rack's IN offers other inputs than its one";
    ASSERT_NO_FATAL_FAILURE(closeSelectors());
    keys = boxOf(kKeysRack);
    ASSERT_TRUE(keys.has_value()) << "Keys Rack's box does not show";
    const std::optional<XWindow> outputs = selectorOf(*keys, false);
    ASSERT_TRUE(outputs.has_value()) << "a click on Keys Rack's OUT opened no plug selector";
    shot("keys-rack-outputs");
    EXPECT_EQ(rowsOf(*outputs), 4) << "Keys Rack's OUT offers other outputs than its four";
    ASSERT_NO_FATAL_FAILURE(closeSelectors());
    ASSERT_TRUE(person().save(saved())) << "Ctrl+S did not write the document again";
    const auto audio = Configuration::of(saved()).deviceLinksOfType["audio"];
    ASSERT_EQ(audio.count({"0", kKeysRack}), 1u) << "the document holds no cable from the computer to Keys Rack";

    const std::size_t before = person().writesSoFar();
    const XImage now = person().picture();
    const PaneBox apply = person().mainPane(now, PatchbayPanes::applyButton());
    person().clickIn(apply.centreX(), apply.centreY());
    ASSERT_TRUE(person().handOffSays(
        before,
        [&](const Configuration& network) {
            const auto links = network.deviceLinksOfType.find("audio");
            return links != network.deviceLinksOfType.end() &&
                   std::any_of(links->second.begin(), links->second.end(),
                               [](const auto& link) { return link.second == kKeysRack; });
        },
        kApplyMs))
        << "the network read back after Apply carries no audio into Keys Rack";
    ASSERT_TRUE(person().x().waitUntil(
        [&] { return !person().windowOf(person().routaPid(), PatchbayPerson::isWorking); }, kWindowMs))
        << "the Working window stays";
    ASSERT_TRUE(person().settle("Apply"));
    EXPECT_EQ(person().toldByRouta(m_since), std::vector<std::string>{}) << "Apply told the person something";
    shot("applied");
    s_applied = true;
}

// Vocal Booth set to 96 kHz in its attribute dialog (what the patchbay says of the devices that cannot follow is
// acknowledged), then made the only master again: the message names Keys Rack as its box does, once, and Keys
// Rack stays at its own 48 kHz in the saved document.
TEST_F(PatchbayMidiInterface, MakeOnlyMasterAt96kHzLeavesKeysRackAtItsRateAndNamesIt) {
    NEEDS(s_applied, "KeysRacksSelectorsOfferItsOwnPlugsAndItsCableIsAppliedToTheNetwork");
    const std::optional<NodeBox> booth = boxOf(kVocalBooth);
    ASSERT_TRUE(booth.has_value()) << "Vocal Booth's box does not show";
    person().clickInBox(*booth, nodeview::kAttributeArea);
    const std::optional<XWindow> dialog = person().newWindow(person().otherThanMain());
    ASSERT_TRUE(dialog.has_value()) << "no attribute dialog for Vocal Booth:\n" << person().windowList();
    const PaneBox rate = person().paneOnScreen(*dialog, person().panes().audioAttributes, CAudioAttrDlog::kRate);
    person().x().click(rate.centreX(), rate.centreY());
    const auto isPopup = [&](const XWindow& p) { return p.pid == person().routaPid() && p.popup; };
    const XWindow list = person().x().waitForWindow(isPopup, kWindowMs);
    ASSERT_NE(list.id, 0u) << "a click on the rate opened no list:\n" << person().windowList();
    ASSERT_TRUE(person().x().shown(list, kWindowMs)) << "the list of rates was not drawn";
    shot("rates");
    // A master offers 44.1, 48, 88.2 and 96 kHz in that order: the last entry is 96 kHz.
    const std::vector<std::pair<int, int>> entries = popupEntries(person().x().capture(list));
    ASSERT_EQ(entries.size(), 4u) << "Vocal Booth does not offer its four rates";
    person().x().click(list.x + list.width / 2, list.y + (entries.back().first + entries.back().second) / 2);
    ASSERT_TRUE(person().x().waitUntil([&] { return !person().windowOf(person().routaPid(), isPopup); }, kWindowMs));
    shot("96kHz-chosen");
    const PaneBox ok = person().paneOnScreen(*dialog, person().panes().audioAttributes, msg_OK);
    // The dialog goes, then the patchbay changes the rate, saying what it says meanwhile.
    const std::size_t beforeOK = person().journalLines();
    person().x().click(ok.centreX(), ok.centreY());
    ASSERT_TRUE(person().gone(*dialog)) << "OK did not close the attribute dialog";
    const std::vector<std::string> changed = acknowledgeNotes("Vocal Booth at 96 kHz", beforeOK);
    for (const std::string& told : changed) {
        EXPECT_EQ(told.find("KSV Device"), std::string::npos) << "a message names Keys Rack by its model: " << told;
    }

    // Vocal Booth's box, chosen while its dialog was open, shows the focus frame, which hides its colour's
    // edge: Keys Rack's is chosen first, as a person's click moves on.
    const std::optional<NodeBox> keys = boxOf(kKeysRack);
    ASSERT_TRUE(keys.has_value()) << "Keys Rack's box does not show";
    const PaneBox keysBody = person().panes().freeBodySpot(*keys);
    person().clickIn(keysBody.centreX(), keysBody.centreY());
    ASSERT_TRUE(person().settle("Keys Rack chosen"));
    const std::size_t since = person().journalLines();
    ASSERT_NO_FATAL_FAILURE(makeOnlyMaster(kVocalBooth));
    shot("only-master-at-96kHz");
    const std::vector<std::string> told = acknowledgeNotes("Make Only Master at 96 kHz", since);
    ASSERT_EQ(told.size(), 1u) << testing::PrintToString(told);
    EXPECT_NE((told[0] + " / ").find(" / Keys Rack / "), std::string::npos) << told[0];
    EXPECT_EQ(told[0].find("KSV Device"), std::string::npos) << told[0];
    ASSERT_TRUE(person().save(saved())) << "Ctrl+S did not write the document again";
    const Configuration document = Configuration::of(saved());
    EXPECT_EQ(document.rates.at(kVocalBooth), "96000");
    EXPECT_EQ(document.rates.at(kKeysRack), "48000") << "Make Only Master put Keys Rack at another rate";
}

}  // namespace

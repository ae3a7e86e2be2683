// The patchbay as a person works it, on the simulator daemon's studio under a private Xvfb, with only the X
// server's XTEST mouse and keys.
//
// On the built-in studio: the document saved with Ctrl+S through the file dialog; every device's box found by
// scrolling the audio panel with the wheel and clicked, its attribute dialog opened and closed; the computer's box
// too; a device renamed in its attribute dialog and the document saved again; the device made the only
// word-clock master from the Device menu (the enabler loads no configuration without one) and Apply: the "Working"
// window drawn while Apply waits on the network, the network read back names the device anew, the patchbay tells
// of no failure and Apply is withdrawn; a text file and an empty file opened with Ctrl+O, each refused by a message
// naming it, the document kept and its window given the keyboard back; the document saved and Quit, the daemon
// keeping what the applied connections use.
//
// On the generated 62-device studio: the note that the network has more devices than the patchbay is made for,
// read and acknowledged; the panel scrolled to its end with the wheel, then sideways to its right end with Shift
// and the wheel, and the last box clicked; two devices connected through the plug selectors (a box's OUT, a plug,
// another box's IN, a plug) and saved; Apply refused before the network is touched (the daemon's resources and
// plug registers unchanged, nothing read back), naming the device whose word clock is not connected, with the
// "Working" window gone behind the message box; New, after
// which the note is not told again.
//
// After each step the run checks what the files say (the saved documents, the network the patchbay read,
// "$HOME/Tarn/updatetemp.tnc", the enabler's read-back, "cmsave.tnc"), what the daemon's network holds and what
// the patchbay told the person (TARN_ALERT_JOURNAL). Screenshots of each step stay in person-run/<suite> of the
// build folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "CAudioAttrDlog.h"
#include "LWindow.h"
#include "NodeViewIds.h"
#include "PPTypes.h"
#include "PatchbaySteps.h"

namespace fs = std::filesystem;
using namespace studiotest;

namespace {

using ByColour = std::map<std::uint32_t, std::string>;

// The pixels of a picture inside a box, row by row.
std::vector<std::uint32_t> pixelsIn(const XImage& picture, const PaneBox& box) {
    std::vector<std::uint32_t> pixels;
    for (int y = std::max(box.top, 0); y < std::min(box.bottom, picture.height); ++y)
        for (int x = std::max(box.left, 0); x < std::min(box.right, picture.width); ++x) pixels.push_back(picture.at(x, y));
    return pixels;
}

// Whether a band of rows of a picture shows more than one colour: something is drawn there.
bool drawnIn(const XImage& picture, int top, int bottom) {
    std::set<std::uint32_t> colours;
    for (int y = std::max(top, 0); y < std::min(bottom, picture.height); ++y)
        for (int x = 0; x < picture.width; ++x) colours.insert(picture.at(x, y));
    return colours.size() > 1;
}

class PatchbayBuiltInStudio : public PatchbaySteps<PatchbayBuiltInStudio> {
public:
    static std::string scenario() { return {}; }
    static constexpr std::size_t kFewestDevices = 8;

protected:
    std::string first() { return person().home() + "/first.tnc"; }

    static inline ByColour s_byColour;
    static inline std::string s_renamed;  // the device renamed "booth"
    static inline std::vector<std::uint32_t> s_applyWithdrawn;  // the Apply button as the opened document shows it
    static inline std::optional<NetworkSnapshot> s_applied;     // the daemon's network once Apply was done
};

TEST_F(PatchbayBuiltInStudio, SavesTheDocumentWithEachDeviceInAColourOfItsOwn) {
    // The document as the patchbay opened it holds what the network holds: Apply is not offered.
    const XImage opened = person().picture();
    s_applyWithdrawn = pixelsIn(opened, person().mainPane(opened, PatchbayPanes::applyButton()));
    ASSERT_TRUE(person().save(first())) << "Ctrl+S wrote no document:\n" << person().windowList();
    const ByColour byColour = PatchbayPerson::devicesByColour(first());
    EXPECT_EQ(person().devicesOf(Configuration::of(first())), person().m_studio);
    ASSERT_EQ(byColour.size(), person().m_studio.size() + 1) << "the devices do not each have a colour of their own";
    s_byColour = byColour;
    shot("saved");
}

// Scrolls the audio panel from its top to its end with the wheel, clicking each device's icon the first time its
// box shows whole: its attribute dialog opens; the first is closed with Escape, as a person closes a dialog
// without changing anything, the others with Cancel.
TEST_F(PatchbayBuiltInStudio, OpensTheAttributesOfEveryDeviceItScrollsTo) {
    NEEDS(!s_byColour.empty(), "SavesTheDocumentWithEachDeviceInAColourOfItsOwn");
    std::set<std::string> reached;
    person().scrollToTop();
    for (int turn = 0; turn < 400; ++turn) {
        for (const NodeBox& box : person().deviceBoxes(s_byColour, "0")) {
            const std::string guid = s_byColour.at(box.colour);
            if (reached.count(guid) != 0) continue;
            reached.insert(guid);
            person().clickInBox(box, nodeview::kAttributeArea);
            const std::optional<XWindow> dialog = person().newWindow(person().otherThanMain());
            ASSERT_TRUE(dialog.has_value()) << "no attribute dialog for " << guid << " (its box at " << box.left << ","
                                            << box.top << "):\n" << person().windowList();
            if (reached.size() == 1) {
                shot("attribute-dialog");
                ASSERT_TRUE(person().activate(*dialog));
                person().x().typeKey(kKeyEscape);
                ASSERT_TRUE(person().gone(*dialog)) << "Escape did not close the attribute dialog";
            } else {
                ASSERT_TRUE(person().closeAttributeDialog(*dialog, msg_Cancel))
                    << "Cancel did not close the attribute dialog:\n" << person().windowList();
            }
        }
        if (!person().turnWheel(1)) break;
    }
    shot("scrolled-to-the-end");
    EXPECT_EQ(reached, person().m_studio) << "boxes not reached: " << person().m_studio.size() - reached.size();
}

TEST_F(PatchbayBuiltInStudio, OpensTheComputersAttributes) {
    NEEDS(!s_byColour.empty(), "SavesTheDocumentWithEachDeviceInAColourOfItsOwn");
    person().scrollToTop();
    const std::optional<NodeBox> computer = person().boxOf(s_byColour, "0");
    ASSERT_TRUE(computer.has_value()) << "the computer's box does not show at the panel's top";
    person().clickInBox(*computer, nodeview::kAttributeArea);
    const std::optional<XWindow> dialog = person().newWindow(person().otherThanMain());
    shot("computer-attribute-dialog");
    ASSERT_TRUE(dialog.has_value()) << "no attribute dialog for the computer's box:\n" << person().windowList();
    ASSERT_TRUE(person().activate(*dialog));
    person().x().typeKey(kKeyEscape);
    EXPECT_TRUE(person().gone(*dialog)) << "Escape did not close the computer's attribute dialog";
}

// The nickname selected whole in its field with Ctrl+A and replaced by the new one typed; OK; the document saved
// again names the device so.
TEST_F(PatchbayBuiltInStudio, RenamesADeviceInItsAttributesAndSavesIt) {
    NEEDS(!s_byColour.empty(), "SavesTheDocumentWithEachDeviceInAColourOfItsOwn");
    person().scrollToTop();
    const std::vector<NodeBox> devices = person().namedDeviceBoxes(s_byColour, first());
    ASSERT_FALSE(devices.empty()) << "no device that keeps a name in view at the panel's top";
    const std::string renamed = s_byColour.at(devices[0].colour);
    person().clickInBox(devices[0], nodeview::kAttributeArea);
    const std::optional<XWindow> dialog = person().newWindow(person().otherThanMain());
    ASSERT_TRUE(dialog.has_value()) << "no attribute dialog:\n" << person().windowList();
    ASSERT_TRUE(person().hasLayoutSize(*dialog, person().panes().audioAttributes))
        << "the dialog is not the audio attribute dialog its layout makes: " << dialog->width << "x" << dialog->height;
    const PaneBox field = person().paneOnScreen(*dialog, person().panes().audioAttributes, CAudioAttrDlog::kNickname);
    person().x().click(field.centreX(), field.centreY());
    ASSERT_TRUE(person().x().waitUntil([&] { return person().x().focus() == dialog->id; }, kWindowMs))
        << "the attribute dialog did not take the keyboard";
    person().x().pressKeys({kKeyControl, 'a'});
    person().x().typeText("booth");
    shot("nickname-typed");
    ASSERT_TRUE(person().closeAttributeDialog(*dialog, msg_OK)) << "OK did not close the attribute dialog";
    ASSERT_TRUE(person().save(first())) << "Ctrl+S did not write the document again";
    const Configuration saved = Configuration::of(first());
    ASSERT_EQ(saved.nicknames.count(renamed) != 0 ? saved.nicknames.at(renamed) : "", "booth");
    s_renamed = renamed;
    shot("renamed-saved");
}

// The renamed device's box chosen (a click on its body where no control lies), made the only word-clock master
// from the Device menu, and Apply: the "Working" window shows drawn while Apply waits on the network (held by
// stopping the daemon, so that the window is looked at before it can go) and goes when it is done, the network
// read back names the device "booth", the patchbay told the person nothing (no failure), and the Apply button is
// withdrawn, looking as it did for the document the patchbay opened.
TEST_F(PatchbayBuiltInStudio, AppliesTheRenamedDeviceAsTheOnlyMaster) {
    NEEDS(!s_renamed.empty(), "RenamesADeviceInItsAttributesAndSavesIt");
    person().scrollToTop();
    const std::optional<NodeBox> box = person().boxOf(s_byColour, s_renamed);
    ASSERT_TRUE(box.has_value()) << "the renamed device's box does not show at the panel's top";
    const PaneBox body = person().panes().freeBodySpot(*box);
    person().clickIn(body.centreX(), body.centreY());
    ASSERT_TRUE(person().chooseMenuItem(nodeview::cmd_Master)) << person().windowList();
    shot("made-master");
    const std::size_t before = person().writesSoFar();
    const XImage now = person().picture();
    const PaneBox apply = person().mainPane(now, PatchbayPanes::applyButton());
    const std::vector<std::uint32_t> offered = pixelsIn(now, apply);
    EXPECT_TRUE(offered != s_applyWithdrawn) << "the edited document does not offer Apply";
    {
        // The network held while Apply waits on it: the "Working" window it shows first stays, and has been drawn
        // (its title in its title bar, its bar below) before the patchbay went busy.
        const std::shared_ptr<void> held = person().holdNetwork();
        person().clickIn(apply.centreX(), apply.centreY());
        const XWindow working = person().x().waitForWindow(
            [&](const XWindow& w) { return w.pid == person().routaPid() && PatchbayPerson::isWorking(w); }, kWindowMs);
        ASSERT_NE(working.id, 0u) << "Apply showed no \"Working\" window:\n" << person().windowList();
        const int titleBottom = (working.width - person().panes().progress.width()) / 2 + LWindow::kTitleBarHeight;
        const auto drawn = [&] {
            const XImage shown = person().x().capture(working);
            return drawnIn(shown, 0, titleBottom) && drawnIn(shown, titleBottom, shown.height);
        };
        const bool drawnWhileBusy = person().x().waitUntil(drawn, kWindowMs);
        shot("working");
        EXPECT_TRUE(drawnWhileBusy) << "the \"Working\" window shows no title or no bar while Apply waits on the network";
    }
    const bool applied = person().handOffSays(
        before,
        [&](const Configuration& network) {
            return network.nicknames.count(s_renamed) != 0 && network.nicknames.at(s_renamed) == "booth";
        },
        kApplyMs);
    shot("applied");
    ASSERT_TRUE(applied) << "the network read back after Apply does not name " << s_renamed << " \"booth\"";
    EXPECT_TRUE(person().x().waitUntil(
        [&] { return !person().windowOf(person().routaPid(), PatchbayPerson::isWorking); }, kWindowMs))
        << "the Working window stays";
    EXPECT_EQ(person().toldByRouta(m_since), std::vector<std::string>{}) << "Apply told the person something";
    // The network holds what the panels show: Apply is withdrawn until the next edit, greyed as at the start.
    const XImage done = person().picture();
    EXPECT_TRUE(pixelsIn(done, person().mainPane(done, PatchbayPanes::applyButton())) == s_applyWithdrawn)
        << "the Apply button is still offered after Apply";
    s_applied = person().network();
}

// A text file and an empty file opened with Ctrl+O: each refused with a message box that names it, which Return
// acknowledges; the document stays open under its name, and its window has the keyboard again: the second Ctrl+O
// opens the file dialog with no click on the window first.
TEST_F(PatchbayBuiltInStudio, RefusesATextFileAndAnEmptyFileKeepingTheDocument) {
    const std::string title = person().mainWindow().title;
    struct Refused {
        const char* name;
        const char* text;
        const char* said;  // the whole line the journal keeps
    };
    const Refused refused[] = {
        {"notes.tnc", "Session notes: mics on 1-4.\n",
         "TarnRouta: The file \"notes.tnc\" could not be opened: it is not well-formed XML: Start tag expected. "
         "(line 1, column 1)."},
        {"empty.tnc", "", "TarnRouta: The file \"empty.tnc\" could not be opened: it is empty."},
    };
    bool first = true;
    for (const Refused& file : refused) {
        SCOPED_TRACE(file.name);
        const std::string path = person().home() + "/" + file.name;
        std::ofstream(path) << file.text;
        const std::size_t since = person().journalLines();
        ASSERT_TRUE(person().openFile(path, first))
            << "Ctrl+O opened no file dialog, or it stayed:\n" << person().windowList();
        first = false;
        const std::optional<XWindow> note = person().newWindow([&](const XWindow& w) { return person().isNote(w); });
        shot(std::string("refused-") + file.name);
        ASSERT_TRUE(note.has_value()) << "no message box refused " << file.name << ":\n" << person().windowList();
        EXPECT_EQ(person().toldByRouta(since), std::vector<std::string>{file.said});
        ASSERT_TRUE(person().activate(*note));
        person().x().typeKey(kKeyReturn);
        EXPECT_TRUE(person().gone(*note)) << "Return did not acknowledge the message box";
        EXPECT_EQ(person().mainWindow().title, title) << "the document is not the one that was open";
        ASSERT_TRUE(person().x().waitUntil([&] { return person().x().focus() == person().mainWindow().id; }, kWindowMs))
            << "the document's window did not get the keyboard back from the message box";
    }
}

// The applied document saved (Ctrl+S: it has a name, so it is written at once), Quit (Ctrl+Q) ends the patchbay
// without a question, and the daemon, once it has seen it go, still holds what the applied connections use: its
// resource manager's bandwidth and channels and the devices' plug registers are as they were right after Apply.
TEST_F(PatchbayBuiltInStudio, QuitsLeavingTheAppliedNetworkAsItWas) {
    NEEDS(s_applied.has_value(), "AppliesTheRenamedDeviceAsTheOnlyMaster");
    ASSERT_TRUE(person().save(first())) << "Ctrl+S did not write the applied document";
    ASSERT_TRUE(person().activateMain());
    person().x().pressKeys({kKeyControl, 'q'});
    const auto asks = [&](const XWindow& w) { return person().otherThanMain()(w); };
    std::optional<XWindow> question;
    ASSERT_TRUE(person().x().waitUntil(
        [&] { return !person().routa()->running() || (question = person().windowOf(person().routaPid(), asks)); },
        kStartMs))
        << "Ctrl+Q neither ended the patchbay nor asked anything:\n" << person().windowList();
    if (question) {
        shot("quit-question");
        FAIL() << "Quit of the saved document asked a question:\n" << readFile(person().journal());
    }
    ASSERT_EQ(person().routa()->waitForExit(kStartMs), 0) << "the patchbay did not end well";
    ASSERT_TRUE(person().daemonSawRoutaGo()) << "the daemon did not see the patchbay go";
    const NetworkSnapshot left = person().network();
    EXPECT_TRUE(left == *s_applied) << "the network changed when the patchbay quit:\n" << left.changesSince(*s_applied);
}

class PatchbayLargeStudio : public PatchbaySteps<PatchbayLargeStudio> {
public:
    static std::string scenario() { return kLargeStudioScenario; }
    static constexpr std::size_t kFewestDevices = 60;

protected:
    std::string large() { return person().home() + "/large.tnc"; }

    static inline ByColour s_byColour;
    static inline std::vector<NodeBox> s_atRightEnd;  // device boxes in view at the panel's bottom right end
    static inline std::string s_receiving;            // the device connected to, without word clock
    static inline std::string s_sending;              // the device connected from, without word clock
};

TEST_F(PatchbayLargeStudio, SaidFirstThatTheNetworkHasMoreDevicesThanItIsMadeFor) {
    EXPECT_TRUE(person().saidByRouta("The network has more devices than the patchbay is made for."))
        << "no note before the document";
    ASSERT_TRUE(person().save(large())) << "Ctrl+S wrote no document:\n" << person().windowList();
    const ByColour byColour = PatchbayPerson::devicesByColour(large());
    EXPECT_EQ(person().devicesOf(Configuration::of(large())), person().m_studio);
    ASSERT_EQ(byColour.size(), person().m_studio.size() + 1) << "the devices do not each have a colour of their own";
    s_byColour = byColour;
}

// The panel's end: the boxes there are devices the top did not show. The bottom strip runs on to the right beyond
// the window: the wheel turned with Shift scrolls sideways to its end, where the real last box shows (the
// rightmost, which the view before did not show whole); its attributes open.
TEST_F(PatchbayLargeStudio, ScrollsToTheEndAndSidewaysToTheRealLastBox) {
    NEEDS(!s_byColour.empty(), "SaidFirstThatTheNetworkHasMoreDevicesThanItIsMadeFor");
    person().scrollToTop();
    std::set<std::uint32_t> atTop;
    for (const NodeBox& box : person().nodeBoxes()) atTop.insert(box.colour);
    person().scrollToEnd();
    shot("scrolled-to-the-end");
    std::set<std::uint32_t> atEnd;
    for (const NodeBox& box : person().deviceBoxes(s_byColour, "0")) {
        if (atTop.count(box.colour) == 0) atEnd.insert(box.colour);
    }
    ASSERT_GE(atEnd.size(), 2u) << "the wheel reached no devices beyond the panel's top";
    person().scrollToRightEnd();
    shot("scrolled-to-the-right-end");
    const std::vector<NodeBox> inView = person().deviceBoxes(s_byColour, "0");
    ASSERT_GE(inView.size(), 2u) << "fewer than two devices in view at the panel's right end";
    const NodeBox last = *std::max_element(inView.begin(), inView.end(),
                                           [](const NodeBox& a, const NodeBox& b) { return a.right < b.right; });
    EXPECT_EQ(atEnd.count(last.colour), 0u) << "the wheel with Shift reached no box beyond the window's right edge";
    EXPECT_EQ(atTop.count(last.colour), 0u);
    person().clickInBox(last, nodeview::kAttributeArea);
    const std::optional<XWindow> dialog = person().newWindow(person().otherThanMain());
    ASSERT_TRUE(dialog.has_value()) << "no attribute dialog for the last box";
    shot("last-device-clicked");
    ASSERT_TRUE(person().closeAttributeDialog(*dialog, msg_Cancel));
    s_atRightEnd = inView;
}

TEST_F(PatchbayLargeStudio, ConnectsTwoDevicesThroughThePlugSelectors) {
    NEEDS(s_atRightEnd.size() >= 2, "ScrollsToTheEndAndSidewaysToTheRealLastBox");
    const std::string from = s_byColour.at(s_atRightEnd[0].colour);
    const std::string to = s_byColour.at(s_atRightEnd[1].colour);
    ASSERT_TRUE(person().connectThroughSelectors(s_atRightEnd[0], s_atRightEnd[1], "connect"))
        << person().windowList();
    shot("connected");
    ASSERT_TRUE(person().save(large())) << "Ctrl+S did not write the document again";
    ASSERT_NE(Configuration::of(large()).deviceLinks.count({from, to}), 0u)
        << "the document holds no connection from " << from << " to " << to;
    s_receiving = to;
    s_sending = from;
}

// Apply checks the document before it touches the network: the two devices carry audio now, but their word clocks
// are not connected, and the message names the first of them it finds, the "Working" window gone. Nothing on the network changed (the daemon's bus, resources
// and plug registers are as they were) and nothing was read back.
TEST_F(PatchbayLargeStudio, RefusesApplyBeforeTheNetworkIsTouched) {
    NEEDS(!s_receiving.empty(), "ConnectsTwoDevicesThroughThePlugSelectors");
    const NetworkSnapshot before = person().network();
    ASSERT_GE(before.registers.size(), person().m_studio.size()) << "the daemon's network shows fewer nodes than the studio";
    const std::size_t readBefore = person().writesSoFar();
    const XImage now = person().picture();
    const PaneBox apply = person().mainPane(now, PatchbayPanes::applyButton());
    person().clickIn(apply.centreX(), apply.centreY());
    const std::optional<XWindow> note = person().newWindow([&](const XWindow& w) { return person().isNote(w); });
    shot("apply-refused");
    ASSERT_TRUE(note.has_value()) << "no message box refused Apply:\n" << person().windowList();
    // The work Apply showed has stopped: its "Working" window is not left behind the message box.
    EXPECT_FALSE(person().windowOf(person().routaPid(), PatchbayPerson::isWorking))
        << "the \"Working\" window stays behind the message box:\n" << person().windowList();
    const Configuration saved = Configuration::of(large());
    // The name a device's box shows: its nickname, or its model where it has none.
    const auto shownName = [&](const std::string& guid) {
        const bool named = saved.nicknames.count(guid) != 0 && !saved.nicknames.at(guid).empty();
        return named ? saved.nicknames.at(guid) : saved.models.at(guid);
    };
    // A GUID as the messages give it: 16 hexadecimal digits.
    const auto guidText = [](const std::string& guid) {
        return std::string(16 - std::min<std::size_t>(guid.size(), 16), '0') + guid;
    };
    // The message, then on a line of its own one of the two devices the cable joins (both carry audio now), as
    // its box names it, with its model (where that says more) and GUID where another box of the studio shows the
    // same name.
    const std::vector<std::string> told = person().toldByRouta(m_since);
    ASSERT_EQ(told.size(), 1u) << testing::PrintToString(told);
    std::vector<std::string> named;
    for (const std::string& device : {s_sending, s_receiving}) {
        const std::string name = shownName(device);
        bool shared = false;
        for (const auto& [guid, model] : saved.models) shared |= guid != device && guid != "0" && shownName(guid) == name;
        const std::string said = "TarnRouta: A device carries audio but its word clock is not connected. / " + name;
        const std::string model = saved.models.at(device) == name ? "" : saved.models.at(device) + ", ";
        named.push_back(shared ? said + " (" + model + "GUID " + guidText(device) + ")" : said);
    }
    EXPECT_NE(std::find(named.begin(), named.end(), told[0]), named.end())
        << told[0] << " names neither " << testing::PrintToString(named);
    ASSERT_TRUE(person().activate(*note));
    person().x().typeKey(kKeyReturn);
    EXPECT_TRUE(person().gone(*note)) << "Return did not acknowledge the message box";
    const NetworkSnapshot after = person().network();
    EXPECT_TRUE(after == before) << "the refused Apply changed the network:\n" << after.changesSince(before);
    EXPECT_FALSE(person().writtenSince(person().handOff(), readBefore)) << "the refused Apply read the network back";
}

// New (Ctrl+N) reads the same studio again into an untitled document: the note that the network has more devices
// than the patchbay is made for was told once, at the start, and is not told again.
TEST_F(PatchbayLargeStudio, TellsTheNoteOnceNotAgainAtNew) {
    const std::size_t readBefore = person().writesSoFar();
    ASSERT_TRUE(person().activateMain());
    person().x().pressKeys({kKeyControl, 'n'});
    const XWindow fresh = person().x().waitForWindow(
        [&](const XWindow& w) {
            return w.pid == person().routaPid() && !w.popup && w.title.rfind("untitled", 0) == 0;
        },
        kStartMs);
    ASSERT_NE(fresh.id, 0u) << "Ctrl+N made no untitled document:\n" << person().windowList();
    person().takeAsMainWindow(fresh);
    ASSERT_TRUE(person().writtenSays(
        person().readBack(), readBefore,
        [&](const Configuration& c) { return person().devicesOf(c) == person().m_studio; }, kStartMs))
        << "New did not read the network";
    ASSERT_TRUE(person().x().waitUntil([&] { return !person().nodeBoxes().empty(); }, kStartMs));
    shot("new");
    std::size_t notes = 0;
    for (const std::string& line : person().toldByRouta(0))
        if (line.find("The network has more devices than the patchbay is made for.") != std::string::npos) ++notes;
    EXPECT_EQ(notes, 1u) << "the note was told again:\n" << readFile(person().journal());
    EXPECT_FALSE(person().windowOf(person().routaPid(), [&](const XWindow& w) { return person().isNote(w); }))
        << "a message box shows after New";
}

}  // namespace

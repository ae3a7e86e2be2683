// The patchbay's one document replaced and closed as a person does it, on the simulator daemon's built-in studio
// under a private Xvfb, with only the X server's XTEST mouse and keys: the document saved; a new one made with Ctrl+N
// and the saved file opened again with Ctrl+O, each in a window of its own that takes the keyboard as it shows, so
// that the next command key reaches it while the pointer rests outside every window (no window manager gives it
// the keyboard); then a device renamed and the changed document closed with Ctrl+W, which asks to save it, saves
// it on Return and ends the patchbay, as closing a program's only window ends it: no patchbay stays running with
// no window to reach it by. Screenshots of each step stay in person-run/PatchbayLastDocument.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "CAudioAttrDlog.h"
#include "NodeViewIds.h"
#include "PatchbaySteps.h"

namespace fs = std::filesystem;
using namespace studiotest;

namespace {

class PatchbayLastDocument : public PatchbaySteps<PatchbayLastDocument> {
public:
    static std::string scenario() { return {}; }
    static constexpr std::size_t kFewestDevices = 8;

protected:
    std::string first() { return person().home() + "/first.tnc"; }

    // The window of the document that a command made in place of the one before, its title beginning with `title`
    // (an untitled document's may be marked changed); it is the main window from then on, once it shows the
    // network. False when none came.
    bool madeWindow(const std::string& title, std::uint32_t before) {
        const XWindow w = person().x().waitForWindow(
            [&](const XWindow& c) {
                return c.pid == person().routaPid() && !c.popup && c.id != before && c.title.rfind(title, 0) == 0;
            },
            kStartMs);
        if (w.id == 0) return false;
        person().takeAsMainWindow(w);
        return person().x().waitUntil([&] { return !person().nodeBoxes().empty(); }, kStartMs);
    }

    // The document's window has the keyboard with the pointer resting outside it, over no window, where keys reach
    // only the window that has the keyboard: Ctrl+O, with no click first, opens the file dialog, which Escape
    // closes again, and the window has the keyboard back.
    void takesTheKeyboard(const std::string& what) {
        const XWindow main = person().mainWindow();
        // Below and right of the window, on the screen (1280 x 1024) where no window of the patchbay lies.
        const int restX = main.x + main.width + 20;
        const int restY = main.y + main.height + 20;
        ASSERT_TRUE(restX < 1280 && restY < 1024) << "the window leaves no room for the pointer beside it";
        person().x().moveAlong(restX, restY, restX, restY);
        EXPECT_TRUE(person().x().waitUntil([&] { return person().x().focus() == main.id; }, kWindowMs))
            << what << ": the document's window did not take the keyboard (the X focus is on window "
            << person().x().focus() << ", the window is " << main.id << ")";
        person().x().pressKeys({kKeyControl, 'o'});
        const std::optional<XWindow> opener = person().newWindow(person().otherThanMain());
        std::string name = "ctrl-o after " + what;
        std::replace(name.begin(), name.end(), ' ', '-');
        shot(name);
        ASSERT_TRUE(opener.has_value()) << what << ": Ctrl+O with the pointer outside the window opened no file "
                                        << "dialog:\n" << person().windowList();
        ASSERT_TRUE(person().x().waitUntil([&] { return person().x().focus() == opener->id; }, kWindowMs));
        person().x().typeKey(kKeyEscape);
        EXPECT_TRUE(person().gone(*opener)) << "Escape did not close the file dialog";
        EXPECT_TRUE(person().x().waitUntil([&] { return person().x().focus() == main.id; }, kWindowMs))
            << what << ": the document's window did not get the keyboard back from the file dialog";
    }

    static inline bool s_saved = false;
    static inline bool s_reopened = false;
};

TEST_F(PatchbayLastDocument, SavesTheDocument) {
    ASSERT_TRUE(person().save(first())) << "Ctrl+S wrote no document:\n" << person().windowList();
    ASSERT_EQ(person().devicesOf(Configuration::of(first())), person().m_studio);
    s_saved = true;
}

// New: the saved, unchanged document goes without a question and an untitled one of the live network takes its
// place, in a window that takes the keyboard.
TEST_F(PatchbayLastDocument, NewMakesAWindowThatTakesTheKeyboard) {
    NEEDS(s_saved, "SavesTheDocument");
    const std::uint32_t before = person().mainWindow().id;
    ASSERT_TRUE(person().activateMain());
    person().x().pressKeys({kKeyControl, 'n'});
    ASSERT_TRUE(madeWindow("untitled", before)) << "Ctrl+N made no untitled document:\n" << person().windowList();
    shot("new");
    takesTheKeyboard("New");
}

// Open: the saved file takes the untitled document's place, in a window that takes the keyboard; opened once more,
// the file that is open already is only brought forward, with the keyboard.
TEST_F(PatchbayLastDocument, OpenMakesAWindowThatTakesTheKeyboard) {
    NEEDS(s_saved, "SavesTheDocument");
    const std::uint32_t before = person().mainWindow().id;
    ASSERT_TRUE(person().openFile(first())) << "Ctrl+O opened no file dialog, or it stayed:\n" << person().windowList();
    ASSERT_TRUE(madeWindow("first.tnc", before)) << "the file did not open:\n" << person().windowList();
    shot("opened");
    takesTheKeyboard("Open");
    const std::uint32_t opened = person().mainWindow().id;
    ASSERT_TRUE(person().openFile(first(), false)) << "Ctrl+O opened no file dialog:\n" << person().windowList();
    EXPECT_EQ(person().mainWindow().id, opened) << "the open file was opened again";
    takesTheKeyboard("Open of the open file");
    s_reopened = true;
}

// Close of the only document, changed: the question names it, Return saves it, and the patchbay ends (with status
// 0, its client gone from the daemon); the file holds the change.
TEST_F(PatchbayLastDocument, ClosingTheChangedDocumentSavesItAndEndsThePatchbay) {
    NEEDS(s_reopened, "OpenMakesAWindowThatTakesTheKeyboard");
    const std::map<std::uint32_t, std::string> byColour = PatchbayPerson::devicesByColour(first());
    person().scrollToTop();
    const std::vector<NodeBox> devices = person().namedDeviceBoxes(byColour, first());
    ASSERT_FALSE(devices.empty()) << "no device that keeps a name in view at the panel's top";
    const std::string renamed = byColour.at(devices[0].colour);
    person().clickInBox(devices[0], nodeview::kAttributeArea);
    const std::optional<XWindow> dialog = person().newWindow(person().otherThanMain());
    ASSERT_TRUE(dialog.has_value()) << "no attribute dialog:\n" << person().windowList();
    const PaneBox field = person().paneOnScreen(*dialog, person().panes().audioAttributes, CAudioAttrDlog::kNickname);
    person().x().click(field.centreX(), field.centreY());
    ASSERT_TRUE(person().x().waitUntil([&] { return person().x().focus() == dialog->id; }, kWindowMs))
        << "the attribute dialog did not take the keyboard";
    person().x().pressKeys({kKeyControl, 'a'});
    person().x().typeText("stage");
    ASSERT_TRUE(person().closeAttributeDialog(*dialog, msg_OK)) << "OK did not close the attribute dialog";
    ASSERT_TRUE(person().x().waitUntil([&] { return person().mainWindow().title == "first.tnc*"; }, kWindowMs))
        << "the renamed device did not change the document: " << person().mainWindow().title;

    // The document's window comes back to the front with the keyboard as the dialog goes: Ctrl+W with no click.
    const std::size_t savedBefore = person().writesSoFar();
    ASSERT_TRUE(person().x().waitUntil([&] { return person().x().focus() == person().mainWindow().id; }, kWindowMs))
        << "the document's window did not get the keyboard back from the attribute dialog";
    person().x().pressKeys({kKeyControl, 'w'});
    const std::optional<XWindow> question = person().newWindow(person().otherThanMain());
    ASSERT_TRUE(question.has_value()) << "Ctrl+W asked nothing:\n" << person().windowList();
    shot("close-question");
    EXPECT_TRUE(person().saidByRouta("Save the changes to \"first.tnc\" before closing?", m_since));
    ASSERT_TRUE(person().activate(*question));
    person().x().typeKey(kKeyReturn);
    const int status = person().routa()->waitForExit(kStartMs);
    if (status != 0) shot("still-running");
    ASSERT_EQ(status, 0) << "the patchbay did not end with its last document:\n" << person().windowList();
    EXPECT_TRUE(person().daemonSawRoutaGo()) << "the daemon did not see the patchbay go";
    EXPECT_TRUE(person().writtenSince(first(), savedBefore)) << "Save did not write the document";
    const Configuration saved = Configuration::of(first());
    EXPECT_EQ(saved.nicknames.count(renamed) != 0 ? saved.nicknames.at(renamed) : "", "stage");
}

}  // namespace

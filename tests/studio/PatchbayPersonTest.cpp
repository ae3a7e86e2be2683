// The patchbay as a person works it, on the simulator daemon's studio under a private Xvfb, with only the X
// server's XTEST mouse and keys. On the built-in studio: the document saved with Ctrl+S through the file dialog;
// every device's box found by scrolling the audio panel with the wheel and clicked, its attribute dialog opened and
// cancelled; a device renamed in its attribute dialog and the document saved again. On the generated 62-device
// studio: the note that the patchbay leaves devices out acknowledged; the panel scrolled to its end with the
// wheel, then sideways to its right end with Shift and the wheel, and the last box clicked; two devices connected
// through the plug selectors (a box's OUT, a plug, another box's IN, a plug) and saved; Apply refused before the
// network is touched, naming the device whose word clock is not connected.
// On the built-in studio, after the rename, the device made the only word-clock master from the Device menu (the
// enabler loads no configuration without a word-clock master) and Apply: the network read back names it anew;
// then a text file and an empty file opened with Ctrl+O, each refused by a message naming it, the document kept.
//
// After each step the run checks what the files say: the saved documents, the network the patchbay read
// ("$HOME/Tarn/updatetemp.tnc"), the enabler's read-back ("cmsave.tnc"), and what the patchbay told the person
// (TARN_ALERT_JOURNAL). Boxes are found in pictures of the screen by their bodies' colours, and the saved document
// says which device has which colour. Screenshots of each step stay in person-run/ of the build folder. Every
// wait is on a condition (a window, a file, a picture that changes); nothing sleeps.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "PatchbayPerson.h"

namespace fs = std::filesystem;
using namespace studiotest;

namespace {

TEST_F(PatchbayPerson, WorksTheBuiltInStudio) {
    start("", 8);
    if (HasFatalFailure()) return;

    // The document saved at once: its devices are the studio, and it says which colour each box has.
    const std::string first = m_home + "/first.tnc";
    ASSERT_TRUE(save(first)) << "Ctrl+S wrote no document:\n" << windowList() << readFile(m_journal);
    const std::map<std::uint32_t, std::string> byColour = devicesByColour(first);
    EXPECT_EQ(devicesOf(Configuration::of(first)), m_studio);
    ASSERT_EQ(byColour.size(), m_studio.size() + 1) << "the devices do not each have a colour of their own";
    screenshot("02-saved");

    // Every device's box, scrolled to and clicked.
    const std::set<std::uint32_t> clicked = clickEveryBox("03", byColour);
    std::set<std::string> reached;
    for (std::uint32_t colour : clicked) reached.insert(byColour.at(colour));
    EXPECT_EQ(reached, m_studio) << "boxes not reached: " << m_studio.size() - reached.size();

    // The computer's own box: its attribute dialog, for the streaming driver, opens too; Escape closes it.
    scrollToTop();
    for (const NodeBox& box : nodeBoxes()) {
        if (byColour.count(box.colour) == 0 || byColour.at(box.colour) != "0") continue;
        clickIn(box.iconX(), box.iconY());
        const std::optional<XWindow> computerDialog =
            newWindow([id = m_main.id](const XWindow& w) { return w.id != id && !w.popup; });
        screenshot("03-computer-attribute-dialog");
        ASSERT_TRUE(computerDialog.has_value()) << "no attribute dialog for the computer's box:\n" << windowList();
        activate(*computerDialog);
        m_x->typeKey(kKeyEscape);
        EXPECT_TRUE(gone(*computerDialog)) << "Escape did not close the computer's attribute dialog";
    }

    // A device renamed in its attribute dialog: Apply gives the device the name.
    // The panel is drawn again where the dialog was once the dialog has gone.
    std::vector<NodeBox> devices;
    m_x->waitUntil([&] { return !(devices = deviceBoxes(byColour, "0")).empty(); }, kWindowMs);
    ASSERT_FALSE(devices.empty()) << "no device in view at the panel's top";
    const std::string renamed = byColour.at(devices[0].colour);
    clickIn(devices[0].iconX(), devices[0].iconY());
    const std::optional<XWindow> dialog = newWindow(otherThanMain());
    ASSERT_TRUE(dialog.has_value()) << "no attribute dialog";
    m_x->click(dialog->x + kNicknameX, dialog->y + dialog->height - kAudioAttributesHeight + kNicknameY);
    ASSERT_TRUE(m_x->waitUntil([&] { return m_x->focus() == dialog->id; }, kWindowMs))
        << "the attribute dialog did not take the keyboard";
    // The name the field shows selected whole with Ctrl+A and replaced by the new one typed.
    m_x->pressKeys({kKeyControl, 'a'});
    m_x->typeText("booth");
    screenshot("04-nickname-typed");
    ASSERT_TRUE(closeAttributeDialog(*dialog, kOKFromRight)) << "OK did not close the attribute dialog";
    ASSERT_TRUE(save(first)) << "Ctrl+S did not write the document again";
    const Configuration saved = Configuration::of(first);
    EXPECT_EQ(saved.nicknames.count(renamed) != 0 ? saved.nicknames.at(renamed) : "", "booth");
    screenshot("04-renamed-saved");

    // The renamed device, still the chosen box, made the word-clock master from the Device menu: the enabler loads
    // no configuration without one. Apply: the network read back names the device "booth", and the "Working"
    // window goes away when it is done.
    ASSERT_TRUE(chooseMenuItem(kDeviceMenu, kMakeOnlyMaster)) << windowList();
    screenshot("05-made-master");
    const fs::file_time_type before = modified(m_handOff);
    clickIn(mainWindow().width - kApplyFromRight, chromeHeight() + kApplyY);
    const bool applied = handOffSays(before, [&](const Configuration& network) {
        return network.nicknames.count(renamed) != 0 && network.nicknames.at(renamed) == "booth";
    }, kApplyMs);
    screenshot("06-applied");
    ASSERT_TRUE(applied) << "the network read back after Apply does not name " << renamed << " \"booth\":\n"
                         << readFile(m_journal) << windowList();
    EXPECT_TRUE(m_x->waitUntil([&] { return !windowOf(m_routa->pid(), isWorking); }, kWindowMs))
        << "the Working window stays:\n" << windowList();
    EXPECT_EQ(failuresToldBy(m_routa->pid()), std::vector<std::string>{});

    // A text file and an empty file opened with Ctrl+O: each refused with a message that names it, which Return
    // acknowledges; the document stays open.
    for (const char* name : {"notes.tnc", "empty.tnc"}) {
        const std::string path = m_home + "/" + name;
        std::ofstream(path) << (std::string(name) == "notes.tnc" ? "Session notes: mics on 1-4.\n" : "");
        activateMain();
        m_x->pressKeys({kKeyControl, 'o'});
        const std::optional<XWindow> opener = newWindow(otherThanMain());
        ASSERT_TRUE(opener.has_value()) << "Ctrl+O opened no file dialog:\n" << windowList();
        typePath(*opener, path);
        ASSERT_TRUE(m_x->waitUntil([&] { return saidByRouta(name); }, kWindowMs))
            << name << " was not named:\n" << readFile(m_journal) << windowList();
        screenshot(std::string("07-refused-") + name);
        if (const std::optional<XWindow> note = newWindow(isNote)) {
            activate(*note);
            m_x->typeKey(kKeyReturn);
            gone(*note);
        }
        EXPECT_TRUE(windowOf(m_routa->pid(), [&](const XWindow& w) { return w.id == m_main.id; }).has_value())
            << "the document closed after " << name;
    }
}

TEST_F(PatchbayPerson, WorksTheLargeStudio) {
    start(kLargeStudioScenario, 60);
    if (HasFatalFailure()) return;
    const std::string first = m_home + "/large.tnc";
    ASSERT_TRUE(save(first)) << "Ctrl+S wrote no document:\n" << windowList() << readFile(m_journal);
    const std::map<std::uint32_t, std::string> byColour = devicesByColour(first);
    EXPECT_EQ(devicesOf(Configuration::of(first)), m_studio);
    ASSERT_EQ(byColour.size(), m_studio.size() + 1) << "the devices do not each have a colour of their own";

    // The panel's end: the boxes there are devices the top did not show. The bottom strip runs on to the right
    // beyond the window: the wheel turned with Shift scrolls sideways to its end, where the real last box shows
    // (the rightmost, which the view before did not show whole); it is clicked.
    scrollToTop();
    std::set<std::uint32_t> atTop;
    for (const NodeBox& box : nodeBoxes()) atTop.insert(box.colour);
    scrollToEnd();
    screenshot("02-scrolled-to-the-end");
    std::set<std::uint32_t> atEnd;
    for (const NodeBox& box : deviceBoxes(byColour, "0")) {
        if (atTop.count(box.colour) == 0) atEnd.insert(box.colour);
    }
    ASSERT_GE(atEnd.size(), 2u) << "the wheel reached no devices beyond the panel's top";
    scrollToRightEnd();
    screenshot("02-scrolled-to-the-right-end");
    const std::vector<NodeBox> inView = deviceBoxes(byColour, "0");
    ASSERT_GE(inView.size(), 2u) << "fewer than two devices in view at the panel's right end";
    const NodeBox last =
        *std::max_element(inView.begin(), inView.end(), [](const NodeBox& a, const NodeBox& b) {
            return a.right < b.right;
        });
    EXPECT_EQ(atEnd.count(last.colour), 0u) << "the wheel with Shift reached no box beyond the window's right edge";
    EXPECT_EQ(atTop.count(last.colour), 0u);
    clickIn(last.iconX(), last.iconY());
    const std::optional<XWindow> dialog = newWindow(otherThanMain());
    ASSERT_TRUE(dialog.has_value()) << "no attribute dialog for the last box";
    screenshot("03-last-device-clicked");
    ASSERT_TRUE(closeAttributeDialog(*dialog, kCancelFromRight));

    // Two of the devices there connected through the plug selectors, and applied.
    const std::string from = byColour.at(inView[0].colour);
    const std::string to = byColour.at(inView[1].colour);
    ASSERT_TRUE(connectThroughSelectors(inView[0], inView[1], "04")) << windowList();
    screenshot("04-connected");
    ASSERT_TRUE(save(first)) << "Ctrl+S did not write the document again";
    EXPECT_NE(Configuration::of(first).deviceLinks.count({from, to}), 0u)
        << "the document holds no connection from " << from << " to " << to;

    // Apply checks the document before it touches the network: the receiving device carries audio now, but its
    // word clock is not connected, and the alert names it; the network is not read back.
    const fs::file_time_type before = modified(m_handOff);
    const XWindow w = mainWindow();
    clickIn(w.width - kApplyFromRight, chromeHeight() + kApplyY);
    ASSERT_TRUE(m_x->waitUntil([&] { return saidByRouta("its word clock is not connected"); }, kApplyMs))
        << readFile(m_journal) << windowList();
    screenshot("05-apply-refused");
    EXPECT_EQ(modified(m_handOff), before) << "the refused Apply read the network back";
}

}  // namespace

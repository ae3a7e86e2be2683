// The patchbay's document edited as a person edits it, on the simulator daemon's built-in studio under a private
// Xvfb, with only the X server's XTEST mouse and keys: two plugs connected in the audio panel's lists (the inputs
// sorted by module, an output row and an input row selected, Connect) and the document saved; New, which gives an
// untitled document of the live network without that connection; the saved file opened again with Ctrl+O and the
// file dialog, and saved under another name with Save As... from the File menu, holding what the first file held;
// the connection taken away in the lists (Disconnect); the computer connected to a device through the plug
// selectors, the selectors closed by their close boxes, and the cable removed again with a control-click (Super
// and the button: the programs take Control for the Mac's command key) and its menu; a box dragged from the top
// strip to the left strip; a device's connected plugs listed from the Device menu; an offline device added from
// the Device menu; and Quit with the changed document, answered Save, after which the file holds the added device
// and the patchbay has ended. After each step the saved documents, the network the patchbay read and what the
// window shows say what the step did; screenshots of each step stay in person-run/EditsTheBuiltInStudio.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "PatchbayPerson.h"

namespace fs = std::filesystem;
using namespace studiotest;

namespace {

// The node addition dialog's content is 370 high, its OK button's centre 58 from its right edge and 338 down.
constexpr int kNodeAdditionHeight = 370;
constexpr int kNodeAdditionOKY = 338;

using Links = std::set<std::pair<std::string, std::string>>;

// What `after` holds that `before` does not.
Links added(const Links& before, const Links& after) {
    Links more;
    for (const auto& link : after) {
        if (before.count(link) == 0) more.insert(link);
    }
    return more;
}

class PatchbayPersonEdits : public PatchbayPerson {
protected:
    // The panel as lists, or as boxes and cables: a click on the "Lists" switch; true once the panel changed.
    bool showLists(bool lists) {
        const XImage before = settledPicture();
        clickIn(kListsX, chromeHeightIn(before) + kListsY);
        return m_x->waitUntil(
            [&] {
                return m_x->capture(mainWindow()).pixels != before.pixels && nodeBoxes().empty() == lists;
            },
            kWindowMs);
    }

    // Clicks a point of the window and waits until the window shows something else than it showed settled.
    bool clickAndSee(int x, int y) {
        const XImage before = settledPicture();
        clickIn(x, y);
        return m_x->waitUntil([&] { return m_x->capture(mainWindow()).pixels != before.pixels; }, kWindowMs);
    }

    // Whether the document window comes to be titled so (a document replaced the one before it, in the same
    // window or a window of its own); it is the main window from then on.
    bool titled(const std::function<bool(const std::string&)>& title) {
        const XWindow w = m_x->waitForWindow(
            [&](const XWindow& c) { return c.pid == m_routa->pid() && !c.popup && title(c.title); }, kStartMs);
        if (w.id != 0) m_main = w;
        return w.id != 0;
    }
    bool titled(const std::string& title) {
        return titled([&](const std::string& t) { return t == title; });
    }

    // The box of the device with that GUID, when it shows whole.
    std::optional<NodeBox> boxOf(const std::map<std::uint32_t, std::string>& byColour, const std::string& guid) {
        for (const NodeBox& box : nodeBoxes()) {
            if (byColour.count(box.colour) != 0 && byColour.at(box.colour) == guid) return box;
        }
        return std::nullopt;
    }
};

TEST_F(PatchbayPersonEdits, EditsTheBuiltInStudio) {
    start("", 8);
    if (HasFatalFailure()) return;
    const std::string first = m_home + "/first.tnc";
    ASSERT_TRUE(save(first)) << "Ctrl+S wrote no document:\n" << windowList() << readFile(m_journal);
    const Configuration opened = Configuration::of(first);
    const std::map<std::uint32_t, std::string> byColour = devicesByColour(first);
    ASSERT_EQ(devicesOf(opened), m_studio);

    // The lists: the inputs sorted by module, which puts a device's input first and the computer's last; the
    // computer's first output and that input selected; Connect. The saved document holds one connection more,
    // from the computer to the device.
    ASSERT_TRUE(showLists(true)) << "the Lists switch showed no lists:\n" << windowList();
    ListPanel lists = listPanel();
    ASSERT_TRUE(clickAndSee(lists.inputModuleSortX(), lists.inputSortY())) << "the inputs were not sorted";
    clickIn(lists.rowX(), lists.outputRowY(0));
    clickIn(lists.rowX(), lists.inputRowY(0));
    screenshot("02-lists-selected");
    ASSERT_TRUE(clickAndSee(lists.connectX(), lists.buttonsY())) << "Connect changed nothing";
    screenshot("02-lists-connected");
    ASSERT_TRUE(save(first)) << "Ctrl+S did not write the document again";
    const Configuration connected = Configuration::of(first);
    const Links listLinks = added(opened.deviceLinks, connected.deviceLinks);
    ASSERT_EQ(listLinks.size(), 1u) << "the lists connected no plug, or more than one pair of devices";
    const std::pair<std::string, std::string> listLink = *listLinks.begin();
    EXPECT_EQ(listLink.first, "0") << "the connection does not come from the computer's output";
    EXPECT_EQ(m_studio.count(listLink.second), 1u) << "the connection does not go to a device of the studio";
    ASSERT_TRUE(showLists(false));

    // New: the document saved and unchanged goes without a question, and an untitled one of the live network
    // takes its place, without the connection that was never applied.
    const fs::file_time_type readBefore = modified(m_home + "/Tarn/updatetemp.tnc");
    activateMain();
    m_x->pressKeys({kKeyControl, 'n'});
    ASSERT_TRUE(titled([](const std::string& t) { return t.rfind("untitled", 0) == 0; }))
        << "Ctrl+N made no untitled document:\n" << windowList();
    EXPECT_TRUE(waitForFileChange(
        m_home + "/Tarn", [&] { return modified(m_home + "/Tarn/updatetemp.tnc") > readBefore; }, kStartMs))
        << "New did not read the network";
    m_x->waitUntil([&] { return !nodeBoxes().empty(); }, kStartMs);
    screenshot("03-new");
    const std::string fresh = m_home + "/new.tnc";
    ASSERT_TRUE(save(fresh)) << "Ctrl+S wrote no new document:\n" << windowList();
    EXPECT_EQ(devicesOf(Configuration::of(fresh)), m_studio);
    EXPECT_EQ(Configuration::of(fresh).deviceLinks.count(listLink), 0u) << "the new document holds the connection";

    // The first file opened again: its name is the window's title, unchanged, and Save As... from the File menu
    // writes what it held.
    activateMain();
    m_x->pressKeys({kKeyControl, 'o'});
    const std::optional<XWindow> opener = newWindow(otherThanMain());
    ASSERT_TRUE(opener.has_value()) << "Ctrl+O opened no file dialog:\n" << windowList();
    typePath(*opener, first);
    ASSERT_TRUE(titled("first.tnc")) << "the document is not the file opened:\n" << windowList() << readFile(m_journal);
    m_x->waitUntil([&] { return !nodeBoxes().empty(); }, kStartMs);
    screenshot("04-reopened");
    const std::string reopened = m_home + "/reopened.tnc";
    ASSERT_TRUE(saveThroughDialog([&] { chooseMenuItem(kFileMenu, kSaveAsOfUnchanged); }, reopened))
        << "Save As... wrote no document:\n" << windowList();
    const Configuration again = Configuration::of(reopened);
    EXPECT_EQ(again.devices, connected.devices);
    EXPECT_EQ(again.deviceLinks, connected.deviceLinks);
    EXPECT_EQ(again.nicknames, connected.nicknames);
    ASSERT_TRUE(titled("reopened.tnc")) << windowList();

    // The connection taken away in the lists: its row selected (the computer's first output), Disconnect.
    ASSERT_TRUE(showLists(true));
    lists = listPanel();
    clickIn(lists.rowX(), lists.outputRowY(0));
    screenshot("05-lists-connection-selected");
    ASSERT_TRUE(clickAndSee(lists.disconnectX(), lists.buttonsY())) << "Disconnect changed nothing";
    ASSERT_TRUE(save(reopened)) << "Ctrl+S did not write the document";
    EXPECT_EQ(Configuration::of(reopened).deviceLinks, opened.deviceLinks) << "the lists did not disconnect";
    screenshot("05-lists-disconnected");
    ASSERT_TRUE(showLists(false));

    // The computer connected to the device beside it through the plug selectors; a control-click (Super) on their cable
    // and the first item of its menu take it away again.
    scrollToTop();
    std::optional<NodeBox> computer;
    ASSERT_TRUE(m_x->waitUntil([&] { return (computer = boxOf(byColour, "0")).has_value(); }, kWindowMs))
        << "the computer's box is not in view at the panel's top";
    std::vector<NodeBox> beside;
    for (const NodeBox& box : deviceBoxes(byColour, "0")) {
        const bool level = box.top < computer->bottom && box.bottom > computer->top;
        if (box.left > computer->right && level) beside.push_back(box);
    }
    ASSERT_FALSE(beside.empty()) << "no device's box beside the computer's";
    const NodeBox device =
        *std::min_element(beside.begin(), beside.end(), [](const NodeBox& a, const NodeBox& b) {
            return a.left < b.left;
        });
    const std::string to = byColour.at(device.colour);
    ASSERT_TRUE(connectThroughSelectors(*computer, device, "06")) << windowList();
    ASSERT_TRUE(save(reopened));
    ASSERT_EQ(Configuration::of(reopened).deviceLinks.count({"0", to}), 1u)
        << "the document holds no connection from the computer to " << to;
    // The selectors closed and the panel at its top again, the cable shows, drawn in its sending device's colour
    // away from the boxes.
    ASSERT_TRUE(closeSelectors()) << "the plug selectors' close boxes did not close them:\n" << windowList();
    scrollToTop();
    int cableX = 0;
    int cableY = 0;
    const XWindow w = mainWindow();
    // A cable point in a settled picture, read with the boxes of the same picture.
    const auto cableShows = [&] {
        const XImage picture = settledPicture();
        return cablePoint(picture, computer->colour, nodeBoxesIn(picture), 1, panelTopIn(picture) + 1,
                          picture.width - kScrollBar, picture.height - kScrollBar, cableX, cableY);
    };
    ASSERT_TRUE(m_x->waitUntil(cableShows, kWindowMs))
        << "no cable in the sending device's colour";
    screenshot("06-cable");
    m_x->clickWith({kKeySuper}, w.x + cableX, w.y + cableY);
    const auto isPopup = [&](const XWindow& p) { return p.pid == m_routa->pid() && p.popup; };
    ASSERT_NE(m_x->waitForWindow(isPopup, kWindowMs).id, 0u) << "a control-click (Super) on the cable opened no menu";
    screenshot("06-cable-menu");
    m_x->typeKey(kKeyDown);
    m_x->typeKey(kKeyReturn);
    ASSERT_TRUE(m_x->waitUntil([&] { return !windowOf(m_routa->pid(), isPopup).has_value(); }, kWindowMs));
    EXPECT_TRUE(m_x->waitUntil([&] { return !cableShows(); }, kWindowMs))
        << "the cable is still drawn";
    screenshot("06-cable-removed");
    ASSERT_TRUE(save(reopened));
    EXPECT_EQ(Configuration::of(reopened).deviceLinks, opened.deviceLinks) << "the cable is still there";

    // The top strip's box dragged by its name to the left strip, below the computer's box: it shows there, and
    // the document places it anew.
    scrollToTop();
    std::vector<NodeBox> boxes;
    m_x->waitUntil([&] { return !(boxes = deviceBoxes(byColour, "0")).empty(); }, kWindowMs);
    ASSERT_FALSE(boxes.empty());
    const NodeBox topmost =
        *std::min_element(boxes.begin(), boxes.end(), [](const NodeBox& a, const NodeBox& b) { return a.top < b.top; });
    const std::string moved = byColour.at(topmost.colour);
    const std::string placedBefore = Configuration::of(reopened).audioPositions[moved];
    std::optional<NodeBox> dropped;
    EXPECT_TRUE(dragBox(topmost, computer->left + 40, computer->bottom + 12, [&] {
        return (dropped = boxOf(byColour, moved)).has_value() && dropped->left < computer->right;
    })) << "the box did not move to the left strip";
    screenshot("07-dragged");
    ASSERT_TRUE(save(reopened));
    EXPECT_NE(Configuration::of(reopened).audioPositions[moved], placedBefore) << "the document keeps the old place";

    // A device's box chosen with a click on its body (the icon would open its attributes), then Device >
    // Connected Plugs...: the list window of its plugs shows, and its close box closes it.
    const std::optional<NodeBox> chosen = boxOf(byColour, to);
    ASSERT_TRUE(chosen.has_value());
    clickIn(chosen->bodyX(), chosen->bodyY());
    ASSERT_TRUE(chooseMenuItem(kDeviceMenu, kConnectedPlugs)) << windowList();
    const std::optional<XWindow> plugList =
        newWindow([](const XWindow& l) { return l.title.rfind("Connected Plugs", 0) == 0; });
    ASSERT_TRUE(plugList.has_value()) << "Connected Plugs... showed no list:\n" << windowList();
    screenshot("08-connected-plugs");
    m_x->click(plugList->x + kCloseBoxX, plugList->y + kCloseBoxY);
    EXPECT_TRUE(gone(*plugList)) << "the close box did not close the list";

    // Device > Add Device...: the dialog's first model, a nickname typed (OK takes none without one), OK.
    ASSERT_TRUE(chooseMenuItem(kDeviceMenu, kAddDevice)) << windowList();
    const std::optional<XWindow> addition = newWindow(otherThanMain());
    ASSERT_TRUE(addition.has_value()) << "Add Device... showed no dialog:\n" << windowList();
    const int content = addition->y + addition->height - kNodeAdditionHeight;
    m_x->click(addition->x + kNicknameX, content + kNicknameY);
    ASSERT_TRUE(m_x->waitUntil([&] { return m_x->focus() == addition->id; }, kWindowMs));
    m_x->typeText("spare");
    screenshot("09-add-device");
    m_x->click(addition->x + addition->width - kOKFromRight, content + kNodeAdditionOKY);
    ASSERT_TRUE(gone(*addition)) << "OK did not close the dialog";
    // Its box, in a colour no device of the studio has, is somewhere in the panel: the wheel finds it.
    const auto newBox = [&] {
        for (const NodeBox& box : nodeBoxes()) {
            if (byColour.count(box.colour) == 0) return true;
        }
        return false;
    };
    scrollToTop();
    bool found = newBox();
    while (!found && turnWheel(1)) found = newBox();
    EXPECT_TRUE(found) << "no box of the added device in the panel";
    screenshot("09-device-added");

    // Quit with the changed document: the question names it, Return saves, and the patchbay ends; the file holds
    // the added device.
    const std::size_t devicesBefore = Configuration::of(reopened).devices.size();
    const fs::file_time_type savedBefore = modified(reopened);
    activateMain();
    m_x->pressKeys({kKeyControl, 'q'});
    const std::optional<XWindow> question = newWindow([&](const XWindow& q) { return q.id != m_main.id && !q.popup; });
    ASSERT_TRUE(question.has_value()) << "Ctrl+Q asked nothing:\n" << windowList();
    screenshot("10-quit-question");
    EXPECT_TRUE(saidByRouta("Save the changes to \"reopened.tnc\" before quitting?")) << readFile(m_journal);
    activate(*question);
    m_x->typeKey(kKeyReturn);
    EXPECT_EQ(m_routa->waitForExit(kStartMs), 0) << "the patchbay did not end:\n" << windowList();
    EXPECT_GT(modified(reopened), savedBefore) << "Save did not write the document";
    const Configuration quit = Configuration::of(reopened);
    EXPECT_EQ(quit.devices.size(), devicesBefore + 1) << "the added device is not in the file";
    std::set<std::string> spare;
    for (const auto& [guid, nickname] : quit.nicknames) {
        if (nickname == "spare") spare.insert(guid);
    }
    EXPECT_EQ(spare.size(), 1u) << "no device of the file is named \"spare\"";
}

}  // namespace

// The patchbay's document edited as a person edits it, on the simulator daemon's built-in studio under a private Xvfb,
// with only the X server's XTEST mouse and keys, one step after another over one started patchbay: two plugs connected
// in the audio panel's lists (the inputs sorted by module, an output row and an input row selected, Connect) and the
// document saved, its Save dialog titled with the untitled document's name and offering the configuration and template
// files; New, which gives an untitled document of the live network without that connection; Save As under a name of
// 200 bytes, which opens again; the saved file opened again
// with Ctrl+O and the file dialog, and saved under another name with File > Save As..., whose dialog bears the first
// file's name, holding what the first file held; the connection taken away in the lists (Disconnect); the computer
// connected to a device through the plug selectors, the selectors closed by their close boxes, and the cable removed
// again with a control-click (Super and the button: the programs take Control for the Mac's command key) and its menu;
// a box dragged from the top strip to the left strip; a device's connected plugs listed from the Device menu; an
// offline device added from the Device menu; and Quit with the changed document, answered Save, after which the file
// holds the added device and the patchbay has ended. After each step the saved documents, the network the patchbay read
// and what the window shows say what the step did; screenshots of each step stay in person-run/PatchbayEdits.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "CListConnectionView.h"
#include "CNodeAdditionDlog.h"
#include "NodeViewIds.h"
#include "PPTypes.h"
#include "PatchbaySteps.h"
#include "RoutaCommandRecords.h"
#include "UiForm.h"

namespace fs = std::filesystem;
using namespace studiotest;

namespace {

using ByColour = std::map<std::uint32_t, std::string>;
using Links = std::set<std::pair<std::string, std::string>>;

// The height of the list panel's rows: what the panel gives its lists (CListConnectionView), no layout's.
constexpr int kListRowHeight = 16;

// What `after` holds that `before` does not.
Links added(const Links& before, const Links& after) {
    Links more;
    for (const auto& link : after) {
        if (before.count(link) == 0) more.insert(link);
    }
    return more;
}

class PatchbayEdits : public PatchbaySteps<PatchbayEdits> {
public:
    static std::string scenario() { return {}; }
    static constexpr std::size_t kFewestDevices = 8;

protected:
    std::string first() { return person().home() + "/first.tnc"; }
    std::string reopened() { return person().home() + "/reopened.tnc"; }

    // The panel as lists, or as boxes and cables: a click on the "Lists" switch; true once the panel shows them.
    bool showLists(bool lists) {
        const XImage before = person().picture();
        const PaneBox box = person().mainPane(before, PatchbayPanes::listSwitch());
        person().clickIn(box.centreX(), box.centreY());
        return person().x().waitUntil(
            [&] {
                const XImage now = person().picture();
                return now.pixels != before.pixels && person().nodeBoxesIn(now).empty() == lists;
            },
            kWindowMs);
    }

    // A pane of the audio list panel in the window: the list layout fills the panel.
    PaneBox listPane(const XImage& picture, int paneId) {
        const PaneBox panel = person().placesIn(picture).panel;
        return person().panes().audioLists.box(paneId, panel.width(), panel.height()).movedBy(panel.left, panel.top);
    }

    // Clicks a point of the window; true once the window shows something else.
    bool clickAndSee(int x, int y) {
        const XImage before = person().picture();
        person().clickIn(x, y);
        return person().x().waitUntil([&] { return person().picture().pixels != before.pixels; }, kWindowMs);
    }

    // Selects row `row` of a list of the panel (counted from 0); true once the row shows selected.
    bool selectRow(int listPaneId, int row) {
        const XImage before = person().picture();
        const PaneBox list = listPane(before, listPaneId);
        const int y = list.top + kListRowHeight * row + kListRowHeight / 2;
        person().clickIn(list.left + list.width() / 4, y);
        return person().x().waitUntil(
            [&] {
                const XImage now = person().picture();
                for (int x = list.left; x < list.right; ++x) {
                    if (now.at(x, y) != before.at(x, y)) return true;
                }
                return false;
            },
            kWindowMs);
    }

    // The list panel's sort box over the column of `list` titled `column`: the check box of the list's area whose
    // left edge lies under that column's caption in the list's header.
    PaneBox sortBoxOver(const XImage& picture, int headerPaneId, const std::string& column) {
        const ProgramLayout& layout = person().panes().audioLists;
        const PaneBox panel = person().placesIn(picture).panel;
        const auto at = [&](int object) {
            return layout.boxOf(object, panel.width(), panel.height()).movedBy(panel.left, panel.top);
        };
        const int header = layout.find(headerPaneId);
        std::optional<PaneBox> caption;
        for (int object : layout.inside(header)) {
            if (layout.text(object) == column) caption = at(object);
        }
        if (!caption) throw std::runtime_error(layout.what() + ": no column \"" + column + "\"");
        for (int object : layout.inside(layout.parentOf(header))) {
            const PaneBox box = at(object);
            if (layout.isCheckBox(object) && box.left >= caption->left && box.left < caption->right) return box;
        }
        throw std::runtime_error(layout.what() + ": no sort box over the column \"" + column + "\"");
    }

    // Whether the document window comes to be titled so (a document replaced the one before it); it is the main
    // window from then on.
    bool titled(const std::function<bool(const std::string&)>& title) {
        const XWindow w = person().x().waitForWindow(
            [&](const XWindow& c) { return c.pid == person().routaPid() && !c.popup && title(c.title); }, kStartMs);
        if (w.id != 0) person().takeAsMainWindow(w);
        return w.id != 0;
    }
    bool titled(const std::string& title) {
        return titled([&](const std::string& t) { return t == title; });
    }

    // Clicks a button that edits the unchanged document; true once the document shows itself changed (its title
    // marked "*"). The button acts once the patchbay has tracked its press to the release, and a key sent before
    // then (the Ctrl+S that saves the edit) would reach a program still tracking the press, which takes no keys.
    bool clickToEdit(int x, int y) {
        const auto changed = [](const std::string& t) { return !t.empty() && t.back() == '*'; };
        if (changed(person().mainWindow().title)) return false;
        person().clickIn(x, y);
        return titled(changed);
    }

    // The Save dialog as the person sees it: titled with the document's name, and offering the two kinds of
    // files the patchbay saves, configurations and templates: its list of file types, opened with a click where
    // Qt's form puts it at the dialog's size, shows two entries. Escape closes the list and leaves the dialog.
    void looksAtSaveDialog(const XWindow& dialog, const std::string& documentName) {
        EXPECT_EQ(dialog.title, documentName) << "the Save dialog is not titled with the document's name";
        const PaneBox types = UiForm::fileDialog(dialog.width, dialog.height).widget("fileTypeCombo");
        person().x().click(dialog.x + types.centreX(), dialog.y + types.centreY());
        const auto isList = [&](const XWindow& w) { return w.pid == person().routaPid() && w.popup; };
        const XWindow list = person().x().waitForWindow(isList, kWindowMs);
        ASSERT_NE(list.id, 0u) << "a click on the Save dialog's file types opened no list:\n" << person().windowList();
        ASSERT_TRUE(person().x().shown(list, kWindowMs)) << "the list of file types was not drawn";
        shot("file-types");
        EXPECT_EQ(entriesIn(person().x().capture(list)), 2) << "the Save dialog does not offer the configuration "
                                                               "and the template files, and only those";
        person().x().typeKey(kKeyEscape);
        ASSERT_TRUE(person().x().waitUntil([&] { return !person().windowOf(person().routaPid(), isList); }, kWindowMs))
            << "Escape did not close the list of file types";
    }

    // The entries a popup list shows in a picture of it.
    static int entriesIn(const XImage& list) { return static_cast<int>(popupEntries(list).size()); }

    static inline Configuration s_opened;  // the first save: the network as the patchbay opened it
    static inline ByColour s_byColour;
    static inline std::optional<std::pair<std::string, std::string>> s_listLink;
    static inline Configuration s_connected;  // the first file with the connection made in the lists
    static inline bool s_reopened = false;    // the document is "reopened.tnc"
    static inline bool s_added = false;       // the document holds an offline device more
};

TEST_F(PatchbayEdits, ConnectsAComputerOutputToAnInputInTheLists) {
    // The untitled document, marked changed ("*") in its window's title, is saved: the dialog bears its name.
    std::string untitled = person().mainWindow().title;
    if (!untitled.empty() && untitled.back() == '*') untitled.pop_back();
    ASSERT_TRUE(person().save(first(), [&](const XWindow& dialog) { looksAtSaveDialog(dialog, untitled); }))
        << "Ctrl+S wrote no document:\n" << person().windowList();
    s_opened = Configuration::of(first());
    s_byColour = PatchbayPerson::devicesByColour(first());
    ASSERT_EQ(person().devicesOf(s_opened), person().m_studio);

    // The inputs sorted by module, which puts a device's input first and the computer's last; the computer's first
    // output and that input selected; Connect. The saved document holds one connection more, from the computer to
    // the device.
    ASSERT_TRUE(showLists(true)) << "the Lists switch showed no lists:\n" << person().windowList();
    const XImage lists = person().picture();
    const PaneBox sort = sortBoxOver(lists, CListConnectionView::kInputHeader, "Module");
    ASSERT_TRUE(clickAndSee(sort.centreX(), sort.centreY())) << "the inputs were not sorted";
    ASSERT_TRUE(selectRow(CListConnectionView::kOutputList, 0)) << "the output row did not show selected";
    ASSERT_TRUE(selectRow(CListConnectionView::kInputList, 0)) << "the input row did not show selected";
    shot("selected");
    const PaneBox connect = listPane(person().picture(), CListConnectionView::kConnectButton);
    ASSERT_TRUE(clickToEdit(connect.centreX(), connect.centreY())) << "Connect did not change the document";
    shot("connected");
    ASSERT_TRUE(person().save(first())) << "Ctrl+S did not write the document again";
    const Configuration connected = Configuration::of(first());
    const Links listLinks = added(s_opened.deviceLinks, connected.deviceLinks);
    ASSERT_EQ(listLinks.size(), 1u) << "the lists connected no plug, or more than one pair of devices";
    EXPECT_EQ(listLinks.begin()->first, "0") << "the connection does not come from the computer's output";
    EXPECT_EQ(person().m_studio.count(listLinks.begin()->second), 1u)
        << "the connection does not go to a device of the studio";
    EXPECT_TRUE(showLists(false)) << "the Lists switch did not bring the boxes back";
    s_listLink = *listLinks.begin();
    s_connected = connected;
}

// New: the document saved and unchanged goes without a question, and an untitled one of the live network takes
// its place, without the connection that was never applied.
TEST_F(PatchbayEdits, NewReadsTheLiveNetworkWithoutTheUnappliedConnection) {
    NEEDS(s_listLink.has_value(), "ConnectsAComputerOutputToAnInputInTheLists");
    const std::size_t readBefore = person().writesSoFar();
    ASSERT_TRUE(person().activateMain());
    person().x().pressKeys({kKeyControl, 'n'});
    ASSERT_TRUE(titled([](const std::string& t) { return t.rfind("untitled", 0) == 0; }))
        << "Ctrl+N made no untitled document:\n" << person().windowList();
    EXPECT_TRUE(person().writtenSays(
        person().readBack(), readBefore,
        [&](const Configuration& c) { return person().devicesOf(c) == person().m_studio; }, kStartMs))
        << "New did not read the network";
    ASSERT_TRUE(person().x().waitUntil([&] { return !person().nodeBoxes().empty(); }, kStartMs));
    shot("new");
    const std::string fresh = person().home() + "/new.tnc";
    ASSERT_TRUE(person().save(fresh)) << "Ctrl+S wrote no new document:\n" << person().windowList();
    EXPECT_EQ(person().devicesOf(Configuration::of(fresh)), person().m_studio);
    EXPECT_EQ(Configuration::of(fresh).deviceLinks.count(*s_listLink), 0u) << "the new document holds the connection";
}

// File > Save As... under a name of 200 bytes (the file system takes 255; a Mac file record holds 63) writes the
// file under that name, which the window then shows, and Ctrl+O opens it again.
TEST_F(PatchbayEdits, SavesUnderANameOf200BytesWhichOpensAgain) {
    NEEDS(s_listLink.has_value(), "ConnectsAComputerOutputToAnInputInTheLists");
    const std::string name = "Studio " + std::string(189, 'r') + ".tnc";
    ASSERT_EQ(name.size(), 200u);
    const std::string path = person().home() + "/" + name;
    ASSERT_TRUE(person().saveThroughDialog([&] { person().chooseMenuItem(cmd_SaveAs); }, path))
        << "Save As... wrote no document:\n" << person().windowList();
    ASSERT_TRUE(titled(name)) << person().windowList();
    EXPECT_EQ(person().devicesOf(Configuration::of(path)), person().m_studio);
    ASSERT_TRUE(person().openFile(first())) << person().windowList();
    ASSERT_TRUE(titled("first.tnc")) << person().windowList();
    ASSERT_TRUE(person().openFile(path)) << "Ctrl+O opened no file dialog, or it stayed:\n" << person().windowList();
    ASSERT_TRUE(titled(name)) << "the long-named file did not open:\n" << person().windowList();
    ASSERT_TRUE(person().x().waitUntil([&] { return !person().nodeBoxes().empty(); }, kStartMs));
    shot("long-name");
}

// The first file opened again: its name is the window's title, and File > Save As... (its dialog titled with that
// name) writes what it held under another name, which the window then shows.
TEST_F(PatchbayEdits, OpensTheSavedFileAndSavesItUnderAnotherName) {
    NEEDS(s_listLink.has_value(), "ConnectsAComputerOutputToAnInputInTheLists");
    ASSERT_TRUE(person().openFile(first())) << "Ctrl+O opened no file dialog, or it stayed:\n" << person().windowList();
    ASSERT_TRUE(titled("first.tnc")) << "the document is not the file opened:\n" << person().windowList();
    ASSERT_TRUE(person().x().waitUntil([&] { return !person().nodeBoxes().empty(); }, kStartMs));
    shot("reopened");
    ASSERT_TRUE(person().saveThroughDialog([&] { person().chooseMenuItem(cmd_SaveAs); }, reopened(),
                                           [&](const XWindow& dialog) { looksAtSaveDialog(dialog, "first.tnc"); }))
        << "Save As... wrote no document:\n" << person().windowList();
    const Configuration again = Configuration::of(reopened());
    EXPECT_EQ(again.devices, s_connected.devices);
    EXPECT_EQ(again.deviceLinks, s_connected.deviceLinks);
    EXPECT_EQ(again.nicknames, s_connected.nicknames);
    ASSERT_TRUE(titled("reopened.tnc")) << person().windowList();
    s_reopened = true;
}

// The connection taken away in the lists: its row selected (the computer's first output), Disconnect.
TEST_F(PatchbayEdits, DisconnectsInTheLists) {
    NEEDS(s_reopened, "OpensTheSavedFileAndSavesItUnderAnotherName");
    ASSERT_TRUE(showLists(true));
    ASSERT_TRUE(selectRow(CListConnectionView::kOutputList, 0)) << "the connection's row did not show selected";
    shot("connection-selected");
    const PaneBox disconnect = listPane(person().picture(), CListConnectionView::kDisconnectButton);
    ASSERT_TRUE(clickToEdit(disconnect.centreX(), disconnect.centreY())) << "Disconnect did not change the document";
    ASSERT_TRUE(person().save(reopened())) << "Ctrl+S did not write the document";
    EXPECT_EQ(Configuration::of(reopened()).deviceLinks, s_opened.deviceLinks) << "the lists did not disconnect";
    shot("disconnected");
    EXPECT_TRUE(showLists(false));
}

// The computer connected to the device beside it through the plug selectors, which show their close boxes, the newer
// in front; a click on the one behind brings it forward, Escape closes the one in front and no other, and the other's
// close box closes it; the keyboard stayed with the main window all along, so Ctrl+S with no click saves the new
// connection. Then a control-click (Super) on the cable and the first item of its menu take it away again.
TEST_F(PatchbayEdits, ConnectsThroughTheSelectorsAndRemovesTheCableWithItsMenu) {
    NEEDS(s_reopened, "OpensTheSavedFileAndSavesItUnderAnotherName");
    person().scrollToTop();
    const std::optional<NodeBox> computer = person().boxOf(s_byColour, "0");
    ASSERT_TRUE(computer.has_value()) << "the computer's box is not in view at the panel's top";
    std::vector<NodeBox> beside;
    for (const NodeBox& box : person().deviceBoxes(s_byColour, "0")) {
        const bool level = box.top < computer->bottom && box.bottom > computer->top;
        if (box.left > computer->right && level) beside.push_back(box);
    }
    ASSERT_FALSE(beside.empty()) << "no device's box beside the computer's";
    const NodeBox device = *std::min_element(beside.begin(), beside.end(),
                                             [](const NodeBox& a, const NodeBox& b) { return a.left < b.left; });
    const std::string to = s_byColour.at(device.colour);
    const Links before = Configuration::of(reopened()).deviceLinks;
    const std::optional<PatchbayPerson::PlugSelectors> opened =
        person().connectThroughSelectors(*computer, device, "selectors");
    ASSERT_TRUE(opened.has_value()) << person().windowList();
    const XWindow output = opened->output;
    const XWindow input = opened->input;

    // The selectors open, back to front, by their windows.
    const auto stacked = [&] {
        std::vector<std::uint32_t> ids;
        for (const XWindow& selector : person().selectors()) ids.push_back(selector.id);
        return ids;
    };
    using Ids = std::vector<std::uint32_t>;
    EXPECT_TRUE(person().showsCloseBox(output)) << "the output selector shows no close box";
    EXPECT_TRUE(person().showsCloseBox(input)) << "the input selector shows no close box";
    ASSERT_EQ(stacked(), (Ids{output.id, input.id})) << "the input selector, the newer, is not in front";
    person().clickTitleBar(output);
    ASSERT_TRUE(person().x().waitUntil([&] { return stacked() == Ids{input.id, output.id}; }, kWindowMs))
        << "a click on the output selector, behind the input selector, did not bring it forward";
    ASSERT_TRUE(person().settle("a click on a plug selector"));
    shot("output-selector-forward");
    EXPECT_EQ(person().x().focus(), person().mainWindow().id) << "a click on a plug selector took the keyboard";
    person().x().typeKey(kKeyEscape);
    ASSERT_TRUE(person().gone(output)) << "Escape did not close the plug selector in front";
    ASSERT_TRUE(person().settle("Escape"));
    ASSERT_EQ(stacked(), Ids{input.id}) << "Escape closed more than the plug selector in front";
    ASSERT_TRUE(person().closeWithCloseBox(input)) << "the input selector's close box did not close it";
    EXPECT_EQ(person().x().focus(), person().mainWindow().id) << "a plug selector left the keyboard elsewhere";
    ASSERT_TRUE(person().saveThroughDialog([&] { person().x().pressKeys({kKeyControl, 's'}); }, reopened()))
        << "Ctrl+S after the plug selectors closed did not reach the patchbay";
    ASSERT_EQ(added(before, Configuration::of(reopened()).deviceLinks), (Links{{"0", to}}))
        << "the selectors did not connect the computer to " << to;

    // The cable shows, drawn in its sending device's colour away from the boxes.
    person().scrollToTop();
    const XImage picture = person().picture();
    const PaneBox panel = person().placesIn(picture).panel;
    int cableX = 0;
    int cableY = 0;
    ASSERT_TRUE(cablePoint(picture, computer->colour, person().nodeBoxesIn(picture), panel.left, panel.top,
                           panel.right, panel.bottom, cableX, cableY))
        << "no cable in the sending device's colour";
    shot("cable");
    const XWindow w = person().mainWindow();
    person().x().clickWith({kKeySuper}, w.x + cableX, w.y + cableY);
    const auto isPopup = [&](const XWindow& p) { return p.pid == person().routaPid() && p.popup; };
    ASSERT_NE(person().x().waitForWindow(isPopup, kWindowMs).id, 0u)
        << "a control-click (Super) on the cable opened no menu";
    shot("cable-menu");
    person().x().typeText(person().panes().cableMenuItem());
    person().x().typeKey(kKeyReturn);
    ASSERT_TRUE(person().x().waitUntil([&] { return !person().windowOf(person().routaPid(), isPopup); }, kWindowMs));
    const XImage after = person().picture();
    EXPECT_FALSE(cablePoint(after, computer->colour, person().nodeBoxesIn(after), panel.left, panel.top, panel.right,
                            panel.bottom, cableX, cableY))
        << "the cable is still drawn";
    shot("cable-removed");
    ASSERT_TRUE(person().save(reopened()));
    EXPECT_EQ(Configuration::of(reopened()).deviceLinks, before) << "the cable is still there";
}

// The top strip's box dragged by its name to the left strip, below the computer's box: it shows there, and the
// document places it anew.
TEST_F(PatchbayEdits, DragsABoxFromTheTopStripToTheLeftStrip) {
    NEEDS(s_reopened, "OpensTheSavedFileAndSavesItUnderAnotherName");
    person().scrollToTop();
    const std::optional<NodeBox> computer = person().boxOf(s_byColour, "0");
    ASSERT_TRUE(computer.has_value()) << "the computer's box is not in view at the panel's top";
    const std::vector<NodeBox> boxes = person().deviceBoxes(s_byColour, "0");
    ASSERT_FALSE(boxes.empty());
    const NodeBox topmost =
        *std::min_element(boxes.begin(), boxes.end(), [](const NodeBox& a, const NodeBox& b) { return a.top < b.top; });
    const std::string moved = s_byColour.at(topmost.colour);
    const std::string placedBefore = Configuration::of(reopened()).audioPositions[moved];
    std::optional<NodeBox> dropped;
    const bool done = person().dragBox(topmost, computer->left + 40, computer->bottom + 12, [&] {
        return (dropped = person().boxOf(s_byColour, moved)).has_value() && dropped->left < computer->right;
    });
    shot("dragged");
    ASSERT_TRUE(done) << "the box did not move to the left strip (the drag was lost)";
    ASSERT_TRUE(person().save(reopened()));
    EXPECT_NE(Configuration::of(reopened()).audioPositions[moved], placedBefore) << "the document keeps the old place";
}

// A device's box chosen with a click on its body (the icon would open its attributes), then Device > Connected
// Plugs...: the list window of its plugs shows, and its close box closes it.
TEST_F(PatchbayEdits, ListsTheConnectedPlugsOfTheChosenDevice) {
    NEEDS(!s_byColour.empty(), "ConnectsAComputerOutputToAnInputInTheLists");
    person().scrollToTop();
    const std::vector<NodeBox> boxes = person().deviceBoxes(s_byColour, "0");
    ASSERT_FALSE(boxes.empty());
    const PaneBox body = person().panes().freeBodySpot(boxes.front());
    person().clickIn(body.centreX(), body.centreY());
    ASSERT_TRUE(person().chooseMenuItem(cmd_RoutaShowPlugList)) << person().windowList();
    const std::optional<XWindow> plugList =
        person().newWindow([](const XWindow& l) { return l.title.rfind("Connected Plugs", 0) == 0; });
    ASSERT_TRUE(plugList.has_value()) << "Connected Plugs... showed no list:\n" << person().windowList();
    shot("connected-plugs");
    EXPECT_TRUE(person().closeWithCloseBox(*plugList)) << "the close box did not close the list";
}

// Tab moves the keyboard from the box chosen with a click to another box, shift-Tab back to it: Device > Connected
// Plugs... then lists the plugs of the box the keys chose, its window titled with that device's name.
TEST_F(PatchbayEdits, TabMovesTheKeyboardFromBoxToBox) {
    NEEDS(!s_byColour.empty(), "ConnectsAComputerOutputToAnInputInTheLists");
    person().scrollToTop();
    const std::vector<NodeBox> boxes = person().deviceBoxes(s_byColour, "0");
    ASSERT_FALSE(boxes.empty());
    const PaneBox body = person().panes().freeBodySpot(boxes.front());
    person().clickIn(body.centreX(), body.centreY());
    // The title of the list of the chosen box's plugs, the list closed again.
    const auto chosenDevice = [&]() -> std::string {
        if (!person().chooseMenuItem(cmd_RoutaShowPlugList)) return "(Connected Plugs... was not chosen)";
        const std::optional<XWindow> list =
            person().newWindow([](const XWindow& l) { return l.title.rfind("Connected Plugs", 0) == 0; });
        if (!list) return "(no list showed)";
        const std::string title = list->title;
        if (!person().closeWithCloseBox(*list)) return "(the list did not close)";
        return title;
    };
    const std::string clicked = chosenDevice();
    ASSERT_EQ(clicked.rfind("Connected Plugs", 0), 0u) << clicked;
    ASSERT_TRUE(person().activateMain());
    person().x().typeKey(kKeyTab);
    ASSERT_TRUE(person().settle("Tab"));
    const std::string tabbed = chosenDevice();
    shot("tabbed");
    EXPECT_EQ(tabbed.rfind("Connected Plugs", 0), 0u) << tabbed;
    EXPECT_NE(tabbed, clicked) << "Tab left the keyboard on the box clicked";
    ASSERT_TRUE(person().activateMain());
    person().x().pressKeys({kKeyShift, kKeyTab});
    ASSERT_TRUE(person().settle("shift-Tab"));
    EXPECT_EQ(chosenDevice(), clicked) << "shift-Tab did not go back to the box clicked";
}

// Device > Add Device...: the dialog's first model, a nickname typed (OK takes none without one), OK; the new
// device's box, in a colour no device of the studio has, is somewhere in the panel: the wheel finds it.
TEST_F(PatchbayEdits, AddsAnOfflineDevice) {
    NEEDS(!s_byColour.empty(), "ConnectsAComputerOutputToAnInputInTheLists");
    ASSERT_TRUE(person().chooseMenuItem(cmd_RoutaAddNode)) << person().windowList();
    const std::optional<XWindow> addition = person().newWindow(person().otherThanMain());
    ASSERT_TRUE(addition.has_value()) << "Add Device... showed no dialog:\n" << person().windowList();
    const ProgramLayout& layout = person().panes().nodeAddition;
    ASSERT_TRUE(person().hasLayoutSize(*addition, layout))
        << "the dialog is not the node addition dialog its layout makes";
    const PaneBox field = person().paneOnScreen(*addition, layout, CNodeAdditionDlog::kNickname);
    person().x().click(field.centreX(), field.centreY());
    ASSERT_TRUE(person().x().waitUntil([&] { return person().x().focus() == addition->id; }, kWindowMs));
    person().x().typeText("spare");
    shot("add-device");
    const PaneBox ok = person().paneOnScreen(*addition, layout, msg_OK);
    person().x().click(ok.centreX(), ok.centreY());
    ASSERT_TRUE(person().gone(*addition)) << "OK did not close the dialog";
    const auto newBox = [&] {
        for (const NodeBox& box : person().nodeBoxes()) {
            if (s_byColour.count(box.colour) == 0) return true;
        }
        return false;
    };
    person().scrollToTop();
    bool found = newBox();
    while (!found && person().turnWheel(1)) found = newBox();
    EXPECT_TRUE(found) << "no box of the added device in the panel";
    shot("device-added");
    s_added = found;
}

// Quit with the changed document: the question names it, Return saves, and the patchbay ends; the file holds the
// added device.
TEST_F(PatchbayEdits, QuitsSavingTheChangedDocument) {
    NEEDS(s_reopened && s_added, "AddsAnOfflineDevice");
    const std::size_t devicesBefore = Configuration::of(reopened()).devices.size();
    const std::size_t savedBefore = person().writesSoFar();
    ASSERT_TRUE(person().activateMain());
    person().x().pressKeys({kKeyControl, 'q'});
    const std::optional<XWindow> question = person().newWindow(person().otherThanMain());
    ASSERT_TRUE(question.has_value()) << "Ctrl+Q asked nothing:\n" << person().windowList();
    shot("quit-question");
    EXPECT_TRUE(person().saidByRouta("Save the changes to \"reopened.tnc\" before quitting?", m_since));
    ASSERT_TRUE(person().activate(*question));
    person().x().typeKey(kKeyReturn);
    ASSERT_EQ(person().routa()->waitForExit(kStartMs), 0) << "the patchbay did not end:\n" << person().windowList();
    EXPECT_TRUE(person().writtenSince(reopened(), savedBefore)) << "Save did not write the document";
    const Configuration quit = Configuration::of(reopened());
    EXPECT_EQ(quit.devices.size(), devicesBefore + 1) << "the added device is not in the file";
    std::set<std::string> spare;
    for (const auto& [guid, nickname] : quit.nicknames) {
        if (nickname == "spare") spare.insert(guid);
    }
    EXPECT_EQ(spare.size(), 1u) << "no device of the file is named \"spare\"";
}

}  // namespace

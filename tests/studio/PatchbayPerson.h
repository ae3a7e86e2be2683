// What the runs of the patchbay as a person works it share: the daemon and the patchbay started as a person starts
// them, and a person's ways with the patchbay's windows under a private Xvfb (the menu bar by keys, the file
// dialog, the wheel over a panel, a box's dialog, the plug selectors, the list panels). Every wait is on a
// condition (a window, a file, a picture that changes or settles); nothing sleeps.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "PatchbayScreen.h"
#include "StudioFixture.h"
#include "StudioHandOff.h"
#include "StudioProcesses.h"
#include "XServer.h"

namespace studiotest {

inline constexpr int kStartMs = 60000;
inline constexpr int kApplyMs = 60000;
inline constexpr int kWindowMs = 10000;

// X11 keysyms.
inline constexpr std::uint32_t kKeyReturn = 0xff0d;
inline constexpr std::uint32_t kKeyControl = 0xffe3;
inline constexpr std::uint32_t kKeyShift = 0xffe1;
inline constexpr std::uint32_t kKeyEscape = 0xff1b;
inline constexpr std::uint32_t kKeyTab = 0xff09;
inline constexpr std::uint32_t kKeyAlt = 0xffe9;
// The programs take Control for the Mac's command key and Super for its control key.
inline constexpr std::uint32_t kKeySuper = 0xffeb;
inline constexpr std::uint32_t kKeyRight = 0xff53;
inline constexpr std::uint32_t kKeyDown = 0xff54;

// The menu bar's menus, counted from 0: the application's, File, Network, View, Device. The File menu's items a
// person reaches with the keys, counted from 0 over those that can be chosen (a greyed item is passed over): on a
// document opened from a file and not changed, New, Open..., Open Template..., Close, Save As... (Save greyed).
inline constexpr int kFileMenu = 1;
inline constexpr int kSaveAsOfUnchanged = 4;
// The Device menu's items: Add Device..., Connected Plugs..., Make Only Master.
inline constexpr int kDeviceMenu = 4;
inline constexpr int kAddDevice = 0;
inline constexpr int kConnectedPlugs = 1;
inline constexpr int kMakeOnlyMaster = 2;

// The main window's layout below its title and menu bars: the bar of controls (36 high), Apply's centre 48 from
// the right edge and 18 down, the "Lists" switch's box 297 from the left and 18 down, its buttons' bottom 29
// down; the panels fill the rest, their scroll bars 16 thick.
inline constexpr int kBarHeight = 36;
inline constexpr int kApplyFromRight = 48;
inline constexpr int kApplyY = 18;
inline constexpr int kListsX = 297;
inline constexpr int kListsY = 18;
inline constexpr int kBarBelowButtons = 32;
inline constexpr int kScrollBar = 16;
// The attribute dialog's nickname field (140, 66; 240 x 20) in its content.
inline constexpr int kNicknameX = 200;
inline constexpr int kNicknameY = 76;
inline constexpr int kAudioAttributesHeight = 470;
// Its Cancel and OK buttons: 154 and 58 from its right edge, 438 below its content's top.
inline constexpr int kCancelFromRight = 154;
inline constexpr int kOKFromRight = 58;
inline constexpr int kButtonsY = 438;
// A window's title bar (22 high below a frame of one pixel) holds its close box 8 pixels from its left end.
inline constexpr int kCloseBoxX = 14;
inline constexpr int kCloseBoxY = 12;

extern const std::string kLargeStudioScenario;

std::string describe(const std::set<std::string>& guids);

class PatchbayPerson : public StudioFixture {
protected:
    PatchbayPerson();
    void TearDown() override;

    // The daemon serving the scenario (empty: the built-in studio), of at least `fewestDevices` devices (kept in
    // m_studio and m_computer), then the patchbay started on it as a person starts it, until its main window
    // shows the network it read; its first screenshot.
    void start(const std::string& scenario, std::size_t fewestDevices);

    // Whether the patchbay told the person something with those words.
    bool saidByRouta(const std::string& words) const;

    static bool isWorking(const XWindow& w) { return w.title == "Working"; }
    // A message box of the patchbay: titled with its name, and smaller than its splash.
    static bool isNote(const XWindow& w);

    // The main window as it is now (it may have moved or changed size).
    XWindow mainWindow();
    // Gives the main window the keyboard, when it does not have it, with a click on the bar of controls below its
    // buttons, where a click changes nothing (its right edge, where the fixture's activate clicks, is the panel's
    // scroll bar).
    bool activateMain();
    // The main window's picture once it has settled: no menu of the patchbay open over it, and two pictures in a
    // row alike (a scroll, or a repaint where a window went, still under way changes the second). Whatever is
    // read from the window (its boxes, where its controls are) is read from such a picture.
    XImage settledPicture();
    // The height of the window's frame and menu bar above its bar of controls, both drawn by the program.
    int chromeHeight();
    static int chromeHeightIn(const XImage& picture);
    // The panel's vertical scroll bar, or its horizontal one, in a picture of the window.
    static ScrollBarLine scrollBar(const XImage& picture, bool sideways);
    // The panel's top in the window.
    int panelTop() { return chromeHeight() + kBarHeight; }
    // The list panel in the window, as the panel's layout places its lists and buttons.
    ListPanel listPanel();

    std::vector<NodeBox> nodeBoxes();
    // The panel's bounds in a picture of the window (left, top, right, bottom; its scroll bars left out), and the
    // boxes that show whole there.
    static int panelTopIn(const XImage& picture) { return chromeHeightIn(picture) + kBarHeight; }
    static std::vector<NodeBox> nodeBoxesIn(const XImage& picture);
    // The boxes in view of devices other than the computer.
    std::vector<NodeBox> deviceBoxes(const std::map<std::uint32_t, std::string>& byColour, const std::string& computer);

    // Clicks at a point of the main window.
    void clickIn(int x, int y);
    // A window of the patchbay that `match` accepts once it shows and is painted.
    std::optional<XWindow> newWindow(const std::function<bool(const XWindow&)>& match);
    // Whether the window has gone within the bound.
    bool gone(const XWindow& window);
    // A window of the patchbay other than its main window and popups: a dialog, a selector, a list window.
    std::function<bool(const XWindow&)> otherThanMain();

    // Chooses an item of the main window's menu bar with the keys, as a person does on Linux: Alt alone takes the
    // bar to its first menu, Right moves to the menu at `menu`, Down opens it with its first item selected, Down
    // moves to the item at `item` (both counted from 0) and Return chooses it. True once the menu closed.
    bool chooseMenuItem(int menu, int item);
    // Types a path into the file dialog that has the keyboard, replacing what it proposes, and takes it.
    void typePath(const XWindow& dialog, const std::string& path);
    // Ctrl+S on the document: an untitled one asks where (the file dialog), a titled one is written at once. True
    // once the file has been written.
    bool save(const std::string& path);
    // Answers the file dialog that `open` opens with `path`; true once the file has been written.
    bool saveThroughDialog(const std::function<void()>& open, const std::string& path);

    // The GUID of each colour a saved document gives its devices.
    static std::map<std::uint32_t, std::string> devicesByColour(const std::string& document);

    // A turn of the wheel over the panel, sideways with Shift held, once the picture has settled; true once the
    // scroll bar's thumb moved, false when it rests against the end the wheel turns to (the panel's end was
    // reached) or did not move.
    bool turnWheel(int steps, bool sideways = false);
    void scrollToTop();
    void scrollToEnd();
    void scrollToRightEnd();

    // Scrolls the audio panel from its top to its end with the wheel, clicking each device's box (the computer's
    // has no attribute dialog) the first time it shows whole: its attribute dialog opens, and its Cancel button
    // closes it. The colours of the boxes clicked.
    std::set<std::uint32_t> clickEveryBox(const std::string& step,
                                          const std::map<std::uint32_t, std::string>& byColour);
    // Clicks the audio attribute dialog's Cancel or OK button; true once the dialog has gone.
    bool closeAttributeDialog(const XWindow& dialog, int buttonFromRight);
    // Picks a plug (the last row) of the plug selector window a click on a box's IN or OUT opened (not the one
    // given, opened before); the selector's id, 0 when none opened.
    std::uint32_t pickPlug(const std::string& step, std::uint32_t before);
    // Connects an output of box `from` to an input of box `to` as the README says: a click on OUT, a plug picked,
    // a click on IN, a plug picked.
    bool connectThroughSelectors(const NodeBox& from, const NodeBox& to, const std::string& step);

    // Drags a box by its name to a point of the window (press, moves, release) until `dropped` holds, a few
    // times at most; false when it never did.
    bool dragBox(const NodeBox& box, int toX, int toY, const std::function<bool()>& dropped);

    // Closes the plug selectors that are open with a click on each one's close box (the first click may only
    // bring it to the front); true once none is open.
    bool closeSelectors();

    // The devices of a document or a read-back, the computer left out: documents name it by GUID 0, the
    // read-back by its own.
    std::set<std::string> devicesOf(const Configuration& configuration) const;

    std::set<std::string> m_studio;
    std::string m_computer;
    std::optional<Process> m_daemon;
    std::optional<Process> m_routa;
    XWindow m_main;
};

}  // namespace studiotest

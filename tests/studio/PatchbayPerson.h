// A person at the patchbay, in a session of their own under a private Xvfb: the simulator daemon and the patchbay
// started as a person starts them, and a person's ways with its windows (the menu bar by keys and typed item
// texts, the file dialog, the wheel over a panel, a box's dialog, the plug selectors, the list panels). Controls are
// found where the program's own layouts put them (PatchbayPanes), device boxes in pictures of the screen by their
// colours. After every input the run waits for what the program does with it where that shows (a window, the
// picture, a file), and for its answer to a ping sent then (XClient::settled), which comes after what it drew; an
// input the program did not act on is a failure named by the step, never tried again. Nothing sleeps.
//
// One object serves the steps of a test suite: each step is a test of its own over the one started program, so a
// failed step does not hide the ones after it.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "PatchbayPanes.h"
#include "PatchbayScreen.h"
#include "StudioHandOff.h"
#include "StudioBounds.h"
#include "StudioNetwork.h"
#include "StudioProcesses.h"
#include "StudioSession.h"
#include "XServer.h"

namespace studiotest {

inline constexpr int kApplyMs = 60000;

extern const std::string kLargeStudioScenario;

std::string describe(const std::set<std::string>& guids);

// Where the main window's parts lie in a picture of it: its content inside the frame, below the title bar and the
// menu bar (both drawn by the program), and the panel below the bar of controls.
struct MainWindowPlaces {
    PaneBox content;
    PaneBox panel;
    int frame = 0;
};

class PatchbayPerson : public StudioSession {
public:
    explicit PatchbayPerson(std::string artifacts) : StudioSession(std::move(artifacts)) {}
    ~PatchbayPerson();

    // What a person does right after acknowledging a note the patchbay shows as it starts, while its splash may
    // still fade: the note's window (gone now) is given.
    using AfterNote = std::function<void(const XWindow& note)>;

    // The session opened, startDaemon, then startRouta. Empty when the patchbay started, else why not.
    std::string start(const std::string& scenario, std::size_t fewestDevices,
                      const std::vector<std::string>& before = {}, const AfterNote& afterNote = {});
    // The daemon serving the scenario (empty: the built-in studio), of at least `fewestDevices` devices on the
    // patchbay's interface (kept in m_studio and m_computer: the first interface's), in place of the daemon that served before, which is stopped first: a fresh studio,
    // each device as it powers up. Empty when it serves, else why not.
    std::string startDaemon(const std::string& scenario, std::size_t fewestDevices);
    // `before` (a command line, none when empty) run to its end on the studio, as a program that went before the
    // patchbay, then the patchbay started on it as a person starts it: a note it shows first is read and
    // acknowledged (and `afterNote` done), until its main window shows the network it read anew; its first
    // screenshot. Empty when it started, else why not.
    std::string startRouta(const std::vector<std::string>& before = {}, const AfterNote& afterNote = {});
    // Ctrl+Q on the document, whose changes are saved: the patchbay ends with status 0 and the daemon sees it go.
    // Empty, else why not.
    std::string quitRouta();
    // The state each step starts from: the patchbay runs and its main window shows, with nothing else of it
    // open (a step that failed may leave a dialog, a selector or a menu: each is closed as a person closes it).
    // Empty when it is so, else why not.
    std::string backToTheDocument();

    // Whether the patchbay told the person something with those words, since journal line `since`.
    bool saidByRouta(const std::string& words, std::size_t since = 0) const;
    std::vector<std::string> toldByRouta(std::size_t since) const;

    static bool isWorking(const XWindow& w) { return w.title == "Working"; }
    // One of the patchbay's alerts or message boxes.
    bool isNote(const XWindow& w) const;

    // The main window as it is now (it may have moved or changed size), and a window that took its place (a
    // document opened or made in a window of its own).
    XWindow mainWindow();
    void takeAsMainWindow(const XWindow& w) { m_main = w; }
    // Waits until the patchbay has taken in every input so far and drawn its answer; false (with a failure
    // naming `step`) when it did not answer.
    bool settle(const std::string& step);
    // Gives the main window the keyboard, when it does not have it, with a click on the bar of controls where no
    // control lies.
    bool activateMain();
    // A picture of the main window once the patchbay has drawn everything asked of it so far, no menu open.
    XImage picture();
    MainWindowPlaces placesIn(const XImage& picture) const;
    // A pane of the main window's layout, in the window's coordinates, at the window's size in the picture.
    PaneBox mainPane(const XImage& picture, int paneId) const;
    // The panel's vertical scroll bar, or its horizontal one, in a picture of the window.
    ScrollBarLine scrollBar(const XImage& picture, bool sideways) const;

    std::vector<NodeBox> nodeBoxes();
    std::vector<NodeBox> nodeBoxesIn(const XImage& picture) const;
    // The boxes in view of devices other than the computer.
    std::vector<NodeBox> deviceBoxes(const std::map<std::uint32_t, std::string>& byColour, const std::string& computer);
    // The same, of the devices that keep a name a person gives them (a test node has no name register: its
    // dialog offers no name; its model reads "Tarn Test Node", or that and its letter), as the document names
    // their models.
    std::vector<NodeBox> namedDeviceBoxes(const std::map<std::uint32_t, std::string>& byColour,
                                          const std::string& document);
    // The box of the device with that GUID, when it shows whole.
    std::optional<NodeBox> boxOf(const std::map<std::uint32_t, std::string>& byColour, const std::string& guid);
    // The same, the panel scrolled to its top first and, where the box does not show whole there, to its end.
    std::optional<NodeBox> scrollToBox(const std::map<std::uint32_t, std::string>& byColour, const std::string& guid);
    // Clicks a pane of a node box where the box's layout puts it.
    void clickInBox(const NodeBox& box, int paneId);

    // Clicks at a point of the main window.
    void clickIn(int x, int y);
    // A window of the patchbay that `match` accepts once it shows and is drawn.
    std::optional<XWindow> newWindow(const std::function<bool(const XWindow&)>& match);
    // Whether the window has gone within the bound.
    bool gone(const XWindow& window);
    // A window of the patchbay other than its main window and popups: a dialog, a selector, a list window.
    std::function<bool(const XWindow&)> otherThanMain();

    // A window whose content has the size a layout gives (a dialog of fixed size), and where a pane of that layout
    // lies on the screen in such a window (in a plug selector too, which is as high as its rows).
    bool hasLayoutSize(const XWindow& w, const ProgramLayout& layout) const;
    bool isSelector(const XWindow& w) const;
    PaneBox paneOnScreen(const XWindow& w, const ProgramLayout& layout, int paneId) const;
    // Clicks a window's close box, where the platform's window frame puts it; true once the window has gone.
    bool closeWithCloseBox(const XWindow& w);
    // Whether the window shows its close box where the frame puts it: its outline drawn in the frame's colour, as
    // the title bar of an active window draws it (an inactive one shows none).
    bool showsCloseBox(const XWindow& w);
    // Clicks the middle of a window's title bar, away from its close box, as a person brings a window forward.
    void clickTitleBar(const XWindow& w);

    // Chooses the menu bar's item that sends `command`, as a person does on Linux: Alt takes the bar to its first
    // menu, Right moves to the item's menu, Down opens it, the item's text typed selects it, Return chooses it.
    // True once the menu closed.
    bool chooseMenuItem(std::int32_t command);
    // What the bar's Apply button shows now (its pixels), once the patchbay has drawn everything asked of it: the
    // button offered looks otherwise than withdrawn (greyed).
    std::vector<std::uint32_t> applyButtonLook();
    // Clicks the bar's Apply button.
    void clickApply();
    // What a menu item shows (the pixels of its row in its open menu, which the menu bar's keys open as
    // chooseMenuItem does; Escape closes it again, choosing nothing): an item offered looks otherwise than greyed.
    // Empty, with a failure, when the menu did not open or close.
    std::vector<std::uint32_t> menuItemLook(std::int32_t command);
    // Ctrl+S on the document: an untitled one asks where (the file dialog), a titled one is written at once. True
    // once the file (in HOME or "~/Tarn", whose writes the session sees) has been written whole.
    bool save(const std::string& path, const std::function<void(const XWindow&)>& lookAtDialog = {});
    // Answers the file dialog that `open` opens with `path`; true once the file has been written whole. `lookAtDialog`,
    // when given, sees the dialog drawn before the file is named in it.
    bool saveThroughDialog(const std::function<void()>& open, const std::string& path,
                           const std::function<void(const XWindow&)>& lookAtDialog = {});
    // Opens a file with Ctrl+O and the file dialog; `activateFirst` false: Ctrl+O goes to whichever window has the
    // keyboard, with no click on the main window first.
    bool openFile(const std::string& path, bool activateFirst = true);
    // Answers the file dialog that `open` opens (File > Open Template..., chosen from the menu) with `path`; true once
    // the dialog has gone.
    bool openThroughDialog(const std::function<void()>& open, const std::string& path);

    // The GUID of each colour a saved document gives its devices.
    static std::map<std::uint32_t, std::string> devicesByColour(const std::string& document);

    // A turn of the wheel over the panel, sideways with Shift held: true once the scroll bar's thumb moved, false
    // when it rests against the end the wheel turns to (the panel's end was reached). A turn the panel does not
    // follow is a failure.
    bool turnWheel(int steps, bool sideways = false);
    void scrollToTop();
    void scrollToEnd();
    void scrollToRightEnd();

    // Clicks the audio attribute dialog's button (msg_OK, msg_Cancel); true once the dialog has gone.
    bool closeAttributeDialog(const XWindow& dialog, int button);
    // Picks a plug of the plug selector a click on a box's IN or OUT opened (a window other than those in `open`):
    // the plug of row `row` (from 0 at the top; -1 the last); an output's row shows it picked. The selector, none
    // when none opened.
    std::optional<XWindow> pickPlug(const std::string& step, const std::set<std::uint32_t>& open, bool output,
                                    int row = -1);
    // Connects an output of box `from` to an input of box `to` as the README says: a click on OUT, a plug picked,
    // a click on IN, a plug picked (by their rows, as pickPlug counts them). The two selectors, which stay open;
    // none when one did not open.
    struct PlugSelectors {
        XWindow output;
        XWindow input;
    };
    std::optional<PlugSelectors> connectThroughSelectors(const NodeBox& from, const NodeBox& to,
                                                         const std::string& step, int outputRow = -1,
                                                         int inputRow = -1);
    // The plug selectors open now, back to front (the X server's stacking order).
    std::vector<XWindow> selectors();
    // Drags a box by its name to a point of the window, as a hand does: the button pressed, moves of a few pixels
    // each, the button released, the program taking each in before the next; true once `dropped` holds.
    bool dragBox(const NodeBox& box, int toX, int toY, const std::function<bool()>& dropped);

    // The devices of a document or a read-back, the computer left out: documents name it by GUID 0, the
    // read-back by its own.
    std::set<std::string> devicesOf(const Configuration& configuration) const;
    // The network as the daemon has it now.
    NetworkSnapshot network() const;
    // Stops the daemon (SIGSTOP) until the returned hold is let go: the network answers nothing meanwhile, so what
    // the patchbay shows while it waits on the network stays on screen to be looked at.
    [[nodiscard]] std::shared_ptr<void> holdNetwork();
    // Tells the held daemon to end (SIGTERM): it ends once the hold is let go, as a studio quit while it was busy.
    void endHeldNetwork();
    // The daemon's log says the patchbay's client went away (it quit, or was stopped).
    bool daemonSawRoutaGo();

    const PatchbayPanes& panes() const { return PatchbayPanes::get(); }
    pid_t routaPid() const { return m_routaPid; }
    Process* routa() { return m_routa ? &*m_routa : nullptr; }

    std::set<std::string> m_studio;
    std::string m_computer;

private:
    // Where the platform's window frame puts a part of a window's title bar on the screen (inGoAway: the close box;
    // inDrag: the bar a drag moves the window by): the bounds of the title bar's points of that part.
    std::optional<PaneBox> titleBarPart(const XWindow& w, std::int16_t part) const;

    std::optional<Process> m_daemon;
    std::optional<Process> m_routa;
    pid_t m_routaPid = 0;
    XWindow m_main;
    int m_frame = 0;  // the frame around every window's content
};

}  // namespace studiotest

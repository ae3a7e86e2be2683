// A private X server for a run of the programs with real windows: Xvfb on a display number it picks itself, and
// a client connection that sees the programs' top-level windows and plays a person's mouse and keyboard through
// the XTEST extension (the input reaches the programs as if a device had made it, grabs and popups included).
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

struct xcb_connection_t;

namespace studiotest {

// The X11 keysyms the runs type (typeKey, pressKeys, clickWith, wheelWith).
inline constexpr std::uint32_t kKeyTab = 0xff09;
inline constexpr std::uint32_t kKeyReturn = 0xff0d;
inline constexpr std::uint32_t kKeyEscape = 0xff1b;
inline constexpr std::uint32_t kKeyLeft = 0xff51;
inline constexpr std::uint32_t kKeyRight = 0xff53;
inline constexpr std::uint32_t kKeyDown = 0xff54;
inline constexpr std::uint32_t kKeyShift = 0xffe1;
inline constexpr std::uint32_t kKeyControl = 0xffe3;
inline constexpr std::uint32_t kKeyAlt = 0xffe9;
// The programs take Control for the Mac's command key and Super for its control key.
inline constexpr std::uint32_t kKeySuper = 0xffeb;

// Xvfb started with -displayfd; stopped (SIGTERM, then waited for) when destroyed.
class Xvfb {
public:
    // The program's path when Xvfb is installed, else empty.
    static std::string program();

    // Starts it and waits (at most boundMs) for the display number it chose; throws std::runtime_error.
    Xvfb(const std::string& logFile, int boundMs);
    ~Xvfb();
    Xvfb(const Xvfb&) = delete;
    Xvfb& operator=(const Xvfb&) = delete;

    // ":<number>", for DISPLAY.
    const std::string& display() const { return m_display; }

private:
    pid_t m_pid = -1;
    std::string m_display;
};

// One top-level window as the X server has it.
struct XWindow {
    std::uint32_t id = 0;
    std::string title;  // _NET_WM_NAME, else WM_NAME
    pid_t pid = 0;      // _NET_WM_PID, 0 when the window does not say
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool popup = false;  // override-redirect: a menu or a popup list, which no window manager places
};

// What a window shows: a colour 0xRRGGBB per pixel, row by row.
struct XImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;

    std::uint32_t at(int x, int y) const {
        return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
    }
};

class XClient {
public:
    // Connects to the display; throws std::runtime_error.
    explicit XClient(const std::string& display);
    ~XClient();
    XClient(const XClient&) = delete;
    XClient& operator=(const XClient&) = delete;

    // The windows on screen (mapped children of the root), bottom to top.
    std::vector<XWindow> visibleWindows();

    // Waits until `done` holds, checking again whenever windows change on screen (and at least every
    // 100 ms, for what the X server does not announce); false when boundMs passed first.
    bool waitUntil(const std::function<bool()>& done, int boundMs);
    // The first visible window `match` accepts, waiting for it as waitUntil does; a window with id 0 when none came.
    XWindow waitForWindow(const std::function<bool(const XWindow&)>& match, int boundMs);

    // One ping (_NET_WM_PING) to the program that owns the window, and its answer: the program's event loop runs and
    // has read everything the X server gave it before the ping, a person's input among it. False when it did not
    // answer within the bound: the program is busy or hangs.
    // Qt reads its X events in order and answers the ping as it reads it; it hands the input read before the ping to
    // the program's windows in that same pass, right after answering, and what the program posts meanwhile (a
    // repaint) runs at the start of its next pass, before that pass reads the X events that came. So the answer does
    // not say that an input has been acted on: a run waits for what the input does (a window shown, gone or grown,
    // a file, a picture). A ping sent once a window of the program has been seen to change so is read in a later
    // pass than the one that changed it, so its answer comes after that pass's work and what it posted (the
    // window's drawing): one ping is enough; more would only guess at how many passes a program takes. (A loop that
    // waits inside a step of the program's own, taking the window system's events and leaving input for later,
    // answers as well.)
    bool settled(const XWindow& window, int boundMs);

    // Whether the window shows anything but black, which an X window is until its program first paints it.
    bool painted(const XWindow& window);
    // Waits until a window that has just come on screen shows what its program drew: painted, and a ping answered
    // after that, so that what the program posted while drawing it has run too. False when it did not within the
    // bound.
    bool shown(const XWindow& window, int boundMs);

    // Whether a window of that size has been on screen since this client connected, however briefly: a window
    // that comes and goes between two looks is still seen, as the X server announces every one.
    bool wasShown(int width, int height);
    // How many times a popup (a menu, a window that bypasses the window manager) has come on screen since this
    // client connected, however briefly.
    int popupsMapped();

    // What the window shows now; an empty image when the X server has none for it.
    XImage capture(const XWindow& window);

    // The screen's size in pixels.
    int screenWidth() const { return m_screenWidth; }
    int screenHeight() const { return m_screenHeight; }

    // A click of the first button at a point of the screen: move, press, release.
    void click(int x, int y);
    // The same with keys held down around it (0xffe3 Control): a Control-click.
    void clickWith(const std::vector<std::uint32_t>& keysyms, int x, int y);
    // A drag as a hand makes it, in parts between which the caller waits for what the program shows: the first
    // button pressed at a point, moves of a few pixels each from there to another point, the button released.
    void press(int x, int y);
    void moveAlong(int fromX, int fromY, int toX, int toY);
    void release();
    // Turns the mouse wheel over a point: positive steps scroll down (button 5), negative ones up (button 4).
    void wheel(int x, int y, int steps);
    // The same with keys held down around it (0xffe1 Shift turns the wheel sideways in the programs).
    void wheelWith(const std::vector<std::uint32_t>& keysyms, int x, int y, int steps);
    // The window that has the keyboard (the X server's input focus); 0 for none.
    std::uint32_t focus();
    // Gives the keyboard to the window (the X server's input focus), as a desktop's window manager does when a person
    // clicks a window: without one, nothing else does it for a window its program does not activate on a click.
    void giveKeyboardTo(const XWindow& window);
    // Puts the window behind every other, as a click on another program's window does under a window manager.
    void lower(const XWindow& window);
    // A press and release of the key that makes the keysym (X11 keysym numbers: 0xff54 Down, 0xff0d Return).
    void typeKey(std::uint32_t keysym);
    // A chord: the keys pressed in order and released in reverse (0xffe9 Alt, 0xffe3 Control, then the key).
    void pressKeys(const std::vector<std::uint32_t>& keysyms);
    // Types the text (UTF-8) as a person does, one key per character (Shift for capitals and for the punctuation a
    // key makes with it, "(" and ")"): letters, digits, space and punctuation, and letters beyond ASCII ("ü", "ă",
    // "–") on keys the keyboard is given for them.
    void typeText(const std::string& text);
    // Asks the window's program to close it, as a window manager's close button does (WM_DELETE_WINDOW).
    void askToClose(const XWindow& window);

private:
    std::uint32_t atom(const char* name);
    std::string textProperty(std::uint32_t window, std::uint32_t property, std::uint32_t type);
    void fakeInput(std::uint8_t type, std::uint8_t detail, int x, int y);
    // The key that makes the keysym; `shifted`, when given, says whether it makes it at its level with Shift.
    std::uint8_t keycodeOf(std::uint32_t keysym, bool* shifted = nullptr);
    std::optional<std::uint8_t> findKeycode(std::uint32_t keysym, bool* shifted);
    // The keyboard's map: the keysyms of each key from the first, perKeycode of them a key.
    struct KeyboardMap {
        int first = 0;
        int count = 0;
        int perKeycode = 0;
        std::vector<std::uint32_t> keysyms;
    };
    KeyboardMap keyboardMap();
    // The same, a key that makes nothing given the keysym when no key makes it.
    std::uint8_t keycodeMaking(std::uint32_t keysym);
    // Takes what the X server announced so far into m_announced.
    void takeEvents();

    // Top-level windows as announced: last size, and whether they were ever mapped.
    struct Announced {
        int width = 0;
        int height = 0;
        bool mapped = false;
    };
    std::map<std::uint32_t, Announced> m_announced;
    int m_popupsMapped = 0;
    // The pings sent and those answered, by the stamp each carries.
    std::uint32_t m_pingsSent = 0;
    std::uint32_t m_lastPingAnswered = 0;
    std::uint32_t m_wmProtocols = 0;
    std::uint32_t m_wmPing = 0;

    xcb_connection_t* m_connection = nullptr;
    std::uint32_t m_root = 0;
    int m_screenWidth = 0;
    int m_screenHeight = 0;
};

}  // namespace studiotest

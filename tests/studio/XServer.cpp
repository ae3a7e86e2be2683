/*
 * Starts a private X server, and plays a person's mouse and keyboard on it over an xcb connection
 * while watching what its windows do. Xvfb owns the server process and learns its display name
 * from a pipe; XClient connects to that name. Input goes out through fakeInput as XTEST requests,
 * each confirmed by the server before the next. Announcements come in through takeEvents, which
 * keeps the window sizes, the popup count and the ping answers that the waits and queries read.
 * Waiting goes through waitUntil, which tests a condition again on X traffic or after a short
 * pause.
 */
#include "XServer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <stdexcept>

#include "BidiIsolation.h"

extern char** environ;

namespace studiotest {

namespace {

// The screen the programs get: room for the patchbay's main window beside the others.
constexpr const char* kScreen = "1280x1024x24";
// The descriptor number Xvfb writes its display number to.
constexpr int kDisplayFd = 3;
// What a change on screen that the X server does not announce (a title set later) waits at most to be seen.
constexpr int kRecheckMs = 100;
// How long the X server is given to end once told to; one told while it was still starting can miss it.
constexpr int kEndBoundMs = 10000;

// XTEST (X Test extension, protocol version 2.2): FakeInput is minor request 2; its event types are the core ones.
constexpr std::uint8_t kXTestFakeInput = 2;
constexpr std::uint8_t kKeyPress = 2;
constexpr std::uint8_t kKeyRelease = 3;
constexpr std::uint8_t kButtonPress = 4;
constexpr std::uint8_t kButtonRelease = 5;
constexpr std::uint8_t kMotionNotify = 6;
// xcb looks up the extension's number through this object and keeps its own index in it, so it is
// one shared object that is not const.
xcb_extension_t g_xtest = {"XTEST", 0};

// The FakeInput request as the protocol lays it out (36 bytes); xcb fills in the opcodes and the length.
struct FakeInputRequest {
    std::uint8_t majorOpcode;
    std::uint8_t minorOpcode;
    std::uint16_t length;
    std::uint8_t type;
    std::uint8_t detail;
    std::uint8_t pad0[2];
    std::uint32_t time;
    std::uint32_t root;
    std::uint8_t pad1[8];
    std::int16_t rootX;
    std::int16_t rootY;
    std::uint8_t pad2[7];
    std::uint8_t deviceId;
};
// The struct is sent byte for byte, so padding added by the compiler would shift the fields after
// it; this stops the build if the size ever differs.
static_assert(sizeof(FakeInputRequest) == 36);

template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

// xcb hands replies out as malloc'd memory the caller must free. A null reply, from a failed
// request or a lost connection, stays null here, so callers test for it before they read.
template <typename T>
Reply<T> own(T* reply) {
    return Reply<T>(reply, &std::free);
}

long elapsedMs(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - since).count();
}

}  // namespace

std::string Xvfb::program() {
    const char* path = std::getenv("PATH");
    std::string folders = path != nullptr && *path != '\0' ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= folders.size()) {
        // An entry ends at the next colon or at the end of the list. With "/usr/bin::/bin" the
        // entries are 0 to 8, 9 to 9 and 10 to 14; the empty middle one is passed over below, and
        // start then becomes 15, which ends the loop.
        const std::size_t end = std::min(folders.find(':', start), folders.size());
        const std::string candidate = folders.substr(start, end - start) + "/Xvfb";
        if (end > start && access(candidate.c_str(), X_OK) == 0) return candidate;
        start = end + 1;
    }
    return {};
}

Xvfb::Xvfb(const std::string& logFile, int boundMs) {
    const std::string xvfb = program();
    if (xvfb.empty()) throw std::runtime_error("Xvfb is not installed");
    int ready[2];
    // Both ends close by themselves when the server is executed; what it keeps is the copy made at
    // kDisplayFd by the spawn actions below.
    if (pipe2(ready, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ready[1], kDisplayFd);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // Actions run in the order they were added, so standard error is copied after standard output
    // has been opened on the log, and both land in the same file.
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    std::string fd = std::to_string(kDisplayFd);
    std::vector<std::string> args = {xvfb, "-displayfd", fd, "-screen", "0", kScreen, "-nolisten", "tcp", "-noreset"};
    std::vector<char*> argv;
    // argv points into the strings of args, so args must neither change nor go away before
    // posix_spawn has returned.
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    const int spawned = posix_spawn(&m_pid, xvfb.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // With this process's copy of the write end closed, the server holds the last one: if it exits
    // early, the read below returns 0 at once instead of waiting out the bound.
    close(ready[1]);
    if (spawned != 0) {
        close(ready[0]);
        m_pid = -1;
        throw std::runtime_error("Xvfb cannot be started");
    }
    // Xvfb writes the number once it accepts clients, then a newline.
    std::string number;
    const auto start = std::chrono::steady_clock::now();
    // The number may arrive in pieces, so only the newline ends it: "1" followed by "2\n" is
    // display 12, not display 1. A timeout, an error or the end of the pipe leaves the loop
    // without the newline, which the check after it catches.
    while (number.empty() || number.back() != '\n') {
        const long left = boundMs - elapsedMs(start);
        pollfd wait{ready[0], POLLIN, 0};
        if (left <= 0 || poll(&wait, 1, static_cast<int>(left)) <= 0) break;
        char buffer[16];
        const ssize_t n = read(ready[0], buffer, sizeof buffer);
        if (n <= 0) break;
        number.append(buffer, static_cast<std::size_t>(n));
    }
    close(ready[0]);
    if (number.empty() || number.back() != '\n') {
        throw std::runtime_error("Xvfb gave no display number (its output is in " + logFile + ")");
    }
    // Without its newline "12\n" becomes ":12", the form xcb_connect and the DISPLAY variable
    // take.
    number.pop_back();
    m_display = ":" + number;
}

Xvfb::~Xvfb() {
    // kill() with 0 or -1 would signal this process's own group or every process it may signal, so
    // a server that was not started must stop here.
    if (m_pid <= 0) return;
    kill(m_pid, SIGTERM);
    // Waits for the server's end on a descriptor of the process, and kills it where it has not ended by the bound.
    const int process = static_cast<int>(syscall(SYS_pidfd_open, m_pid, 0));
    pollfd ended{process, POLLIN, 0};
    // The descriptor becomes readable when the process ends. Where it cannot be had, there is
    // nothing to wait on and the server is killed straight away.
    if (process < 0 || poll(&ended, 1, kEndBoundMs) <= 0) kill(m_pid, SIGKILL);
    if (process >= 0) close(process);
    // Reaping comes last: until then the ended process keeps its number, so the signals above
    // cannot reach another process that was given the same one.
    waitpid(m_pid, nullptr, 0);
}

XClient::XClient(const std::string& display) {
    int screenNumber = 0;
    m_connection = xcb_connect(display.c_str(), &screenNumber);
    // xcb_connect returns an object even when it fails, so failure is read from its error state,
    // and that object has to be disconnected as well.
    if (xcb_connection_has_error(m_connection) != 0) {
        xcb_disconnect(m_connection);
        m_connection = nullptr;
        throw std::runtime_error("no connection to the X server on " + display);
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(m_connection));
    // The display name may choose a screen other than the first; the iterator steps on to that
    // one, whose root receives the pointer moves and is the one watched.
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i) xcb_screen_next(&screens);
    m_root = screens.data->root;
    m_screenWidth = screens.data->width_in_pixels;
    m_screenHeight = screens.data->height_in_pixels;
    // Windows that appear, go or move on the root are announced, so waits wake at once; a program answers a ping
    // to the root with the root's structure events (Qt's xcb plug-in sends it so).
    const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &mask);
    // Kept from the start because takeEvents compares incoming messages with these two atoms, and
    // settled sends them.
    m_wmProtocols = atom("WM_PROTOCOLS");
    m_wmPing = atom("_NET_WM_PING");
    const xcb_query_extension_reply_t* xtest = xcb_get_extension_data(m_connection, &g_xtest);
    if (xtest == nullptr || xtest->present == 0) {
        // The destructor does not run for an object whose constructor throws, so the connection is
        // closed here by hand.
        xcb_disconnect(m_connection);
        m_connection = nullptr;
        throw std::runtime_error("the X server on " + display + " has no XTEST extension");
    }
    xcb_flush(m_connection);
}

XClient::~XClient() {
    if (m_connection != nullptr) xcb_disconnect(m_connection);
}

std::uint32_t XClient::atom(const char* name) {
    // The 0 asks the server to create the atom if no client has named it yet, so the value stays
    // right when a program starts using that name later.
    auto reply = own(xcb_intern_atom_reply(
        m_connection, xcb_intern_atom(m_connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : std::uint32_t{XCB_ATOM_NONE};
}

std::string XClient::textProperty(std::uint32_t window, std::uint32_t property, std::uint32_t type) {
    // Titles are short; 1 KiB (256 units of 4 bytes) is more than any program here sets.
    auto reply = own(xcb_get_property_reply(
        m_connection, xcb_get_property(m_connection, 0, window, property, type, 0, 256), nullptr));
    // A property that is not set has format 0, and one of another type comes without its value, so
    // either way the result is an empty string.
    if (!reply || reply->format != 8) return {};
    return std::string(static_cast<const char*>(xcb_get_property_value(reply.get())),
                       static_cast<std::size_t>(xcb_get_property_value_length(reply.get())));
}

std::vector<XWindow> XClient::visibleWindows() {
    std::vector<XWindow> found;
    // Only direct children of the root are looked at, in the server's stacking order from the
    // bottom up. Their positions are therefore screen coordinates, which click and capture take as
    // they are.
    auto tree = own(xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, m_root), nullptr));
    if (!tree) return found;
    const std::uint32_t netWmName = atom("_NET_WM_NAME");
    const std::uint32_t utf8 = atom("UTF8_STRING");
    const std::uint32_t netWmPid = atom("_NET_WM_PID");
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    const int count = xcb_query_tree_children_length(tree.get());
    for (int i = 0; i < count; ++i) {
        const xcb_window_t id = children[i];
        auto attributes = own(xcb_get_window_attributes_reply(
            m_connection, xcb_get_window_attributes(m_connection, id), nullptr));
        // A window can go between the tree query and this one; its reply is then null and it is
        // left out, as are windows that are not mapped.
        if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE) continue;
        auto geometry = own(xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, id), nullptr));
        if (!geometry) continue;
        XWindow window;
        window.id = id;
        window.x = geometry->x;
        window.y = geometry->y;
        window.width = geometry->width;
        window.height = geometry->height;
        window.popup = attributes->override_redirect != 0;
        window.title = textProperty(id, netWmName, utf8);
        if (window.title.empty()) window.title = textProperty(id, XCB_ATOM_WM_NAME, XCB_ATOM_STRING);
        // The title as a person reads it: the marks that isolate the names in it show nothing.
        window.title = platform::WithoutIsolation(window.title);
        auto pid = own(xcb_get_property_reply(
            m_connection, xcb_get_property(m_connection, 0, id, netWmPid, XCB_ATOM_CARDINAL, 0, 1), nullptr));
        // The process number is what the program itself set on the window. Without exactly one
        // 32-bit value, window.pid keeps its initial value.
        if (pid && pid->format == 32 && xcb_get_property_value_length(pid.get()) == 4) {
            std::uint32_t value = 0;
            std::memcpy(&value, xcb_get_property_value(pid.get()), sizeof value);
            window.pid = static_cast<pid_t>(value);
        }
        found.push_back(window);
    }
    return found;
}

bool XClient::waitUntil(const std::function<bool()>& done, int boundMs) {
    const auto start = std::chrono::steady_clock::now();
    // The condition is tested before the time, so one that already holds succeeds even with a
    // bound of 0. If nothing happens, a bound of 250 ms is spent in pauses of about 100, 100 and
    // 50 ms before the answer is false.
    while (!done()) {
        const long left = boundMs - elapsedMs(start);
        if (left <= 0) return false;
        pollfd wait{xcb_get_file_descriptor(m_connection), POLLIN, 0};
        // The pause is capped for a second reason: a request made inside done() may already have
        // read events into xcb's own queue, and the socket then stays silent although there is
        // something to take.
        poll(&wait, 1, static_cast<int>(std::min<long>(left, kRecheckMs)));
        takeEvents();
        // Nothing more can arrive over a broken connection, so the condition gets one last test
        // instead of the rest of the bound.
        if (xcb_connection_has_error(m_connection) != 0) return done();
    }
    return true;
}

void XClient::takeEvents() {
    while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
        // The top bit marks events another client sent; they announce nothing of the server's own.
        switch (event->response_type & 0x7f) {
            case XCB_CREATE_NOTIFY: {
                const auto* created = reinterpret_cast<const xcb_create_notify_event_t*>(event);
                // A new window replaces whatever was kept under its number, since the server may
                // give the number of a closed window out again.
                m_announced[created->window] = {created->width, created->height, false};
                break;
            }
            case XCB_CONFIGURE_NOTIFY: {
                const auto* configured = reinterpret_cast<const xcb_configure_notify_event_t*>(event);
                // Makes an entry if there is none yet, as for a window created before this client
                // began to listen.
                Announced& window = m_announced[configured->window];
                window.width = configured->width;
                window.height = configured->height;
                break;
            }
            case XCB_MAP_NOTIFY: {
                const auto* mapped = reinterpret_cast<const xcb_map_notify_event_t*>(event);
                m_announced[mapped->window].mapped = true;
                // Counts every mapping and is not lowered when a popup closes, so a caller
                // compares the count before and after a step to notice even one that was gone
                // again quickly.
                if (mapped->override_redirect) ++m_popupsMapped;
                break;
            }
            case XCB_CLIENT_MESSAGE: {
                // A program answers a ping by sending it back to the root window.
                const auto* message = reinterpret_cast<const xcb_client_message_event_t*>(event);
                if (message->type == m_wmProtocols && message->format == 32 && message->data.data32[0] == m_wmPing) {
                    // Keeps the highest stamp seen, so an answer that arrives late cannot take the
                    // record back.
                    m_lastPingAnswered = std::max(m_lastPingAnswered, message->data.data32[1]);
                }
                break;
            }
            default:
                break;
        }
        std::free(event);
    }
}

// Asks the program for a sign of life that it can only give from its event loop. Events reach it
// in order, so once it answers it has already taken the input sent before the ping. The stamp
// tells this ping from earlier ones: while 4 is awaited, a late answer to 3 does not count.
bool XClient::settled(const XWindow& window, int boundMs) {
    const std::uint32_t stamp = ++m_pingsSent;
    xcb_client_message_event_t ping{};
    ping.response_type = XCB_CLIENT_MESSAGE;
    ping.format = 32;
    ping.window = window.id;
    ping.type = m_wmProtocols;
    ping.data.data32[0] = m_wmPing;
    ping.data.data32[1] = stamp;
    ping.data.data32[2] = window.id;
    char event[32];
    static_assert(sizeof ping == sizeof event);
    std::memcpy(event, &ping, sizeof event);
    // With an empty event mask the server delivers the event to the client that created the
    // window, whatever events that client selected.
    xcb_send_event(m_connection, 0, window.id, XCB_EVENT_MASK_NO_EVENT, event);
    xcb_flush(m_connection);
    return waitUntil([&] { return m_lastPingAnswered >= stamp; }, boundMs);
}

bool XClient::shown(const XWindow& window, int boundMs) {
    const auto start = std::chrono::steady_clock::now();
    if (!waitUntil([&] { return painted(window); }, boundMs)) return false;
    // Both waits share one bound: if painting took 300 of 1000 ms, the answer to the ping has 700
    // left. Nothing left counts as not shown.
    const long left = boundMs - elapsedMs(start);
    return left > 0 && settled(window, static_cast<int>(left));
}

int XClient::popupsMapped() {
    takeEvents();
    return m_popupsMapped;
}

bool XClient::wasShown(int width, int height) {
    takeEvents();
    // Entries stay after a window closes, so this also finds one that has already gone. The size
    // compared is the last one announced, not each size the window ever had.
    for (const auto& [id, window] : m_announced) {
        if (window.mapped && window.width == width && window.height == height) return true;
    }
    return false;
}

// Returns the lowest matching window in the stacking order. On a timeout the result is a
// default-constructed XWindow, so the caller has to check it before using it.
XWindow XClient::waitForWindow(const std::function<bool(const XWindow&)>& match, int boundMs) {
    XWindow found;
    waitUntil(
        [&] {
            for (const XWindow& window : visibleWindows()) {
                if (match(window)) {
                    found = window;
                    return true;
                }
            }
            return false;
        },
        boundMs);
    return found;
}

bool XClient::painted(const XWindow& window) {
    auto image = own(xcb_get_image_reply(
        m_connection,
        xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window.id, 0, 0, static_cast<std::uint16_t>(window.width),
                      static_cast<std::uint16_t>(window.height), ~0u),
        nullptr));
    if (!image) return false;
    const std::uint8_t* bytes = xcb_get_image_data(image.get());
    const int length = xcb_get_image_data_length(image.get());
    for (int i = 0; i < length; ++i) {
        // One byte other than zero is enough. A window that is still wholly black counts as not
        // painted, and so does one whose pixels the server refuses to give.
        if (bytes[i] != 0) return true;
    }
    return false;
}

void XClient::fakeInput(std::uint8_t type, std::uint8_t detail, int x, int y) {
    FakeInputRequest request{};
    request.type = type;
    request.detail = detail;
    request.time = XCB_CURRENT_TIME;
    // Only a move carries a root and a position; keys and buttons act wherever the pointer and the
    // focus are at that moment.
    request.root = type == kMotionNotify ? m_root : XCB_NONE;
    request.rootX = static_cast<std::int16_t>(x);
    request.rootY = static_cast<std::int16_t>(y);
    const xcb_protocol_request_t shape = {2, &g_xtest, kXTestFakeInput, 1};
    std::uint8_t padding[4] = {};
    // xcb_send_request uses the two entries before the pointer it is given for itself, so the
    // request's own parts start at index 2.
    iovec parts[4];
    parts[2].iov_base = &request;
    parts[2].iov_len = sizeof request;
    parts[3].iov_base = padding;
    parts[3].iov_len = 0;  // 36 bytes are whole units of 4
    const unsigned int sequence = xcb_send_request(m_connection, XCB_REQUEST_CHECKED, parts + 2, &shape);
    // Waits for the server's verdict, which also flushes the request. When fakeInput returns, the
    // event has been handled by the server, so successive calls keep their order and need no
    // flush.
    if (xcb_generic_error_t* error = xcb_request_check(m_connection, xcb_void_cookie_t{sequence})) {
        std::free(error);
        throw std::runtime_error("the X server refused a fake input event");
    }
}

XImage XClient::capture(const XWindow& window) {
    XImage picture;
    // What the screen shows where the window lies, as a person sees it: the root's pixels (a window's own are
    // refused while any part of it is covered).
    auto image = own(xcb_get_image_reply(
        m_connection,
        xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, m_root, static_cast<std::int16_t>(window.x),
                      static_cast<std::int16_t>(window.y), static_cast<std::uint16_t>(window.width),
                      static_cast<std::uint16_t>(window.height), ~0u),
        nullptr));
    // Depth 24 comes as 32 bits a pixel, blue first.
    const std::size_t count = static_cast<std::size_t>(window.width) * static_cast<std::size_t>(window.height);
    // The server refuses a rectangle that reaches beyond the screen, and the picture then comes
    // back as it was constructed. Otherwise 200 x 100 pixels need at least 80000 bytes before any
    // is read.
    if (!image || static_cast<std::size_t>(xcb_get_image_data_length(image.get())) < count * 4) return picture;
    const std::uint8_t* bytes = xcb_get_image_data(image.get());
    picture.width = window.width;
    picture.height = window.height;
    picture.pixels.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        // The bytes 0x30, 0x20, 0x10 become 0x102030: red on top, blue lowest, the fourth byte
        // dropped.
        picture.pixels[i] = static_cast<std::uint32_t>(bytes[4 * i + 2]) << 16 |
                            static_cast<std::uint32_t>(bytes[4 * i + 1]) << 8 | bytes[4 * i];
    }
    return picture;
}

void XClient::click(int x, int y) {
    // The move has to come first, because the button events carry no position of their own.
    fakeInput(kMotionNotify, 0, x, y);
    fakeInput(kButtonPress, 1, 0, 0);
    fakeInput(kButtonRelease, 1, 0, 0);
}

void XClient::clickWith(const std::vector<std::uint32_t>& keysyms, int x, int y) {
    std::vector<std::uint8_t> codes;
    // All keys are looked up before the first is pressed, so a keysym without a key throws while
    // nothing is held down.
    for (std::uint32_t keysym : keysyms) codes.push_back(keycodeOf(keysym));
    for (std::uint8_t code : codes) fakeInput(kKeyPress, code, 0, 0);
    click(x, y);
    for (auto code = codes.rbegin(); code != codes.rend(); ++code) fakeInput(kKeyRelease, *code, 0, 0);
}

// The button stays down until release() is called; moveAlong in between makes it a drag.
void XClient::press(int x, int y) {
    fakeInput(kMotionNotify, 0, x, y);
    fakeInput(kButtonPress, 1, 0, 0);
}

void XClient::moveAlong(int fromX, int fromY, int toX, int toY) {
    constexpr int kStepPixels = 8;
    // Steps are at most 8 pixels along the longer axis, and there is at least one, so the division
    // below is never by zero. From (0, 0) to (20, 5) there are 20 / 8 + 1 = 3 moves: (6, 1), (13,
    // 3), (20, 5). The last lands exactly on the target.
    const int steps = std::max(std::abs(toX - fromX), std::abs(toY - fromY)) / kStepPixels + 1;
    for (int i = 1; i <= steps; ++i) {
        fakeInput(kMotionNotify, 0, fromX + (toX - fromX) * i / steps, fromY + (toY - fromY) * i / steps);
    }
}

void XClient::release() { fakeInput(kButtonRelease, 1, 0, 0); }

void XClient::wheel(int x, int y, int steps) {
    constexpr std::uint8_t kWheelUp = 4;
    constexpr std::uint8_t kWheelDown = 5;
    fakeInput(kMotionNotify, 0, x, y);
    // X reports a wheel as buttons 4 and 5, one press and release for each notch. A positive count
    // turns down, a negative one up, and 0 only moves the pointer.
    const std::uint8_t button = steps > 0 ? kWheelDown : kWheelUp;
    for (int i = 0; i < std::abs(steps); ++i) {
        fakeInput(kButtonPress, button, 0, 0);
        fakeInput(kButtonRelease, button, 0, 0);
    }
}

void XClient::wheelWith(const std::vector<std::uint32_t>& keysyms, int x, int y, int steps) {
    std::vector<std::uint8_t> codes;
    for (std::uint32_t keysym : keysyms) codes.push_back(keycodeOf(keysym));
    for (std::uint8_t code : codes) fakeInput(kKeyPress, code, 0, 0);
    wheel(x, y, steps);
    for (auto code = codes.rbegin(); code != codes.rend(); ++code) fakeInput(kKeyRelease, *code, 0, 0);
}

std::uint32_t XClient::focus() {
    auto reply = own(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    // A lost reply gives 0, the same value X uses for no focus at all.
    return reply ? reply->focus : 0u;
}

void XClient::giveKeyboardTo(const XWindow& window) {
    // If the window stops being viewable, the focus goes back to its parent. The request is not
    // checked, so a caller that needs to know whether it worked asks focus() afterwards.
    xcb_set_input_focus(m_connection, XCB_INPUT_FOCUS_PARENT, window.id, XCB_CURRENT_TIME);
    xcb_flush(m_connection);
}

void XClient::lower(const XWindow& window) {
    // Without a sibling named, this puts the window beneath all others on the root.
    const std::uint32_t below = XCB_STACK_MODE_BELOW;
    xcb_configure_window(m_connection, window.id, XCB_CONFIG_WINDOW_STACK_MODE, &below);
    xcb_flush(m_connection);
}

std::uint8_t XClient::keycodeOf(std::uint32_t keysym, bool* shifted) {
    if (const std::optional<std::uint8_t> code = findKeycode(keysym, shifted)) return *code;
    throw std::runtime_error("no key makes keysym " + std::to_string(keysym));
}

XClient::KeyboardMap XClient::keyboardMap() {
    const xcb_setup_t* setup = xcb_get_setup(m_connection);
    KeyboardMap map;
    map.first = setup->min_keycode;
    // Keycodes lie between 8 and 255, so there are at most 248 and the count fits the byte the
    // request takes.
    map.count = setup->max_keycode - setup->min_keycode + 1;
    const auto first = static_cast<xcb_keycode_t>(map.first);
    const auto count = static_cast<std::uint8_t>(map.count);
    auto mapping = own(xcb_get_keyboard_mapping_reply(
        m_connection, xcb_get_keyboard_mapping(m_connection, first, count), nullptr));
    if (!mapping) throw std::runtime_error("no keyboard mapping");
    const xcb_keysym_t* keysyms = xcb_get_keyboard_mapping_keysyms(mapping.get());
    map.perKeycode = mapping->keysyms_per_keycode;
    map.keysyms.assign(keysyms, keysyms + xcb_get_keyboard_mapping_keysyms_length(mapping.get()));
    return map;
}

std::optional<std::uint8_t> XClient::findKeycode(std::uint32_t keysym, bool* shifted) {
    // Read from the server on each call rather than kept, because keycodeMaking changes the map.
    const KeyboardMap map = keyboardMap();
    for (int code = 0; code < map.count; ++code) {
        for (int column = 0; column < map.perKeycode; ++column) {
            // The table holds one row of perKeycode columns for each key. With 7 columns and a
            // first keycode of 8, index 30 * 7 + 1 = 211 is the second column of keycode 38. The
            // first match wins, so the lowest keycode is returned.
            if (map.keysyms[static_cast<std::size_t>(code * map.perKeycode + column)] != keysym) continue;
            // The second column is the key's level with Shift.
            if (shifted != nullptr) *shifted = column == 1;
            return static_cast<std::uint8_t>(map.first + code);
        }
    }
    return std::nullopt;
}

void XClient::typeKey(std::uint32_t keysym) {
    // Only the key itself is struck, with no Shift added; a character that needs Shift goes
    // through typeText.
    const std::uint8_t code = keycodeOf(keysym);
    fakeInput(kKeyPress, code, 0, 0);
    fakeInput(kKeyRelease, code, 0, 0);
}

void XClient::pressKeys(const std::vector<std::uint32_t>& keysyms) {
    std::vector<std::uint8_t> codes;
    for (std::uint32_t keysym : keysyms) codes.push_back(keycodeOf(keysym));
    for (std::uint8_t code : codes) fakeInput(kKeyPress, code, 0, 0);
    // Released in reverse, as fingers leave a chord: for Ctrl+A the A goes up first, while Ctrl is
    // still held.
    for (auto code = codes.rbegin(); code != codes.rend(); ++code) fakeInput(kKeyRelease, *code, 0, 0);
}

void XClient::typeText(const std::string& text) {
    // Latin-1 keysyms are the characters themselves; a capital is its small letter's key with Shift, and so is a
    // character that its key makes at its level with Shift ("(" on most keyboards).
    const std::uint8_t shift = keycodeOf(kKeyShift);
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead >= 0x80) {
            // A letter beyond ASCII ("ü", "ă", "–"): the key of its keysym, a spare key made to make it where the
            // keyboard has none, as a person switches to a keyboard that has it.
            const std::size_t length = (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : 4;
            // The mask keeps the lead byte's own bits, and each following byte adds six. "ü" is C3
            // BC: 3 shifted by six, plus 0x3C, gives 0xFC, its own keysym. "ă" is C4 83 and gives
            // 0x103, so its keysym is 0x01000103.
            char32_t character = lead & (0x7F >> length);
            for (std::size_t k = 1; k < length && i + k < text.size(); ++k) {
                character = (character << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
            }
            i += length;
            // Keysyms of Latin-1 are the characters themselves; others are the character with 0x01000000.
            const std::uint32_t keysym = character < 0x100 ? character : 0x01000000u | character;
            const std::uint8_t code = keycodeMaking(keysym);
            fakeInput(kKeyPress, code, 0, 0);
            fakeInput(kKeyRelease, code, 0, 0);
            continue;
        }
        const char c = text[i++];
        auto keysym = static_cast<std::uint32_t>(static_cast<unsigned char>(c));
        bool shifted = std::isupper(static_cast<unsigned char>(c)) != 0;
        if (shifted) keysym = static_cast<std::uint32_t>(std::tolower(static_cast<unsigned char>(c)));
        bool onShiftLevel = false;
        const std::uint8_t code = keycodeOf(keysym, &onShiftLevel);
        // Shift is needed for either reason: "Q" was turned into the keysym of "q" above, while
        // "(" keeps its keysym and is found in the second column of its key.
        shifted = shifted || onShiftLevel;
        if (shifted) fakeInput(kKeyPress, shift, 0, 0);
        fakeInput(kKeyPress, code, 0, 0);
        fakeInput(kKeyRelease, code, 0, 0);
        if (shifted) fakeInput(kKeyRelease, shift, 0, 0);
    }
}

std::uint8_t XClient::keycodeMaking(std::uint32_t keysym) {
    // A letter given a key earlier is found here again, so repeating it uses up no further spare
    // key.
    if (const std::optional<std::uint8_t> code = findKeycode(keysym, nullptr)) return *code;
    // The first key that makes nothing is given the keysym at both levels. The X server applies the new map before
    // the input that follows this request, and tells every client of it first.
    const KeyboardMap map = keyboardMap();
    for (int code = 0; code < map.count; ++code) {
        const auto first = map.keysyms.begin() + code * map.perKeycode;
        if (std::any_of(first, first + map.perKeycode, [](std::uint32_t k) { return k != 0; })) continue;
        // The row must be as wide as the map's own rows, since that width is sent with it; the
        // levels past the second stay empty.
        std::vector<xcb_keysym_t> made(static_cast<std::size_t>(map.perKeycode), 0);
        // With both levels alike, the key makes the same letter whether or not Shift is down.
        for (std::size_t level = 0; level < made.size() && level < 2; ++level) made[level] = keysym;
        const auto keycode = static_cast<std::uint8_t>(map.first + code);
        xcb_change_keyboard_mapping(m_connection, 1, keycode, static_cast<std::uint8_t>(map.perKeycode), made.data());
        xcb_flush(m_connection);
        return keycode;
    }
    // Each new letter takes a spare key and none is given back here, so a text with many different
    // letters can run out of them.
    throw std::runtime_error("no spare key to make keysym " + std::to_string(keysym));
}

// Sends the message a window manager sends when the close button is clicked. The program decides
// what to do with it, perhaps asking the person first, and this returns without waiting, so the
// caller waits for the window to go.
void XClient::askToClose(const XWindow& window) {
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window.id;
    message.type = atom("WM_PROTOCOLS");
    message.data.data32[0] = atom("WM_DELETE_WINDOW");
    message.data.data32[1] = XCB_CURRENT_TIME;
    char event[32];
    static_assert(sizeof message == sizeof event);
    std::memcpy(event, &message, sizeof event);
    xcb_send_event(m_connection, 0, window.id, XCB_EVENT_MASK_NO_EVENT, event);
    xcb_flush(m_connection);
}

}  // namespace studiotest

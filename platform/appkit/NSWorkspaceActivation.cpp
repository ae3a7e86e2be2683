#include "NSWorkspaceActivation.h"

#if TARN_HAVE_XCB

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// ICCCM: the WM_HINTS flag that says whether its input field is given; without it a window takes the keyboard.
constexpr std::uint32_t kInputHint = 1;
// EWMH: a request to activate a window that comes from a pager or a task bar, which window managers honour.
constexpr std::uint32_t kSourcePager = 2;

template <typename Reply>
std::unique_ptr<Reply, decltype(&std::free)> own(Reply* reply) {
    return {reply, &std::free};
}

class XSession {
public:
    XSession() : m_connection(xcb_connect(nullptr, &m_screen)) {}
    ~XSession() { xcb_disconnect(m_connection); }
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;

    bool open() const { return xcb_connection_has_error(m_connection) == 0; }
    xcb_connection_t* connection() const { return m_connection; }

    xcb_window_t root() const {
        xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(m_connection));
        for (int i = 0; i < m_screen && screens.rem > 0; ++i) xcb_screen_next(&screens);
        return screens.rem > 0 ? screens.data->root : xcb_window_t{XCB_NONE};
    }

    xcb_atom_t atom(const char* name) const {
        auto reply = own(xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 1, static_cast<std::uint16_t>(std::strlen(name)), name),
            nullptr));
        return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    }

    // The 32-bit values of a window's property, none when it has none.
    std::vector<std::uint32_t> values(xcb_window_t window, xcb_atom_t property, xcb_atom_t type) const {
        auto reply = own(xcb_get_property_reply(
            m_connection, xcb_get_property(m_connection, 0, window, property, type, 0, 64), nullptr));
        if (!reply || reply->format != 32) return {};
        const auto* data = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
        return {data, data + xcb_get_property_value_length(reply.get()) / 4};
    }

private:
    int m_screen = 0;
    xcb_connection_t* m_connection;
};

// The process's windows on screen, bottom to top: top-level, mapped, managed (a menu or a popup bypasses the
// window manager and comes and goes by itself), naming the process as theirs (_NET_WM_PID).
std::vector<xcb_window_t> WindowsOf(const XSession& x, xcb_window_t root, pid_t pid) {
    std::vector<xcb_window_t> found;
    auto tree = own(xcb_query_tree_reply(x.connection(), xcb_query_tree(x.connection(), root), nullptr));
    if (!tree) return found;
    const xcb_atom_t netWmPid = x.atom("_NET_WM_PID");
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
        auto attributes = own(xcb_get_window_attributes_reply(
            x.connection(), xcb_get_window_attributes(x.connection(), children[i]), nullptr));
        if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE || attributes->override_redirect != 0)
            continue;
        const std::vector<std::uint32_t> owner = x.values(children[i], netWmPid, XCB_ATOM_CARDINAL);
        if (owner.size() == 1 && static_cast<pid_t>(owner[0]) == pid) found.push_back(children[i]);
    }
    return found;
}

// Whether a window takes the keyboard (a floating palette says it does not, in its WM_HINTS).
bool TakesTheKeyboard(const XSession& x, xcb_window_t window) {
    const std::vector<std::uint32_t> hints = x.values(window, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS);
    return hints.size() < 2 || (hints[0] & kInputHint) == 0 || hints[1] != 0;
}

// Whether a window manager runs that activates windows on request: its check window is there, and it lists the
// request among those it supports.
bool ManagerActivates(const XSession& x, xcb_window_t root, xcb_atom_t activeWindow) {
    const std::vector<std::uint32_t> check = x.values(root, x.atom("_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW);
    if (check.size() != 1) return false;
    if (!own(xcb_get_window_attributes_reply(x.connection(), xcb_get_window_attributes(x.connection(), check[0]),
                                             nullptr))) {
        return false;
    }
    for (std::uint32_t supported : x.values(root, x.atom("_NET_SUPPORTED"), XCB_ATOM_ATOM)) {
        if (supported == activeWindow) return true;
    }
    return false;
}

void AskToActivate(const XSession& x, xcb_window_t root, xcb_window_t window, xcb_atom_t activeWindow) {
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = activeWindow;
    message.data.data32[0] = kSourcePager;
    message.data.data32[1] = XCB_CURRENT_TIME;
    char event[32];
    static_assert(sizeof message == sizeof event);
    std::memcpy(event, &message, sizeof event);
    xcb_send_event(x.connection(), 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY, event);
}

}  // namespace

bool TarnActivateApplicationWindows(pid_t pid) {
    const XSession x;
    if (!x.open()) return false;
    const xcb_window_t root = x.root();
    const std::vector<xcb_window_t> windows = WindowsOf(x, root, pid);
    if (windows.empty()) return false;
    // Each raised in turn from the bottom: all come in front of the others and keep their order among themselves.
    xcb_window_t keyboard = XCB_NONE;
    for (xcb_window_t window : windows) {
        const std::uint32_t above = XCB_STACK_MODE_ABOVE;
        xcb_configure_window(x.connection(), window, XCB_CONFIG_WINDOW_STACK_MODE, &above);
        if (TakesTheKeyboard(x, window)) keyboard = window;
    }
    if (keyboard != XCB_NONE) {
        xcb_set_input_focus(x.connection(), XCB_INPUT_FOCUS_PARENT, keyboard, XCB_CURRENT_TIME);
        const xcb_atom_t activeWindow = x.atom("_NET_ACTIVE_WINDOW");
        if (ManagerActivates(x, root, activeWindow)) AskToActivate(x, root, keyboard, activeWindow);
    }
    xcb_flush(x.connection());
    return true;
}

#else

bool TarnActivateApplicationWindows(pid_t) { return false; }

#endif

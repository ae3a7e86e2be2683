#include "detail/KeysForBlockedWindows.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QWindow>

#ifdef TARN_HAVE_XCB
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>
#endif

namespace detail {

#ifdef TARN_HAVE_XCB

namespace {

// An X event is 32 bytes on the wire (xcb_generic_event_t's size).
using RawEvent = std::array<char, 32>;

// Whether an X window id is one of the program's windows other than the modal one while a modal window is up: a
// window it blocks.
bool BlockedByTheModalWindow(xcb_window_t id) {
    const QWindow* modal = QGuiApplication::modalWindow();
    if (modal == nullptr) return false;
    for (const QWindow* window : QGuiApplication::allWindows()) {
        if (window != modal && window->handle() != nullptr && window->winId() == id) return true;
    }
    return false;
}

xcb_connection_t* Connection() {
    auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 != nullptr ? x11->connection() : nullptr;
}

}  // namespace

struct StKeysForBlockedWindowsKept::Keeper : public QAbstractNativeEventFilter {
    std::vector<RawEvent> kept;

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t" || message == nullptr) return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        const std::uint8_t kind = event->response_type & 0x7F;
        if (kind != XCB_KEY_PRESS && kind != XCB_KEY_RELEASE) return false;
        const auto* key = static_cast<const xcb_key_press_event_t*>(message);
        if (!BlockedByTheModalWindow(key->event)) return false;
        RawEvent raw{};
        std::memcpy(raw.data(), key, sizeof(xcb_key_press_event_t));
        kept.push_back(raw);
        return true;
    }
};

StKeysForBlockedWindowsKept::StKeysForBlockedWindowsKept() {
    if (Connection() == nullptr) return;
    mKeeper = std::make_unique<Keeper>();
    QCoreApplication::instance()->installNativeEventFilter(mKeeper.get());
}

StKeysForBlockedWindowsKept::~StKeysForBlockedWindowsKept() {
    if (!mKeeper) return;
    QCoreApplication::instance()->removeNativeEventFilter(mKeeper.get());
    xcb_connection_t* connection = Connection();
    if (connection == nullptr) return;
    // Sent to the window it was typed to, as the X server gave it then: the program takes it in from its event loop.
    for (const RawEvent& raw : mKeeper->kept) {
        const auto* key = reinterpret_cast<const xcb_key_press_event_t*>(raw.data());
        xcb_send_event(connection, 0, key->event, XCB_EVENT_MASK_NO_EVENT, raw.data());
    }
    xcb_flush(connection);
}

#else

struct StKeysForBlockedWindowsKept::Keeper {};

StKeysForBlockedWindowsKept::StKeysForBlockedWindowsKept() = default;
StKeysForBlockedWindowsKept::~StKeysForBlockedWindowsKept() = default;

#endif

}  // namespace detail

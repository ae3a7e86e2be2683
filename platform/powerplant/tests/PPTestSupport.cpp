/*
 * Sets up the state the framework's tests share and makes the windows and input they work with.
 * Input takes one of two routes: straight into the framework as an event record, or through Qt as
 * events for the window's widget, sent at once or posted for the next event pass. Both start from
 * a port point, which is turned into global coordinates and, for Qt, also into widget coordinates.
 * The target and the queued mouse states are global to the process, so they are cleared before and
 * after each test.
 */
#include "PPTestSupport.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>

#include "detail/WidgetRaise.h"
#include "detail/WindowWidget.h"

#include "Answerer.h"
#include "QDWindows.h"
#include "TarnQuickDraw.h"
#include "UControlRegistry.h"
#include "UMouseTracking.h"

namespace pptest {

void EnsureApplication() {
    if (QApplication::instance() != nullptr) {
        return;
    }
    // QApplication keeps a reference to argc and uses argv for as long as it lives, so both are
    // static like the application itself.
    static int argc = 1;
    static char name[] = "powerplant_tests";
    static char* argv[] = {name, nullptr};
    // Kept to the end of the process: destroying it among the statics at exit would outlive its input devices.
    static QApplication* app = new QApplication(argc, argv);
    (void)app;
}

// The application comes first because no widget can be made without it. The target is cleared
// since it may point to a commander of an earlier test.
void PPTest::SetUp() {
    EnsureApplication();
    platform::answerer::setMode(platform::answerer::Mode::Scripted);
    platform::answerer::reset();
    UControlRegistry::RegisterClasses();
    TarnPPForgetQueuedMouse();
    const Rect screen{0, 0, 768, 1024};
    TarnQDSetScreen(&screen, 22);
    LCommander::sTarget = nullptr;
    LCommander::sUpdateCommandStatus = false;
}

void PPTest::TearDown() {
    TarnPPForgetQueuedMouse();
    LCommander::sTarget = nullptr;
}

// The base goes first: it provides the application and screen the window needs, and run later it
// would clear any target the new window had set.
void WindowTest::SetUp() {
    PPTest::SetUp();
    window = MakeWindow(300, 200);
}

void WindowTest::TearDown() {
    delete window;
    PPTest::TearDown();
}

SPaneInfo WindowTest::In(PaneIDT id, SInt32 left, SInt32 top, SInt16 width, SInt16 height) const {
    SPaneInfo info = PaneInfoAt(id, left, top, width, height);
    info.superView = window;
    return info;
}

LWindow* MakeWindow(SInt16 width, SInt16 height, LCommander* super) {
    SWindowInfo info;
    info.title = "Test";
    // A Rect is top, left, bottom, right, so height comes before width: 300 x 200 gives {100, 100,
    // 300, 400}. The caller owns the window.
    info.bounds = {100, 100, static_cast<SInt16>(100 + height), static_cast<SInt16>(100 + width)};
    auto* window = new LWindow(info, super);
    window->Show();
    window->Select();
    return window;
}

void ClickAt(LWindow* window, SInt16 h, SInt16 v, EventModifiers modifiers) {
    Point global{v, h};
    window->PortToGlobalPoint(global);
    // The release has to be queued before HandleClick, which follows the whole click before it
    // returns; a pane waiting for the button to come up finds it here.
    TarnPPQueueMouse(global, false);
    EventRecord event{};
    event.what = mouseDown;
    event.where = global;
    event.when = TickCount();
    event.modifiers = modifiers;
    TarnPPMouseMoved(global, true);
    window->HandleClick(event, 3);
}

void PostClick(LWindow* window, SInt16 h, SInt16 v, Button button) {
    Point global{v, h};
    window->PortToGlobalPoint(global);
    // The widget includes the frame around the content, so the port point is shifted by the
    // content's offset.
    const QPointF local(QPointF(h, v) + window->GetWidget()->ContentOffset());
    const QPointF screen(global.h, global.v);
    const Qt::MouseButton qtButton = button == Button::Right    ? Qt::RightButton
                                     : button == Button::Middle ? Qt::MiddleButton
                                                                : Qt::LeftButton;
    // The event queue takes ownership of posted events, so they are made with new. A press lists
    // its button among those held; a release no longer does.
    QCoreApplication::postEvent(window->GetWidget(), new QMouseEvent(QEvent::MouseButtonPress, local, screen, qtButton,
                                                                     qtButton, Qt::NoModifier));
    QCoreApplication::postEvent(window->GetWidget(), new QMouseEvent(QEvent::MouseButtonRelease, local, screen,
                                                                     qtButton, Qt::NoButton, Qt::NoModifier));
}

void PostKey(LWindow* window, int qtKey, const char* text) {
    QCoreApplication::postEvent(window->GetWidget(),
                                new QKeyEvent(QEvent::KeyPress, qtKey, Qt::NoModifier, QString::fromLatin1(text)));
}

void SendMouse(LWindow* window, QEvent::Type type, SInt16 h, SInt16 v, bool buttonHeld) {
    Point global{v, h};
    window->PortToGlobalPoint(global);
    const QPointF local(QPointF(h, v) + window->GetWidget()->ContentOffset());
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    // A release reports no button held whatever `buttonHeld` says; the flag matters for moves and
    // presses.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease || !buttonHeld ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, local, QPointF(global.h, global.v), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(window->GetWidget(), &event);
}

// The timer must be set first, because sending the press returns only when the click has been
// followed to its end. The widget is the timer's context, so `arrive` is dropped if the widget is
// destroyed before it runs.
void PressWhile(LWindow* window, SInt16 h, SInt16 v, const std::function<void()>& arrive) {
    QTimer::singleShot(0, window->GetWidget(), arrive);
    SendMouse(window, QEvent::MouseButtonPress, h, v);
}

EventRecord KeyEvent(UInt8 character, EventModifiers modifiers, UInt8 keyCode) {
    EventRecord event{};
    event.what = keyDown;
    // The character is in the low byte and the key code in the next: 'x' (0x78) with key code 7
    // gives 0x0778.
    event.message = character | (static_cast<UInt32>(keyCode) << 8);
    event.modifiers = modifiers;
    return event;
}

QRect DrawnCloseBox(LWindow* window) {
    detail::WindowWidget* widget = window->GetWidget();
    const QImage shot = widget->grab().toImage();
    const QPoint origin = widget->geometry().topLeft();
    QRect box;
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            const Point global{static_cast<SInt16>(origin.y() + y), static_cast<SInt16>(origin.x() + x)};
            if (qGray(shot.pixel(x, y)) == 0 &&
                TarnQDFindWindowPart(window->GetMacWindow(), global) == inGoAway) {
                // Uniting with an empty rectangle gives the pixel itself, and each further one
                // stretches the bounds: (8, 5) and (18, 15) give a box of 11 x 11 from (8, 5).
                box |= QRect(x, y, 1, 1);
            }
        }
    }
    return box;
}

bool PostClickOnCloseBox(LWindow* window) {
    const QRect box = DrawnCloseBox(window);
    if (box.isEmpty()) return false;
    QWidget* widget = window->GetWidget();
    // The box is already in widget coordinates, so no content offset is added. A box 11 wide from
    // 8 has its middle at 13.5.
    const QPointF local = QRectF(box).center();
    const QPointF screen = local + widget->geometry().topLeft();
    QCoreApplication::postEvent(widget, new QMouseEvent(QEvent::MouseButtonPress, local, screen, Qt::LeftButton,
                                                        Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(widget, new QMouseEvent(QEvent::MouseButtonRelease, local, screen, Qt::LeftButton,
                                                        Qt::NoButton, Qt::NoModifier));
    return true;
}

RaisedWindows::RaisedWindows() : mSince(detail::LastRaise()) {}

// Starting from the number noted at construction leaves out earlier raises. If that was 7 and the
// windows stand at 5, 9 and 8, the one at 9 is returned; if none is above 7, null.
LWindow* RaisedWindows::LastOf(const std::vector<LWindow*>& windows) const {
    LWindow* last = nullptr;
    std::uint64_t lastRaise = mSince;
    for (LWindow* window : windows) {
        const std::uint64_t raise = detail::LastRaiseOf(window->GetWidget());
        if (raise > lastRaise) {
            last = window;
            lastRaise = raise;
        }
    }
    return last;
}

}  // namespace pptest

// The system's font configuration library keeps its caches to the end of the process on purpose; the leak
// checker of sanitizer builds is told so, and still reports every other leak.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\n"; }

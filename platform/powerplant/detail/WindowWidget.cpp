#include "detail/WindowWidget.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QMenuBar>
#include <QPainter>
#include <QTimer>
#include <QWheelEvent>
#include <QWindow>

#include "EndSignals.h"
#include "LCommander.h"
#include "LMenu.h"
#include "LWindow.h"
#include "MarkPlacementQt.h"
#include "QDScreen.h"
#include "QDWindows.h"
#include "TarnQuickDraw.h"
#include "TarnQuickDrawQt.h"
#include "TarnRunLoopQtBridge.h"
#include "UMouseTracking.h"
#include "detail/Geometry.h"
#include "detail/HeldWindowEvents.h"
#include "detail/KeyDispatch.h"
#include "detail/MacRomanText.h"

namespace detail {

namespace {

Point globalPoint(const QMouseEvent* event) {
    const QPoint p = event->globalPosition().toPoint();
    return Point{Clamp16(p.y()), Clamp16(p.x())};
}

EventRecord mouseEvent(EventKind what, const QMouseEvent* event, bool down) {
    EventRecord record{};
    record.what = what;
    record.when = TickCount();
    record.where = globalPoint(event);
    record.modifiers = MacModifiers(event->modifiers(), down);
    return record;
}

// The title bar as the Mac drew it: light gray, ridged while the window is active, the title centred in bold
// and the close box at its left end.
constexpr QRgb kFrameColour = 0xFF000000;
constexpr QRgb kTitleActive = 0xFFDDDDDD;
constexpr QRgb kTitleInactive = 0xFFEEEEEE;
constexpr QRgb kRidgeLight = 0xFFFFFFFF;
constexpr QRgb kRidgeDark = 0xFF999999;
constexpr QRgb kTitleTextActive = 0xFF000000;
constexpr QRgb kTitleTextInactive = 0xFF888888;
constexpr int kRidgeCount = 6;
constexpr int kRidgeSpacing = 2;
constexpr int kCloseBoxInset = 8;
constexpr int kCloseBoxSize = 11;
constexpr int kTitleGap = 8;
constexpr int kTitlePointSize = 9;

}  // namespace

WindowWidget::WindowWidget(LWindow* owner) : QWidget(nullptr), mOwner(owner) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    ApplyWindowKind();
    // What a program draws outside an update and flushes (a drop area's highlight during a drag, a marquee) shows
    // with the next paint; a paint shows the whole port anyway.
    TarnQDSetFlushHandler(owner->GetMacPort(), [this](const QRegion& pixels) {
        if (!mPainting) update(pixels.translated(mContentOffset));
    });
}

void WindowWidget::ApplyWindowKind() {
    Qt::WindowFlags flags = Qt::FramelessWindowHint;
    if (mOwner != nullptr && mOwner->HasAttribute(windAttr_Help)) {
        flags |= Qt::ToolTip;
    } else if (mOwner != nullptr && mOwner->HasAttribute(windAttr_Modal)) {
        flags |= Qt::Dialog;
        setWindowModality(Qt::ApplicationModal);
    } else if (mOwner != nullptr && mOwner->HasAttribute(windAttr_Floating)) {
        // Keys go to the target, never to a floating window: the keyboard stays with the window that had it, also
        // after the floating window goes.
        flags |= Qt::Tool | Qt::WindowDoesNotAcceptFocus;
    } else {
        flags |= Qt::Window;
    }
    setWindowFlags(flags);
}

void WindowWidget::SetContentOffset(int left, int top) {
    mContentOffset = QPoint(left, top);
    if (mMenuBar != nullptr && mOwner != nullptr) {
        mMenuBar->setGeometry(left, top - mOwner->GetMenuBarHeight(), width() - 2 * left, mOwner->GetMenuBarHeight());
    }
    update();
}

void WindowWidget::HoldMenuBar(QMenuBar* bar) {
    if (mMenuBar != nullptr && mMenuBar != bar) {
        mMenuBar->hide();
        mMenuBar->setParent(nullptr);
    }
    mMenuBar = bar;
    if (bar != nullptr) {
        bar->setParent(this);
    }
}

void WindowWidget::PaintFrame(QPainter& painter) {
    const QPoint content = mContentOffset;
    if (content.x() <= 0 && content.y() <= 0) {
        return;
    }
    const int frame = content.x();
    const int titleHeight = LWindow::kTitleBarHeight;
    const bool active = mOwner->IsActive();
    painter.fillRect(rect(), QColor::fromRgba(kFrameColour));
    const QRect title(frame, frame, width() - 2 * frame, titleHeight - 1);
    painter.fillRect(title, QColor::fromRgba(active ? kTitleActive : kTitleInactive));
    painter.setPen(QColor::fromRgba(kFrameColour));
    painter.drawLine(title.left(), title.bottom() + 1, title.right(), title.bottom() + 1);

    QString text = windowTitle();
    text.replace(QStringLiteral("[*]"), isWindowModified() ? QStringLiteral("*") : QString());
    QFont font = platform::FontPlacingMarks(painter.font(), text);
    font.setPointSize(kTitlePointSize);
    font.setBold(true);
    painter.setFont(font);
    const QFontMetrics metrics(font);
    // The advance is rounded to whole pixels while eliding measures in fractions: one pixel more keeps a title
    // that fits from losing its last letters ("Worki..." for "Working").
    const int textWidth = std::min(metrics.horizontalAdvance(text) + 1, title.width() - 4 * kTitleGap);
    const QRect textRect(title.center().x() - textWidth / 2, title.top(), textWidth, title.height());

    if (active) {
        // Ridges left and right of the title, as far as the close box.
        const int ridgesTop = title.top() + (title.height() - kRidgeCount * kRidgeSpacing) / 2;
        const int left = title.left() + kCloseBoxInset + kCloseBoxSize + kTitleGap / 2;
        for (int i = 0; i < kRidgeCount; ++i) {
            const int y = ridgesTop + i * kRidgeSpacing;
            for (const auto& [from, to] : {std::pair{left, textRect.left() - kTitleGap},
                                           std::pair{textRect.right() + kTitleGap, title.right() - kTitleGap}}) {
                if (to <= from) continue;
                painter.setPen(QColor::fromRgba(kRidgeLight));
                painter.drawLine(from, y, to, y);
                painter.setPen(QColor::fromRgba(kRidgeDark));
                painter.drawLine(from, y + 1, to, y + 1);
            }
        }
        if (mOwner->HasAttribute(windAttr_CloseBox)) {
            const QRect box(title.left() + kCloseBoxInset, title.top() + (title.height() - kCloseBoxSize) / 2,
                            kCloseBoxSize, kCloseBoxSize);
            painter.fillRect(box, QColor::fromRgba(kTitleActive));
            painter.setPen(QColor::fromRgba(kFrameColour));
            painter.drawRect(box.adjusted(0, 0, -1, -1));
        }
    }
    painter.setPen(QColor::fromRgba(active ? kTitleTextActive : kTitleTextInactive));
    painter.drawText(textRect, Qt::AlignCenter, metrics.elidedText(text, Qt::ElideRight, textWidth));
}

void WindowWidget::Forget() {
    if (mOwner != nullptr) TarnQDSetFlushHandler(mOwner->GetMacPort(), nullptr);
    mOwner = nullptr;
    hide();
    deleteLater();
}

void WindowWidget::ShowPortNow() {
    if (mPainting || !isVisible()) {
        return;
    }
    WaitUntilOnScreen();
    repaint();
}

// A window shown a moment ago is on screen only once the display server has said so (its expose); a program that
// draws into it and then stays busy (a progress window before a long exchange) would leave an empty frame until it
// is done. Only the window system's own events are taken meanwhile: a person's input waits for the event loop; what
// Qt had queued for the windows (a press that waited behind a tracking, a close, another window's update) and the
// run loop's timers, notifications and bus callbacks wait until the draw is over, as nothing else runs inside a
// draw on the Mac.
void WindowWidget::WaitUntilOnScreen() {
    QWindow* handle = windowHandle();
    if (handle == nullptr || handle->isExposed()) {
        return;
    }
    const TarnCFRunLoopQtTurnsHeld runLoopWaits;
    const StWindowEventsHeld windowEventsWait;
    // An end signal too waits for the event loop, or for a question it can close (EndSignals.h).
    const platform::StEndSignalsWait endSignalsWait;
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.start(kOnScreenWaitMs);
    while (!handle->isExposed() && deadline.isActive()) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents);
    }
}

void WindowWidget::paintEvent(QPaintEvent*) {
    if (mOwner == nullptr) {
        return;
    }
    // While a draw waits, a window shows its port as it stands and draws what changed once the draw is over.
    if (!HeldForADraw(this, [this] { update(); })) {
        mPainting = true;
        mOwner->UpdatePort();
        mPainting = false;
    }
    QPainter painter(this);
    PaintFrame(painter);
    painter.drawImage(mContentOffset, TarnQDPortImage(mOwner->GetMacPort()));
}

void WindowWidget::mousePressEvent(QMouseEvent* event) {
    // The Mac's mouse has one button, and a click with the control key down asks for a contextual menu; here Qt's
    // control key is the command key, so the right button makes that click, as on a Mac with a two-button mouse.
    const bool contextual = event->button() == Qt::RightButton;
    if (mOwner == nullptr || (event->button() != Qt::LeftButton && !contextual)) {
        return;
    }
    EventRecord record = mouseEvent(mouseDown, event, true);
    if (contextual) record.modifiers |= controlKey;
    TakePress(record, false);
}

void WindowWidget::TakePress(const EventRecord& record, bool askedBefore) {
    if (mOwner == nullptr || HeldForADraw(this, [this, record, askedBefore] { TakePress(record, askedBefore); })) {
        return;
    }
    // A press that comes while a tracking pass takes the events in (a second click queued behind the first's
    // release) is handled once that tracking is over, as the Mac takes it from its queue afterwards.
    if (!TarnPPMousePressed(record.where, askedBefore)) {
        QMetaObject::invokeMethod(this, [this, record] { TakePress(record, true); }, Qt::QueuedConnection);
        return;
    }
    NoteClick(record);
    // The press reached this widget, so it is in this window: its content, grow box, title bar or close box.
    WindowPartCode part = TarnQDFindWindowPart(mOwner->GetMacWindow(), record.where);
    if (part == inDesk) part = inContent;
    mOwner->HandleClick(record, part);
}

void WindowWidget::mouseDoubleClickEvent(QMouseEvent* event) { mousePressEvent(event); }

void WindowWidget::mouseReleaseEvent(QMouseEvent* event) {
    TakeMouse(mouseEvent(nullEvent, event, false), false, false);
}

void WindowWidget::mouseMoveEvent(QMouseEvent* event) {
    const bool down = (event->buttons() & (Qt::LeftButton | Qt::RightButton)) != 0;
    TakeMouse(mouseEvent(nullEvent, event, false), down, true);
}

void WindowWidget::TakeMouse(const EventRecord& record, bool down, bool moved) {
    if (HeldForADraw(this, [this, record, down, moved] { TakeMouse(record, down, moved); })) return;
    TarnPPMouseMoved(record.where, down);
    if (moved && !down && mOwner != nullptr) {
        mOwner->HandleMouseMoved(record);
    }
}

void WindowWidget::wheelEvent(QWheelEvent* event) {
    EventRecord record{};
    record.what = nullEvent;
    record.when = TickCount();
    const QPoint p = event->globalPosition().toPoint();
    record.where = Point{Clamp16(p.y()), Clamp16(p.x())};
    record.modifiers = MacModifiers(event->modifiers(), false);
    QPoint delta = event->angleDelta();
    // Shift turns a plain wheel sideways, as desktop programs do.
    if ((event->modifiers() & Qt::ShiftModifier) != 0 && delta.x() == 0) {
        delta = QPoint(delta.y(), 0);
    }
    event->setAccepted(TakeWheel(record, delta));
}

bool WindowWidget::TakeWheel(const EventRecord& record, QPoint delta) {
    if (mOwner == nullptr) return false;
    if (HeldForADraw(this, [this, record, delta] { TakeWheel(record, delta); })) return true;
    return mOwner->HandleMouseWheel(record, delta.x(), delta.y());
}

void WindowWidget::keyPressEvent(QKeyEvent* event) {
    const UInt32 message = MacKeyMessage(event->key(), event->text());
    if (message == 0) {
        QWidget::keyPressEvent(event);
        return;
    }
    EventRecord record{};
    record.what = event->isAutoRepeat() ? autoKey : keyDown;
    record.message = message;
    record.when = TickCount();
    record.modifiers = MacModifiers(event->modifiers(), false);
    TakeKey(record);
}

void WindowWidget::TakeKey(const EventRecord& record) {
    if (HeldForLater(this, [this, record] { TakeKey(record); })) return;
    if (record.what == keyDown && (record.modifiers & cmdKey) != 0 &&
        TarnChooseMenuKey(static_cast<char>(record.message & charCodeMask))) {
        return;
    }
    DispatchKey(record, mOwner);
}

void WindowWidget::moveEvent(QMoveEvent*) {}

void WindowWidget::resizeEvent(QResizeEvent*) { TakeSize(); }

void WindowWidget::TakeSize() {
    if (mOwner == nullptr || HeldForADraw(this, [this] { TakeSize(); })) {
        return;
    }
    // A size the desktop gave the widget (a window manager's maximise) becomes the window's content size.
    Rect bounds;
    mOwner->GetGlobalBounds(bounds);
    const int contentWidth = width() - 2 * mContentOffset.x();
    const int contentHeight = height() - mContentOffset.y() - mContentOffset.x();
    if (bounds.right - bounds.left != contentWidth || bounds.bottom - bounds.top != contentHeight) {
        mOwner->ResizeWindowTo(Clamp16(contentWidth), Clamp16(contentHeight));
    }
    if (mMenuBar != nullptr) {
        mMenuBar->setGeometry(mContentOffset.x(), mContentOffset.y() - mOwner->GetMenuBarHeight(),
                              width() - 2 * mContentOffset.x(), mOwner->GetMenuBarHeight());
    }
}

void WindowWidget::closeEvent(QCloseEvent* event) {
    event->ignore();
    TakeClose();
}

void WindowWidget::TakeClose() {
    if (mOwner == nullptr || HeldForLater(this, [this] { TakeClose(); })) return;
    mOwner->AttemptClose();
}

EventModifiers MacModifiers(Qt::KeyboardModifiers modifiers, bool buttonDown) {
    EventModifiers mac = 0;
    // Qt names the Mac's command key "control" and the control key "meta".
    if (modifiers & Qt::ControlModifier) {
        mac |= cmdKey;
    }
    if (modifiers & Qt::MetaModifier) {
        mac |= controlKey;
    }
    if (modifiers & Qt::ShiftModifier) {
        mac |= shiftKey;
    }
    if (modifiers & Qt::AltModifier) {
        mac |= optionKey;
    }
    if (!buttonDown) {
        mac |= btnState;  // the bit is set while the button is up
    }
    return mac;
}

UInt32 MacKeyMessage(int qtKey, const QString& text) {
    struct KeyRow {
        int qt;
        UInt8 character;
        UInt8 keyCode;
    };
    static constexpr KeyRow kKeys[] = {
        {Qt::Key_Backspace, char_Backspace, 0x33}, {Qt::Key_Delete, char_FwdDelete, 0x75},
        {Qt::Key_Return, char_Return, 0x24},       {Qt::Key_Enter, char_Enter, 0x4C},
        {Qt::Key_Tab, char_Tab, 0x30},             {Qt::Key_Backtab, char_Tab, 0x30},
        {Qt::Key_Escape, char_Escape, 0x35},       {Qt::Key_Home, char_Home, 0x73},
        {Qt::Key_End, char_End, 0x77},             {Qt::Key_Left, char_LeftArrow, 0x7B},
        {Qt::Key_Right, char_RightArrow, 0x7C},    {Qt::Key_Up, char_UpArrow, 0x7E},
        {Qt::Key_Down, char_DownArrow, 0x7D},      {Qt::Key_PageUp, char_PageUp, 0x74},
        {Qt::Key_PageDown, char_PageDown, 0x79},
    };
    for (const KeyRow& row : kKeys) {
        if (row.qt == qtKey) {
            return static_cast<UInt32>(row.character) | (static_cast<UInt32>(row.keyCode) << 8);
        }
    }
    if (text.size() == 1) {
        const char16_t c = text.at(0).unicode();
        // With Control (our command key) held, Qt's text for a letter is the ASCII control character; a command
        // key's event carries the letter itself.
        if (c < 0x20 && qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) {
            return static_cast<UInt32>('a' + (qtKey - Qt::Key_A));
        }
        if (c >= 0x20 && c < 0x7F) {
            return c;
        }
        // Other characters travel as their Mac Roman byte; the text field decides what it admits.
        const std::string mac = ToMacRoman(text);
        if (mac.size() == 1 && mac[0] != '?') {
            return static_cast<UInt8>(mac[0]);
        }
    }
    return 0;
}

}  // namespace detail

#include "detail/WindowWidget.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include "LCommander.h"
#include "LWindow.h"
#include "QDScreen.h"
#include "QDWindows.h"
#include "TarnQuickDrawQt.h"
#include "UMouseTracking.h"
#include "detail/Geometry.h"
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

}  // namespace

WindowWidget::WindowWidget(LWindow* owner) : QWidget(nullptr), mOwner(owner) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
}

void WindowWidget::Forget() {
    mOwner = nullptr;
    hide();
    deleteLater();
}

void WindowWidget::paintEvent(QPaintEvent*) {
    if (mOwner == nullptr) {
        return;
    }
    mOwner->UpdatePort();
    QPainter painter(this);
    painter.drawImage(0, 0, TarnQDPortImage(mOwner->GetMacPort()));
}

void WindowWidget::mousePressEvent(QMouseEvent* event) {
    if (mOwner == nullptr || event->button() != Qt::LeftButton) {
        return;
    }
    EventRecord record = mouseEvent(mouseDown, event, true);
    TarnPPMouseMoved(record.where, true);
    NoteClick(record);
    // The press reached this widget, so it is in this window's content (the title bar is the desktop's).
    mOwner->HandleClick(record, inContent);
}

void WindowWidget::mouseDoubleClickEvent(QMouseEvent* event) { mousePressEvent(event); }

void WindowWidget::mouseReleaseEvent(QMouseEvent* event) {
    TarnPPMouseMoved(globalPoint(event), false);
}

void WindowWidget::mouseMoveEvent(QMouseEvent* event) {
    const bool down = (event->buttons() & Qt::LeftButton) != 0;
    TarnPPMouseMoved(globalPoint(event), down);
    if (mOwner != nullptr && !down) {
        mOwner->HandleMouseMoved(mouseEvent(nullEvent, event, false));
    }
}

void WindowWidget::wheelEvent(QWheelEvent* event) {
    if (mOwner == nullptr) {
        return;
    }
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
    if (mOwner->HandleMouseWheel(record, delta.x(), delta.y())) {
        event->accept();
    } else {
        event->ignore();
    }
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
    DispatchKey(record, mOwner);
}

void WindowWidget::moveEvent(QMoveEvent*) {}

void WindowWidget::resizeEvent(QResizeEvent*) {
    if (mOwner == nullptr) {
        return;
    }
    Rect bounds;
    mOwner->GetGlobalBounds(bounds);
    if (bounds.right - bounds.left != width() || bounds.bottom - bounds.top != height()) {
        mOwner->ResizeWindowTo(Clamp16(width()), Clamp16(height()));
    }
}

void WindowWidget::closeEvent(QCloseEvent* event) {
    event->ignore();
    if (mOwner != nullptr) {
        mOwner->AttemptClose();
    }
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

// The Qt side of a window: a frameless top-level widget that draws the window's frame and title bar itself, as
// the Mac draws them (the same with or without a desktop's window manager), shows the window's port inside them
// and turns Qt's mouse and key events into Mac events for the pane tree. Presses in the title bar and the grow
// box move and size the window through the window's own operations.
#pragma once

#include <QPointer>
#include <QWidget>

#include "PPTypes.h"

class LWindow;
class QMenuBar;

namespace detail {

class WindowWidget : public QWidget {
public:
    explicit WindowWidget(LWindow* owner);
    // The window goes first; the widget is deleted later, outside any event it may be handling.
    void Forget();
    LWindow* Owner() const { return mOwner; }
    // Where the port's content starts inside the widget: after the frame and the title area.
    void SetContentOffset(int left, int top);
    QPoint ContentOffset() const { return mContentOffset; }
    // Holds the program's menu bar below the title bar (null: gives it up).
    void HoldMenuBar(QMenuBar* bar);
    // Flags and modality from the window's kind: a floating window is a tool window that never takes the
    // keyboard, a modal one a dialog that blocks the program's other windows while shown.
    void ApplyWindowKind();
    // Paints the port at once when the widget is shown and not painting already, waiting (briefly) for a window
    // just shown to be on screen first; nothing of the program runs meanwhile (HeldWindowEvents.h).
    void ShowPortNow();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void PaintFrame(QPainter& painter);
    // What the widget's events hand to the program, each held while a draw waits (HeldForADraw).
    // A press goes to the window, or waits for later while a tracking pass takes the events in.
    void TakePress(const EventRecord& record, bool askedBefore);
    // The mouse's state for tracking; a move with the button up goes to the panes too.
    void TakeMouse(const EventRecord& record, bool down, bool moved);
    // True when the wheel's turn is taken (it scrolls, or will once a draw is over).
    bool TakeWheel(const EventRecord& record, QPoint delta);
    void TakeKey(const EventRecord& record);
    void TakeSize();
    void TakeClose();
    void WaitUntilOnScreen();

    // How long a window just shown may take to come on screen before it is painted anyway.
    static constexpr int kOnScreenWaitMs = 500;

    LWindow* mOwner;
    QPoint mContentOffset;
    QPointer<QMenuBar> mMenuBar;
    bool mPainting = false;
};

// Mac modifiers of Qt's: control 0x1000, shift 0x0200, command (Qt's control) 0x0100, option (alt) 0x0800.
EventModifiers MacModifiers(Qt::KeyboardModifiers modifiers, bool buttonDown);
// A key event's message (character in the low byte, key code in the next), 0 for keys with no Mac character.
UInt32 MacKeyMessage(int qtKey, const QString& text);

}  // namespace detail

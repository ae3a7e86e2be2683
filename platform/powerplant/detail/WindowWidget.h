// The Qt side of a window: a top-level widget that shows the window's port and turns Qt's mouse and key events
// into Mac events for the pane tree.
#pragma once

#include <QWidget>

#include "PPTypes.h"

class LWindow;

namespace detail {

class WindowWidget : public QWidget {
public:
    explicit WindowWidget(LWindow* owner);
    // The window goes first; the widget is deleted later, outside any event it may be handling.
    void Forget();
    LWindow* Owner() const { return mOwner; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    LWindow* mOwner;
};

// Mac modifiers of Qt's: control 0x1000, shift 0x0200, command (Qt's control) 0x0100, option (alt) 0x0800.
EventModifiers MacModifiers(Qt::KeyboardModifiers modifiers, bool buttonDown);
// A key event's message (character in the low byte, key code in the next), 0 for keys with no Mac character.
UInt32 MacKeyMessage(int qtKey, const QString& text);

}  // namespace detail

// The menu bar's command keys work whenever a key reaches it. Where the window that had the keyboard goes and
// was another program's (the patchbay's window that says another program holds the network), the window system
// gives the keys to the window under the pointer and no window of this program counts as having the keyboard, so
// Qt would match none of its command keys (Ctrl+Q did nothing while File > Quit worked). A key that reaches the
// menu bar then gives it the keyboard, and the command of that key, where an enabled one has it, runs.
#pragma once

#include <QObject>

class QMenuBar;

class MenuBarKeys : public QObject {
public:
    // Watches the menu bar's keys for as long as the menu bar lives (it owns this object).
    explicit MenuBarKeys(QMenuBar* menuBar);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QMenuBar* m_menuBar;
};

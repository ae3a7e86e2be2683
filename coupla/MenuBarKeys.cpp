#include "MenuBarKeys.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>

#include "Answerer.h"

namespace {

// The enabled command of the menus (submenus included) with the key, or null.
QAction* commandOfMenus(const QList<QAction*>& actions, const QKeySequence& key) {
    for (QAction* action : actions) {
        if (!action->isEnabled()) continue;
        if (action->menu() != nullptr) {
            if (QAction* found = commandOfMenus(action->menu()->actions(), key)) return found;
        } else if (action->shortcuts().contains(key)) {
            return action;
        }
    }
    return nullptr;
}

}  // namespace

MenuBarKeys::MenuBarKeys(QMenuBar* menuBar) : QObject(menuBar), m_menuBar(menuBar) {
    menuBar->installEventFilter(this);
}

bool MenuBarKeys::eventFilter(QObject* watched, QEvent* event) {
    // With a window of the program active, Qt's own matching of command keys has had its turn.
    if (watched != m_menuBar || event->type() != QEvent::KeyPress || QApplication::activeWindow() != nullptr) {
        return false;
    }
    const QKeySequence key(static_cast<QKeyEvent*>(event)->keyCombination());
    platform::GiveKeyboardTo(m_menuBar);
    if (QAction* command = commandOfMenus(m_menuBar->actions(), key)) {
        command->trigger();
        return true;
    }
    // The menu bar's own keys (Quit's, where the menu bar shows no File menu).
    for (QShortcut* shortcut : m_menuBar->findChildren<QShortcut*>()) {
        if (shortcut->isEnabled() && shortcut->keys().contains(key)) {
            emit shortcut->activated();
            return true;
        }
    }
    return false;
}

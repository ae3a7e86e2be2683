#include "NSApplication.h"

#include <QApplication>
#include <QThread>
#include <QWidget>

NSApplication* NSApplication::sharedApplication() {
    static NSApplication application;
    return &application;
}

void NSApplication::terminate(void*) {
    ++m_terminations;
    if (m_delegate != nullptr) m_delegate->applicationWillTerminate();
    // Only a running loop is ended: Qt would otherwise end every loop started later at once (a menu's, a dialog's).
    if (QCoreApplication::instance() != nullptr && QThread::currentThread()->loopLevel() > 0) {
        QCoreApplication::exit(m_exitStatus);
    }
}

void NSApplication::activateIgnoringOtherApps(bool) {
    m_active = true;
    if (m_hidden && qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr) {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->property("tarnHiddenByApplication").toBool()) {
                window->setProperty("tarnHiddenByApplication", false);
                window->show();
            }
    }
    m_hidden = false;
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) return;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible()) continue;
        window->raise();
        window->activateWindow();
    }
}

void NSApplication::hide(void*) {
    m_active = false;
    m_hidden = true;
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) return;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        // The status item stays: it belongs to the status bar, not to the application's windows; so does an open
        // menu (the status item's), which is the system's until the person picks or dismisses it.
        if (!window->isVisible() || window->objectName() == "NSStatusItem" || window->windowType() == Qt::Popup) {
            continue;
        }
        window->setProperty("tarnHiddenByApplication", true);
        window->hide();
    }
}

void NSApplication::reset() {
    m_delegate = nullptr;
    m_active = false;
    m_hidden = false;
    m_terminations = 0;
    m_exitStatus = 0;
}

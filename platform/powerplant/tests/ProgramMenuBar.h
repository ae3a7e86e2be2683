// The program's menu bar (the strip TarnShowMenuBar makes) found among Qt's widgets by its object name: for the
// tests and for the screenshot renderers, which do not link the tests' support.
#pragma once

#include <QApplication>
#include <QMenuBar>
#include <QWidget>

namespace pptest {

// The program's menu bar, shown or waiting for its main window; null when there is none.
inline QMenuBar* ProgramMenuBar() {
    for (QWidget* widget : QApplication::allWidgets()) {
        if (widget->objectName() == QStringLiteral("menuBar")) {
            return qobject_cast<QMenuBar*>(widget);
        }
    }
    return nullptr;
}

// The application's menu bar as shown, or null when none shows.
inline QMenuBar* ShownMenuBar() {
    QMenuBar* bar = ProgramMenuBar();
    return bar != nullptr && bar->isVisible() ? bar : nullptr;
}

}  // namespace pptest

// The warning windows a test leaves on screen: which are shown, what they say ("caption: message"), and closing
// them, deleted at once.
#pragma once

#include <string>
#include <vector>

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>

#include "BidiIsolation.h"
#include "WarningsDialog.h"

namespace tarn_test {

inline std::vector<WarningsDialog*> shownWarningWindows() {
    std::vector<WarningsDialog*> found;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<WarningsDialog*>(widget); window != nullptr && window->isVisible())
            found.push_back(window);
    return found;
}

inline std::vector<std::string> shownWarnings() {
    std::vector<std::string> found;
    for (WarningsDialog* window : shownWarningWindows())
        found.push_back(platform::WithoutIsolation(window->windowTitle().toStdString() + ": " +
                                                   window->messageLabel->text().toStdString()));
    return found;
}

inline void closeShownWarnings() {
    for (WarningsDialog* window : shownWarningWindows()) window->closeButton->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace tarn_test

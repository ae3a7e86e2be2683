// Windows that take the keyboard as they show and give it back as they go: an application-wide filter of the show
// and hide of the program's windows.
#include <map>

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

#include "Answerer.h"

namespace {

class KeyboardGoesBack : public QObject {
public:
    explicit KeyboardGoesBack(QObject* parent) : QObject(parent) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if ((type != QEvent::Show && type != QEvent::Hide) || event->spontaneous()) return false;
        auto* window = qobject_cast<QWidget*>(watched);
        if (window == nullptr || !window->isWindow() || passing(*window)) return false;
        if (type == QEvent::Show) {
            QWidget* had = platform::WindowWithTheKeyboard();
            m_had[window] = had != window ? had : nullptr;
            // Once Qt has shown it: the window that comes to the front takes the keyboard, as the Mac makes it the key
            // window; without a window manager nobody else gives it.
            if (takesTheKeyboard(*window)) {
                const QPointer<QWidget> shown = window;
                QMetaObject::invokeMethod(
                    this, [shown] { platform::GiveKeyboardTo(shown); }, Qt::QueuedConnection);
            }
            return false;
        }
        const auto noted = m_had.find(window);
        if (noted == m_had.end()) return false;
        const QPointer<QWidget> had = noted->second;
        m_had.erase(noted);
        // Once Qt has handled the window's going: it takes the keyboard from a window that hides after this event.
        const QWidget* going = window;
        QMetaObject::invokeMethod(this, [had, going] { platform::GiveKeyboardBack(had, going); }, Qt::QueuedConnection);
        return false;
    }

private:
    // Menus, tool tips and the like come and go without ever having the keyboard.
    static bool passing(const QWidget& window) {
        const Qt::WindowType kind = window.windowType();
        return kind == Qt::Popup || kind == Qt::ToolTip || kind == Qt::SplashScreen || kind == Qt::Desktop;
    }

    // A floating window or one shown not to be activated leaves the keyboard where it is.
    static bool takesTheKeyboard(const QWidget& window) {
        return !window.windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus) &&
               !window.testAttribute(Qt::WA_ShowWithoutActivating);
    }

    // Each shown window, by address only, and the window that had the keyboard as it showed.
    std::map<const QWidget*, QPointer<QWidget>> m_had;
};

}  // namespace

namespace platform {

void GiveTheKeyboardBackAsWindowsGo() {
    static QPointer<KeyboardGoesBack> installed;
    if (installed != nullptr || qApp == nullptr) return;
    installed = new KeyboardGoesBack(qApp);
    qApp->installEventFilter(installed);
}

}  // namespace platform

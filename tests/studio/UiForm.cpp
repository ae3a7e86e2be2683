/*
 * Loads a Qt Designer form, or builds Qt's own file dialog, lets Qt lay it out without putting it
 * on a screen, and keeps the window's size and the places of its named widgets. Both ways in make
 * sure of a QApplication first, then hand the window to takeLayout, which copies plain numbers out
 * of it. The widgets are destroyed afterwards; lookups read the copies alone.
 */
#include "UiForm.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QLayout>
#include <QUiLoader>
#include <QVariant>
#include <QWidget>

#include <memory>
#include <stdexcept>

#include "CarbonNibs.h"

namespace studiotest {

namespace {

// The forms are laid out by Qt in this process, on the off-screen platform: nothing shows on the session's display.
void needApplication() {
    if (QApplication::instance() != nullptr) return;
    // QApplication keeps references to argc and argv, so these are static like the application
    // itself and stay valid as long as it does.
    static char name[] = "studio-run";
    static char platform[] = "-platform";
    static char offscreen[] = "offscreen";
    static char* argv[] = {name, platform, offscreen, nullptr};
    static int argc = 3;
    static QApplication application(argc, argv);
}

}  // namespace

UiForm::UiForm(const std::string& path, const std::map<std::string, std::string>& texts) : m_path(path) {
    needApplication();
    QFile file(QString::fromStdString(path));
    if (!file.open(QFile::ReadOnly)) throw std::runtime_error(path + " cannot be read");
    QUiLoader loader;
    const std::unique_ptr<QWidget> window(loader.load(&file));
    if (!window) throw std::runtime_error(path + " holds no window: " + loader.errorString().toStdString());
    for (const auto& [name, text] : texts) {
        QWidget* widget = window->findChild<QWidget*>(QString::fromStdString(name));
        // setProperty returns false for a property the widget's class does not declare, so a name
        // that fits a widget without a text fails here too.
        if (widget == nullptr || !widget->setProperty("text", QString::fromStdString(text)))
            throw std::runtime_error(path + " has no widget \"" + name + "\" that shows a text");
        // As the program's platform gives a text: a text in a scrolling area has the area measured again.
        TarnNibFitTextsArea(widget);
    }
    takeLayout(*window);
}

UiForm UiForm::fileDialog(int width, int height) {
    needApplication();
    // What QFileDialog::getOpenFileName and getSaveFileName show on a display without a desktop's own dialog.
    QFileDialog dialog;
    // Set before the window is shown: with a native dialog Qt would not lay out widgets of its
    // own, and takeLayout would find none to record.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    UiForm form;
    form.m_path = "Qt's file dialog";
    form.takeLayout(dialog, width, height);
    return form;
}

void UiForm::takeLayout(QWidget& window, int width, int height) {
    window.setAttribute(Qt::WA_DontShowOnScreen);
    window.show();
    if (width > 0 && height > 0) window.resize(width, height);
    if (QLayout* layout = window.layout()) layout->activate();
    QApplication::processEvents();
    m_width = window.width();
    m_height = window.height();
    for (const QWidget* widget : window.findChildren<QWidget*>()) {
        const std::string name = widget->objectName().toStdString();
        if (name.empty()) continue;
        const QPoint at = widget->mapTo(&window, QPoint(0, 0));
        // Left, top, right, bottom in the window's coordinates, the last two just past the widget:
        // one at (10, 20) of 100 x 30 gives 10, 20, 110, 50.
        m_byName[name] = PaneBox{at.x(), at.y(), at.x() + widget->width(), at.y() + widget->height()};
        const QVariant signature = widget->property("controlSignature");
        if (signature.isValid()) m_signatures[signature.toString().toStdString()] = name;
    }
    window.hide();
    if (m_width == 0 || m_height == 0) throw std::runtime_error(m_path + " holds no window");
}

PaneBox UiForm::widget(const std::string& name) const {
    if (auto found = m_byName.find(name); found != m_byName.end()) return found->second;
    if (auto found = m_signatures.find(name); found != m_signatures.end() && m_byName.count(found->second) != 0)
        return m_byName.at(found->second);
    throw std::runtime_error(m_path + " has no widget \"" + name + "\"");
}

}  // namespace studiotest

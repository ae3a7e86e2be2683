#include "UiForm.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLayout>
#include <QUiLoader>
#include <QWidget>
#include <stdexcept>

namespace studiotest {

namespace {

// The run's own Qt, off screen: it lays forms out and shows nothing. It is made once, for the process, with the
// platform given as an argument so that the programs the run starts do not inherit it.
void ensureApplication() {
    if (QApplication::instance() != nullptr) return;
    static int argc = 3;
    static char name[] = "person-run";
    static char option[] = "-platform";
    static char platform[] = "offscreen";
    static char* argv[] = {name, option, platform, nullptr};
    static QApplication application(argc, argv);
}

void layOut(QWidget& window) {
    if (QLayout* layout = window.layout()) {
        layout->activate();
        if (layout->sizeConstraint() != QLayout::SetFixedSize) window.resize(window.size().expandedTo(layout->minimumSize()));
    }
}

}  // namespace

UiForm::UiForm(const std::string& path) : m_path(path) {
    ensureApplication();
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error(path + " cannot be read");
    QUiLoader loader;
    m_window.reset(loader.load(&file));
    if (!m_window) throw std::runtime_error(path + " holds no window: " + loader.errorString().toStdString());
    layOut(*m_window);
    if (width() == 0 || height() == 0) throw std::runtime_error(path + " lays its window out empty");
}

UiForm::~UiForm() = default;

int UiForm::width() const { return m_window->width(); }
int UiForm::height() const { return m_window->height(); }

QWidget* UiForm::find(const std::string& name) const {
    const QString wanted = QString::fromStdString(name);
    if (auto* byName = m_window->findChild<QWidget*>(wanted)) return byName;
    for (QWidget* child : m_window->findChildren<QWidget*>()) {
        if (child->property("controlSignature").toString() == wanted) return child;
    }
    throw std::runtime_error(m_path + " has no widget \"" + name + "\"");
}

PaneBox UiForm::widget(const std::string& name) const {
    const QWidget* found = find(name);
    const QPoint at = found->mapTo(m_window.get(), QPoint(0, 0));
    return PaneBox{at.x(), at.y(), at.x() + found->width(), at.y() + found->height()};
}

void UiForm::setText(const std::string& name, const std::string& text) {
    auto* label = qobject_cast<QLabel*>(find(name));
    if (label == nullptr) throw std::runtime_error(m_path + ": \"" + name + "\" is no label");
    label->setText(QString::fromStdString(text));
    layOut(*m_window);
}

}  // namespace studiotest

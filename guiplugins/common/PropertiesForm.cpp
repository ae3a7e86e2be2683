#include "PropertiesForm.h"

#include <QCloseEvent>
#include <QShowEvent>

#include "Answerer.h"

namespace guiplugins {

PropertiesForm::PropertiesForm(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags,
                               const char* defaultName)
    : QDialog(parent, flags) {
    setObjectName(QString::fromUtf8(name != nullptr ? name : defaultName));
    setModal(modal);
    // Once the dialog is hidden, Qt's own hiding of the active window done.
    connect(this, &QDialog::finished, this, [this] { platform::GiveKeyboardBack(m_hadKeyboard, this); });
}

void PropertiesForm::fitToFixedSize() {
    // setupUi names the dialog after the form: the caller's name wins.
    resize(minimumSize().expandedTo(minimumSizeHint()));
}

void PropertiesForm::closeEvent(QCloseEvent* event) {
    emit closing();
    QDialog::closeEvent(event);
}

void PropertiesForm::showEvent(QShowEvent* event) {
    // Shown by the program, not given back by the window system after a minimise.
    if (!event->spontaneous()) {
        QWidget* had = platform::WindowWithTheKeyboard();
        m_hadKeyboard = had != this ? had : nullptr;
    }
    QDialog::showEvent(event);
}


}  // namespace guiplugins

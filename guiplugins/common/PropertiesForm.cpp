#include "PropertiesForm.h"

#include <QCloseEvent>

namespace guiplugins {

PropertiesForm::PropertiesForm(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags,
                               const char* defaultName)
    : QDialog(parent, flags) {
    setObjectName(QString::fromUtf8(name != nullptr ? name : defaultName));
    setModal(modal);
}

void PropertiesForm::fitToFixedSize() {
    // setupUi names the dialog after the form: the caller's name wins.
    resize(minimumSize().expandedTo(minimumSizeHint()));
}

void PropertiesForm::closeEvent(QCloseEvent* event) {
    emit closing();
    QDialog::closeEvent(event);
}

}  // namespace guiplugins

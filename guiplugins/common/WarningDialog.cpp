#include "WarningDialog.h"

#include <QFontDatabase>

WarningDialog::WarningDialog(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags) {
    setupUi(this);
    setObjectName(name != nullptr ? QString::fromUtf8(name) : QStringLiteral("WarningDialog"));
    setModal(modal);
    // The form's face is not on every system: the system's sans face stands in.
    QFont face = font();
    face.setFamilies({QStringLiteral("Lucida Grande"), QFontDatabase::systemFont(QFontDatabase::GeneralFont).family()});
    setFont(face);
    resize(QSize(400, 150).expandedTo(minimumSizeHint()));
}

void WarningDialog::setText(const QString& text) { warningLabel->setText(text); }

#include "WarningsDialog.h"

#include "CouplaImages.h"

namespace {

// The form's fixed size; it grows only if its contents need more.
constexpr QSize kWarningsDialogSize(450, 140);

}  // namespace

WarningsDialog::WarningsDialog(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags) {
    if (name != nullptr) setObjectName(QString::fromUtf8(name));
    setModal(modal);
    setupUi(this);
    pixmapLabel1->setPixmap(couplaPixmap(QStringLiteral("warn.png")));
    languageChange();
    resize(kWarningsDialogSize.expandedTo(minimumSizeHint()));
}

void WarningsDialog::languageChange() { retranslateUi(this); }

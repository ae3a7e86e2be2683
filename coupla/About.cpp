/*
 * Builds the About dialog from its generated form, adding logo, texts and opening size.
 */
#include "About.h"

#include "CouplaImages.h"

namespace {

// A layout needing 300 by 200 opens at 300 by 240.
constexpr QSize kAboutSize(270, 240);

}  // namespace

About::About(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags) : QDialog(parent, flags) {
    if (name != nullptr) setObjectName(QString::fromUtf8(name));
    setModal(modal);
    setupUi(this);
    TarnLogo->setPixmap(couplaPixmap(QStringLiteral("coupla.png")));
    languageChange();
    resize(kAboutSize.expandedTo(minimumSizeHint()));
}

// The constructor's call runs this version, even for a subclass that overrides it.
void About::languageChange() { retranslateUi(this); }

/*
 * Builds the form from its generated layout, adds the translated texts and the clock list's single
 * entry, and then sets its size.
 */
#include "Preferences.h"

namespace {

constexpr QSize kPreferencesSize(360, 180);

}  // namespace

Preferences::Preferences(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags) {
    if (name != nullptr) setObjectName(QString::fromUtf8(name));
    setModal(modal);
    setupUi(this);
    languageChange();
    // The larger value wins in each direction: a hint of 400 by 150 gives 400 by 180.
    resize(kPreferencesSize.expandedTo(minimumSizeHint()));
}

void Preferences::languageChange() {
    retranslateUi(this);
    clockSource->clear();
    clockSource->addItem(tr("Internal (Mac)"));
}

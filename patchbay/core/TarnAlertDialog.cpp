#include "TarnAlertDialog.h"

#include "TarnMessageBox.h"

namespace {

// The layout, once what goes before an alert has run: the base makes and shows the dialog as it starts.
ResIDT AfterTheBeforeAlert(ResIDT layoutID) {
    TarnBeforeAlert();
    return layoutID;
}

}  // namespace

StTarnAlertDialog::StTarnAlertDialog(ResIDT layoutID, LCommander* super)
    : StDialogHandler(AfterTheBeforeAlert(layoutID), super) {}

/*
 * Shows two numbered strings from the language string list in one modal alert and returns once the
 * person confirms it.
 */
#include "TarnAppMgr.h"

#include "Alerts.h"
#include "LDialogBox.h"
#include "PatchbayParamText.h"
#include "PatchbayResourceIds.h"
#include "Resources.h"
#include "TarnAlertDialog.h"

namespace {

const unsigned char kEmpty[1] = {0};

}  // namespace

void CTarnAppMgr::ShowMessageBox(short first, short second) {
    Str255 firstText = {0};
    Str255 secondText = {0};
    // An index outside the list gives an empty string, so the alert still opens.
    GetIndString(firstText, PatchbayResources().STR_LanguageType, first);
    GetIndString(secondText, PatchbayResources().STR_LanguageType, second);
    ParamText(firstText, secondText, kEmpty, kEmpty);

    StTarnAlertDialog handler(PPob_TwoStringDialog, LCommander::GetTarget());
    FillParamTexts(handler.GetDialog());
    if (auto* dialog = dynamic_cast<LDialogBox*>(handler.GetDialog())) dialog->SetDefaultButton(kTwoStringOKButton);
    // Any message other than OK runs the dialog again.
    while (handler.DoDialog() != msg_OK) {
    }
}

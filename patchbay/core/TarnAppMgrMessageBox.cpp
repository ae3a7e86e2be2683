#include "TarnAppMgr.h"

#include "Alerts.h"
#include "CFString.h"
#include "LCaption.h"
#include "LDialogBox.h"
#include "PatchbayDialogs.h"
#include "PatchbayResourceIds.h"
#include "Resources.h"
#include "StDialogHandler.h"

namespace {

const unsigned char kEmpty[1] = {0};

// The framework's texts do not replace ^0..^3 themselves, so the dialog's texts are filled once it is made.
void FillParamTexts(LView* view) {
    for (LPane* pane : view->GetSubPanes()) {
        auto* text = dynamic_cast<LCaption*>(pane);
        if (text == nullptr) continue;
        Str255 descriptor = {0};
        text->GetDescriptor(descriptor);
        const std::string filled = TarnParamTextSubstitute(TarnUtf8FromPascal(descriptor));
        Str255 out = {0};
        if (CFStringRef s = CFStringCreateWithCString(nullptr, filled.c_str(), kCFStringEncodingUTF8)) {
            if (!CFStringGetPascalString(s, out, sizeof out, kCFStringEncodingMacRoman)) out[0] = 0;
            CFRelease(s);
        }
        text->SetDescriptor(out);
    }
}

}  // namespace

void CTarnAppMgr::ShowMessageBox(short first, short second) {
    Str255 firstText = {0};
    Str255 secondText = {0};
    GetIndString(firstText, PatchbayResources().STR_LanguageType, first);
    GetIndString(secondText, PatchbayResources().STR_LanguageType, second);
    ParamText(firstText, secondText, kEmpty, kEmpty);

    StDialogHandler handler(PPob_TwoStringDialog, LCommander::GetTarget());
    FillParamTexts(handler.GetDialog());
    if (auto* dialog = dynamic_cast<LDialogBox*>(handler.GetDialog())) dialog->SetDefaultButton(kTwoStringOKButton);
    while (handler.DoDialog() != msg_OK) {
    }
}

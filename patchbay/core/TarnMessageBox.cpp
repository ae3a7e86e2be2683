#include "TarnMessageBox.h"

#include <algorithm>
#include <cstring>

#include "PatchbayResourceIds.h"
#include "Resources.h"
#include "UDesktopServices.h"

namespace {

const unsigned char kEmpty[1] = {0};
const unsigned char kOK[3] = {2, 'O', 'K'};
const unsigned char kCancel[7] = {6, 'C', 'a', 'n', 'c', 'e', 'l'};

AlertStdAlertParamRec AlertParams(ConstStringPtr cancelText) {
    return AlertStdAlertParamRec{true, false, UModalAlerts::GetModalEventFilter(), kOK, cancelText, nullptr,
                                 kAlertStdAlertOKButton, kAlertStdAlertCancelButton,
                                 kWindowAlertPositionParentWindowScreen};
}

SInt16 ShowAlert(ConstStr255Param text, UInt16 style, ConstStringPtr cancelText) {
    const AlertStdAlertParamRec params = AlertParams(cancelText);
    SInt16 item = 0;
    // The windows behind the alert show themselves inactive while it is up.
    UDesktop::Deactivate();
    StandardAlert(TarnAlertTypeForStyle(style), text, kEmpty, &params, &item);
    UDesktop::Activate();
    return item;
}

}  // namespace

AlertType TarnAlertTypeForStyle(UInt16 style) {
    switch (style & 0x70) {
    case 0x10: return kAlertStopAlert;
    case 0x30: return kAlertCautionAlert;
    default: return kAlertNoteAlert;
    }
}

void AfxMessageBoxCore2(ConstStr255Param text, short, UInt16 style, long) { ShowAlert(text, style, nullptr); }

void AfxMessageBox(short index, UInt16 style, long help) {
    Str255 text = {0};
    GetIndString(text, PatchbayResources().STR_LanguageType, index);
    AfxMessageBoxCore2(text, 1024, style, help);
}

void AfxMessageBox(ConstStr255Param text, UInt16 style, long help) { AfxMessageBoxCore2(text, 1024, style, help); }

short AfxMessageBoxConfirm(short index, UInt16 style, long) {
    Str255 text = {0};
    GetIndString(text, PatchbayResources().STR_LanguageType, index);
    return ShowAlert(text, style, kCancel);
}

std::string TarnMessageText(short index) {
    Str255 text = {0};
    GetIndString(text, PatchbayResources().STR_LanguageType, index);
    return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
}

void TarnMessageBox(const std::string& text, UInt16 style) {
    Str255 shown;
    const std::size_t length = std::min<std::size_t>(text.size(), 255);
    shown[0] = static_cast<unsigned char>(length);
    std::memcpy(shown + 1, text.data(), length);
    AfxMessageBox(shown, style, 0);
}

/*
 * Puts texts into the about and message boxes, whose panes must already exist when the setters are
 * called.
 */
#include "CRoutaDialogs.h"

#include "Alerts.h"
#include "LCaption.h"
#include "PatchbayParamText.h"

namespace {
const unsigned char kEmpty[1] = {0};
}  // namespace

void CRoutaAboutBox::SetVersionString(Str255 version, Str255 build) {
    ParamText(version, build, kEmpty, kEmpty);
    FillParamTexts(this);
}

void CRoutaMessageBox::FinishCreateSelf() {
    LDialogBox::FinishCreateSelf();
    m_message = dynamic_cast<LCaption*>(FindPaneByID(kMessageBoxTextPane));
}

void CRoutaMessageBox::SetMessageString(Str255 text) {
    // Until FinishCreateSelf has found the caption, or if there is none, the text is dropped.
    if (m_message != nullptr) m_message->SetDescriptor(text);
}

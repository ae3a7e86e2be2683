#include "PatchbayDialogs.h"

#include "CRoutaDialogs.h"
#include "LDialogBox.h"
#include "PPobLayout.h"
#include "PatchbayResourceIds.h"
#include "Script.h"
#include "UReanimator.h"

namespace {

SPaneInfo At(PaneIDT id, SInt32 left, SInt32 top, SInt16 width, SInt16 height) {
    SPaneInfo info;
    info.paneID = id;
    info.left = left;
    info.top = top;
    info.width = width;
    info.height = height;
    return info;
}

// Two lines of text filled from ParamText and an OK button ending the dialog with 900. The default button is
// left to the caller.
void BuildTwoStringDialog(PPobLayout& l) {
    l.Window(LDialogBox::class_ID, "", Rect{120, 160, 230, 560}, windAttr_Modal | windAttr_Targetable);
    l.BeginSubs();
    l.Caption(At(kTwoStringFirstText, 20, 16, 360, 16), "^0");
    l.Caption(At(kTwoStringSecondText, 20, 40, 360, 16), "^1");
    l.StdButton(At(kTwoStringOKButton, 310, 74, 70, 24), msg_OK, "OK");
    l.EndSubs();
}

// One message in a caption the message box fills, and OK.
void BuildMessageDialog(PPobLayout& l) {
    l.Window(CRoutaMessageBox::class_ID, "", Rect{140, 200, 260, 600}, windAttr_Modal | windAttr_Targetable);
    l.BeginSubs();
    l.Caption(At(kMessageBoxTextPane, 20, 20, 360, 40), "");
    l.StdButton(At(msg_OK, 310, 84, 70, 24), msg_OK, "OK", true);
    l.EndSubs();
}

// The question before unsaved changes are given up: OK goes on, Cancel keeps them.
void BuildConfirmDialog(PPobLayout& l) {
    l.Window(CRoutaConfirmBox::class_ID, "", Rect{140, 200, 250, 600}, windAttr_Modal | windAttr_Targetable);
    l.BeginSubs();
    l.Caption(At(kConfirmQuestionText, 20, 20, 360, 16), "The configuration has changed and was not saved.");
    l.Caption(At(kConfirmQuestionText + 1, 20, 40, 360, 16), "Go on and lose the changes?");
    l.StdButton(At(msg_Cancel, 210, 74, 80, 24), msg_Cancel, "Cancel");
    l.StdButton(At(msg_OK, 300, 74, 80, 24), msg_OK, "OK", true);
    l.EndSubs();
}

// The program's name, its version (^0) and, on request, its build (^1); button 1 closes it.
void BuildAboutDialog(PPobLayout& l) {
    l.Window(CRoutaAboutBox::class_ID, "About TarnRouta", Rect{120, 260, 290, 600},
             windAttr_Modal | windAttr_Targetable);
    l.BeginSubs();
    l.Caption(At(kAboutNameText, 20, 20, 300, 16), "TarnRouta");
    l.Caption(At(kAboutVersionText, 20, 44, 300, 16), "Version ^0");
    l.Caption(At(kAboutBuildText, 20, 64, 300, 16), "^1");
    l.Caption(At(kAboutNameText + 1, 20, 92, 300, 16), "The patchbay of the Tarn FireWire studio.");
    l.StdButton(At(kAboutOKButton, 250, 130, 70, 24), msg_OK, "OK");
    l.EndSubs();
}

}  // namespace

void RegisterPatchbayDialogs() {
    UReanimator::RegisterLayout(PPob_TwoStringDialog, BuildTwoStringDialog);
    UReanimator::RegisterLayout(PPob_MessageDialog, BuildMessageDialog);
    UReanimator::RegisterLayout(static_cast<ResIDT>(PatchbayResourceIdsFor(langEnglish).CONFIRM_SAVE_ID),
                                BuildConfirmDialog);
    UReanimator::RegisterLayout(static_cast<ResIDT>(PatchbayResourceIdsFor(langEnglish).GET_ABOUT_ID),
                                BuildAboutDialog);
}

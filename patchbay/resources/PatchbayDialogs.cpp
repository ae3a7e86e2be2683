#include "PatchbayDialogs.h"

#include "LDialogBox.h"
#include "PPobLayout.h"
#include "PatchbayResourceIds.h"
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

}  // namespace

void RegisterPatchbayDialogs() { UReanimator::RegisterLayout(PPob_TwoStringDialog, BuildTwoStringDialog); }

/*
 * Fills the registrar with the classes that layout data can name, so that an object record's class
 * id can be turned into an object. It has to run before the first layout using these classes is
 * made. A class that PPobLayout gains a method for needs a line here as well.
 */
#include "UControlRegistry.h"

#include "LCaption.h"
#include "LCicnButton.h"
#include "LPicture.h"
#include "LPlaceHolder.h"
#include "LRadioGroup.h"
#include "LTabGroup.h"
#include "LDialogBox.h"
#include "LDrawingAttachments.h"
#include "LEditText.h"
#include "LKeyScrollAttachment.h"
#include "LMultiPanelView.h"
#include "LPopupButton.h"
#include "LProgressBar.h"
#include "LOutlineTable.h"
#include "LScrollBar.h"
#include "LScrollerView.h"
#include "LStdButton.h"
#include "URegistrar.h"
#include "detail/ClassIDs.h"

void UControlRegistry::RegisterClasses() {
    // These two pass their ids from ClassIDs.h directly, while the lines below name just the type
    // and leave the id to RegisterClass_.
    TRegistrar<LPane>::Register(classID_Pane);
    TRegistrar<LView>::Register(classID_View);
    RegisterClass_<LWindow>();
    RegisterClass_<LDialogBox>();
    RegisterClass_<LStdButton>();
    RegisterClass_<LPushButton>();
    RegisterClass_<LCheckBox>();
    RegisterClass_<LCaption>();
    RegisterClass_<LStaticText>();
    RegisterClass_<LEditText>();
    RegisterClass_<LScrollBar>();
    RegisterClass_<LPopupButton>();
    RegisterClass_<LProgressBar>();
    RegisterClass_<LMultiPanelView>();
    RegisterClass_<LPicture>();
    RegisterClass_<LPlaceHolder>();
    RegisterClass_<LOffscreenView>();
    RegisterClass_<LCicnButton>();
    RegisterClass_<LCmdBevelButton>();
    RegisterClass_<LRadioGroup>();
    RegisterClass_<LTabGroup>();
    // Attachments are registered in the same way as panes, here and at the end of the list.
    RegisterClass_<LKeyScrollAttachment>();
    RegisterClass_<LTableView>();
    RegisterClass_<LOutlineTable>();
    RegisterClass_<LScrollerView>();
    RegisterClass_<LScroller>();
    RegisterClass_<LPaintAttachment>();
    RegisterClass_<LColorEraseAttachment>();
}

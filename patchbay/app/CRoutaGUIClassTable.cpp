// The classes the patchbay's layouts name, in the order they are registered. Rows of classes that are not built
// yet have no creator; each is filled in where its class is written.
#include "CAudioAttrDlog.h"
#include "CCicnPushButton.h"
#include "CColorView.h"
#include "CConnectedPlugListWindow.h"
#include "CCustomList.h"
#include "CListPanels.h"
#include "CDrawingAttachments.h"
#include "CGUIPanels.h"
#include "CMIDIAttrDlog.h"
#include "CResourceInfoDialog.h"
#include "CMultiPanelViewEx.h"
#include "CPlugSelectorWind.h"
#include "CNodeAdditionDlog.h"
#include "CPlugAttrDlogs.h"
#include "CProgressBarWind.h"
#include "CRoutaDialogs.h"
#include "CRoutaGUI.h"
#include "CSingleByteTextEdit.h"
#include "CTableHeader.h"
#include "CToolTip.h"
#include "CTransParentPict.h"
#include "LCaption.h"
#include "LCicnButton.h"
#include "LDrawingAttachments.h"
#include "LKeyScrollAttachment.h"
#include "LPicture.h"
#include "LPlaceHolder.h"
#include "LRadioGroup.h"
#include "LScrollerView.h"
#include "LScrollerView3IDs.h"
#include "LTabGroup.h"
#include "LView.h"
#include "LWindow.h"
#include "UControlRegistry.h"

namespace {

// Makes the row for one class: the registrar's stream creator for T, stored under the given id.
// The id is passed in rather than taken from T, since the pane and view rows give theirs as a
// literal code while the others use the class's own class_ID. Nothing ties the two arguments
// together, so a row naming one class and another's id would still compile.
template <class T>
constexpr RoutaClassRow Row(ClassIDT id) {
    // Taking the address here instantiates the creator for T, so each class in the table needs its
    // full definition included above. The family function stays null, as RegisterClasses looks at
    // it only when there is no creator.
    return RoutaClassRow{id, &TRegistrar<T>::CreateFromStream, nullptr};
}
// The id of 0 is a filler: with a null creator, RegisterClasses goes on to call the family
// function and does not read the id. That function registers whatever ids its classes have.
constexpr RoutaClassRow Family(void (*registerFamily)()) { return RoutaClassRow{0, nullptr, registerFamily}; }
// With both pointers null, neither branch of RegisterClasses runs, so the id is not registered.
// The row still holds its place, which keeps the numbering and the row count as they are.
constexpr RoutaClassRow NotBuilt(ClassIDT id) { return RoutaClassRow{id, nullptr, nullptr}; }

// RegisterClasses walks these rows from first to last, and a family's classes are registered at
// the point where its row stands. The array has a fixed size, so a row added here needs
// kRoutaClassRowCount raised in the header, or the compiler refuses the extra initializer. The
// other way round is silent: with a count of 48 and 47 rows, the last element would be all null
// and be skipped like a row not built. The numbers at the right are only comments and need
// renumbering by hand.
constexpr RoutaClassRow kRoutaClasses[kRoutaClassRowCount] = {
    Row<LPane>(FOUR_CHAR_CODE("pane")),                          // 1
    Row<LWindow>(LWindow::class_ID),                             // 2
    NotBuilt(FOUR_CHAR_CODE("prnt")),                            // 3 printouts: the patchbay does not print
    Row<LPlaceHolder>(LPlaceHolder::class_ID),                   // 4
    Row<LKeyScrollAttachment>(LKeyScrollAttachment::class_ID),   // 5
    Row<LColorEraseAttachment>(LColorEraseAttachment::class_ID), // 6
    NotBuilt(FOUR_CHAR_CODE("undo")),                            // 7 the undoer: nothing is undone
    Row<LView>(FOUR_CHAR_CODE("view")),                          // 8
    Row<LRadioGroup>(LRadioGroup::class_ID),                     // 9
    Row<LTabGroup>(LTabGroup::class_ID),                         // 10
    Row<LCaption>(LCaption::class_ID),                           // 11
    Row<LScroller>(LScroller::class_ID),                         // 12
    Row<LPicture>(LPicture::class_ID),                           // 13
    Row<LPaintAttachment>(LPaintAttachment::class_ID),           // 14
    Row<LCicnButton>(LCicnButton::class_ID),                     // 15
    Row<LOffscreenView>(LOffscreenView::class_ID),               // 16
    Family(&UControlRegistry::RegisterClasses),                  // 17 the framework's controls
    Row<LScrollerView3IDs>(LScrollerView3IDs::class_ID),         // 18
    Row<CTableHeader>(CTableHeader::class_ID),                   // 19
    Row<CClickWatcher>(CClickWatcher::class_ID),                 // 20
    Row<CMultiPanelViewEx>(CMultiPanelViewEx::class_ID),         // 21
    Row<CTransParentPict>(CTransParentPict::class_ID),           // 22
    Row<CPaintAttachment>(CPaintAttachment::class_ID),           // 23
    Row<CTransparentCtrl>(CTransparentCtrl::class_ID),           // 24
    Row<CCicnPushButton>(CCicnPushButton::class_ID),             // 25
    Family(&RegisterResourceInfoClass),                          // 26 the bandwidth information dialog
    Family(&RegisterConnectionListWindowClass),                  // 27 the connected-plug list window
    Row<CRoutaAboutBox>(CRoutaAboutBox::class_ID),               // 28
    Row<CRoutaConfirmBox>(CRoutaConfirmBox::class_ID),           // 29
    Row<CCustomList>(CCustomList::class_ID),                     // 30
    Row<CAudioAttrDlog>(CAudioAttrDlog::class_ID),               // 31
    Row<CMIDIAttrDlog>(CMIDIAttrDlog::class_ID),                 // 32
    Row<CGUIMIDIView>(CGUIMIDIView::class_ID),                   // 33
    Row<CInputPlugDlog>(CInputPlugDlog::class_ID),               // 34
    Row<COutputPlugDlog>(COutputPlugDlog::class_ID),             // 35
    Row<CListAudioView>(CListAudioView::class_ID),               // 36
    Row<CListMIDIView>(CListMIDIView::class_ID),                 // 37
    Row<CGUIAudioView>(CGUIAudioView::class_ID),                 // 38
    Row<CGUIWCView>(CGUIWCView::class_ID),                       // 39
    Row<CPlugSelectorWind>(CPlugSelectorWind::class_ID),         // 40
    Row<CSelectorTable>(CSelectorTable::class_ID),               // 41
    Row<CProgressBarWind>(CProgressBarWind::class_ID),           // 42
    Row<CSingleByteTextEdit>(CSingleByteTextEdit::class_ID),     // 43
    Row<CColorView>(CColorView::class_ID),                       // 44
    Row<C3DEnclAttachment>(C3DEnclAttachment::class_ID),         // 45
    Row<CRoutaMessageBox>(CRoutaMessageBox::class_ID),           // 46
    Row<CNodeAdditionDlog>(CNodeAdditionDlog::class_ID),         // 47
};

}  // namespace

// Returns the array by reference with its length in the type, so the range-based loop in
// RegisterClasses can walk it without a separate count. The table itself is private to this file
// and lasts as long as the program, so the reference stays valid.
const RoutaClassRow (&RoutaClassTable())[kRoutaClassRowCount] { return kRoutaClasses; }

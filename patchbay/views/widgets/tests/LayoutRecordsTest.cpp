// Each widget made from a layout record under its class id reads exactly its own data.
#include "CCicnPushButton.h"
#include "CColorView.h"
#include "CDrawingAttachments.h"
#include "CMultiPanelViewEx.h"
#include "CToolTip.h"
#include "CTransParentPict.h"
#include "PPTestSupport.h"
#include "PPobLayout.h"
#include "UPPobFormat.h"
#include "UReanimator.h"
#include "URegistrar.h"

namespace {

using LayoutRecordsTest = pptest::WindowTest;

// One layout is written here record by record and then turned into live panes, which the test
// finds again by pane id and questions. Each class first registers a creator under its class id;
// the builder writes each record in the order its reader takes the fields; the reanimator then
// makes the objects in the window. The values checked are mostly ones that would come out wrong if
// an earlier field were read with the wrong size or order.
constexpr ResIDT kLayout = 7200;

// The creator is looked up by class_ID, so this must run for every class BuildWidgets names before
// ReadObjects is called.
template <class T>
void Register() {
    URegistrar::RegisterClass(T::class_ID, &TRegistrar<T>::CreateFromStream);
}

void WriteColour(LStream& s, UInt16 red, UInt16 green, UInt16 blue) { s << red << green << blue; }

// Nesting follows the order of calls: what is written between BeginSubs and EndSubs goes into the
// colour view, while the panel view after EndSubs lands beside it.
void BuildWidgets(PPobLayout& l) {
    SViewInfo image;
    image.imageSize = {100, 60};
    {
        LStream& s = l.Object(CColorView::class_ID);
        WritePaneInfo(s, PaneInfoAt(1, 0, 0, 100, 60));
        WriteViewInfo(s, image);
        WriteColour(s, 0x1111, 0x2222, 0x3333);
        WriteColour(s, 0x4444, 0x5555, 0x6666);
    }
    {
        LStream& s = l.Object(CPaintAttachment::class_ID);  // attaches to the colour view
        // Pen height 1 comes before pen width 2. The two differ so that a swapped read fails the
        // check for a width of 2.
        s << MessageT{0} << true << SInt16{1} << SInt16{2} << SInt16{patCopy} << SInt16{1};
        WriteColour(s, 0x7777, 0x8888, 0x9999);
        WriteColour(s, 0xFFFF, 0xFFFF, 0xFFFF);
    }
    l.Object(C3DEnclAttachment::class_ID) << MessageT{0} << true;
    l.BeginSubs();
    {
        LStream& s = l.Object(CTransParentPict::class_ID);
        WritePaneInfo(s, PaneInfoAt(2, 4, 4, 24, 16));
        WriteViewInfo(s, {});
        s << ResIDT{700};
        WriteColour(s, 0xFFFF, 0, 0x0101);
    }
    {
        LStream& s = l.Object(CCicnPushButton::class_ID);
        WritePaneInfo(s, PaneInfoAt(3, 40, 4, 16, 16));
        // Message 55 is the value message. The record has no press message, and the test expects
        // that one to stay 0.
        s << MessageT{55} << SInt32{0} << SInt32{0} << SInt32{1};
        s.WritePString("");
        s << ResIDT{801} << ResIDT{802};
    }
    // No response mode is given here; the test expects such a control to respond at once.
    l.Control(CTransparentCtrl::class_ID, PaneInfoAt(4, 60, 4, 16, 16), 66, 0, 0, 1, "");
    {
        LStream& s = l.Object(CClickWatcher::class_ID);
        WritePaneInfo(s, PaneInfoAt(5, 0, 30, 100, 30));
        WriteViewInfo(s, {});
    }
    l.EndSubs();
    {
        LStream& s = l.Object(CMultiPanelViewEx::class_ID);
        WritePaneInfo(s, PaneInfoAt(6, 120, 0, 100, 60));
        WriteViewInfo(s, {});
        s << MessageT{0} << SInt16{0} << SInt16{0};
    }
}

TEST_F(LayoutRecordsTest, WidgetsReadTheirLayoutRecords) {
    Register<CColorView>();
    Register<CPaintAttachment>();
    Register<C3DEnclAttachment>();
    Register<CTransParentPict>();
    Register<CCicnPushButton>();
    Register<CTransparentCtrl>();
    Register<CClickWatcher>();
    Register<CMultiPanelViewEx>();
    UReanimator::RegisterLayout(kLayout, &BuildWidgets);
    UReanimator::ReadObjects(kLayout, window, window);
    // The layout registry is reached through static calls and outlasts this test, so the builder
    // is taken out once the objects exist.
    UReanimator::RegisterLayout(kLayout, nullptr);

    auto* view = dynamic_cast<CColorView*>(window->FindPaneByID(1));
    ASSERT_NE(view, nullptr);
    RGBColor fore;
    RGBColor back;
    view->GetForeAndBackColors(&fore, &back);
    EXPECT_EQ(fore.blue, 0x3333);
    EXPECT_EQ(back.red, 0x4444);
    // The paint attachment is at index 0 and the border at index 1, the order in which they were
    // written.
    ASSERT_EQ(view->GetAttachments().size(), 2u);
    auto* paint = dynamic_cast<CPaintAttachment*>(view->GetAttachments()[0]);
    ASSERT_NE(paint, nullptr);
    EXPECT_EQ(paint->GetMessage(), msg_DrawOrPrint);
    EXPECT_EQ(paint->GetPenState().pnSize.h, 2);
    EXPECT_EQ(dynamic_cast<C3DEnclAttachment*>(view->GetAttachments()[1])->GetMessage(), msg_DrawOrPrint);

    auto* picture = dynamic_cast<CTransParentPict*>(window->FindPaneByID(2));
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->GetSuperView(), view);
    EXPECT_EQ(picture->GetPictureID(), 700);
    EXPECT_EQ(picture->GetTransparentColor().blue, 0x0101);
    auto* button = dynamic_cast<CCicnPushButton*>(window->FindPaneByID(3));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->GetPushedID(), 802);
    EXPECT_EQ(button->GetPressMessage(), 0u);
    auto* control = dynamic_cast<CTransparentCtrl*>(window->FindPaneByID(4));
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->GetValueMessage(), 66);
    EXPECT_EQ(control->GetResponseMode(), CTransparentCtrl::kRespondAtOnce);
    EXPECT_NE(dynamic_cast<CClickWatcher*>(window->FindPaneByID(5)), nullptr);
    EXPECT_NE(dynamic_cast<CMultiPanelViewEx*>(window->FindPaneByID(6)), nullptr);
}

}  // namespace

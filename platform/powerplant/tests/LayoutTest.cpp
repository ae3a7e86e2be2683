// Views made from layouts: the pane tree gets the ids and classes the layout names, listeners are wired from a
// listener list, and a dialog handler reports the button that ended the dialog.
#include <functional>
#include <map>
#include <string>

#include <QCloseEvent>
#include <QCoreApplication>
#include <Qt>
#include <vector>

#include "LCaption.h"
#include "LDialogBox.h"
#include "LEditText.h"
#include "LMultiPanelView.h"
#include "LScrollBar.h"
#include "LStdButton.h"
#include "PPTestSupport.h"
#include "PPobLayout.h"
#include "StDialogHandler.h"
#include "detail/WindowWidget.h"
#include "UControlRegistry.h"
#include "UReanimator.h"
#include "URegistrar.h"

namespace {

using pptest::PPTest;

// Registers builder functions under layout ids and checks the windows that the reanimator makes
// from their records. A builder writes a class's fields to a stream, and the creator registered
// for that class id reads them back, so both the layout and the class registrations must be in
// place before CreateWindow. These registrations are static state shared by the tests; SetUp makes
// them anew, and a test that changes a creator puts it back. The dialog tests queue their input
// first and then let DoDialog report it.
constexpr ResIDT kDialog = 2000;
constexpr ResIDT kPanelA = 2001;
constexpr ResIDT kPanelB = 2002;
// The same number as kDialog does no harm, because listener lists and layouts are registered and
// looked up separately.
constexpr ResIDT kLinks = 2000;
constexpr MessageT kCheckMessage = static_cast<MessageT>(FOUR_CHAR_CODE("chk1"));

void buildDialogLayout(PPobLayout& l) {
    LStream& s = l.Object(LDialogBox::class_ID);
    s.WritePString("Settings");
    // The fields are read back in sequence, so their order and integer widths must stay as they
    // are. The bounds are top, left, bottom, right: a window 300 wide and 160 tall, with room for
    // the buttons, which end at x 270 and y 144. The last two values name the default and the
    // cancel button by pane id.
    s << SInt16{100} << SInt16{100} << SInt16{260} << SInt16{400} << UInt32{windAttr_Modal | windAttr_Targetable}
      << SInt16{64} << SInt16{64} << SInt16{32767} << SInt16{32767} << SInt32{msg_OK} << SInt32{msg_Cancel};
    l.BeginSubs();
    l.Caption(PaneInfoAt(10, 10, 10, 200, 16), "Name:");
    l.EditText(PaneInfoAt(11, 10, 30, 200, 22), static_cast<MessageT>(FOUR_CHAR_CODE("name")), "Studio A", 31);
    // The panes between the next BeginSubs and EndSubs go into this view, and their positions
    // count from its corner, not the window's.
    l.View(PaneInfoAt(20, 10, 60, 280, 40));
    l.BeginSubs();
    l.CheckBox(PaneInfoAt(21, 0, 0, 120, 18), kCheckMessage, 0, "Sync");
    l.EndSubs();
    // The message doubles as the pane id, which is what lets the dialog's record and the tests
    // find the button by msg_Cancel.
    l.StdButton(PaneInfoAt(msg_Cancel, 120, 120, 70, 24), msg_Cancel, "Cancel");
    l.StdButton(PaneInfoAt(msg_OK, 200, 120, 70, 24), msg_OK, "OK");
    l.EndSubs();
}

void buildPanelA(PPobLayout& l) {
    l.View(PaneInfoAt(1, 0, 0, 100, 50));
    l.BeginSubs();
    l.Caption(PaneInfoAt(101, 0, 0, 100, 16), "first");
    l.EndSubs();
}

void buildPanelB(PPobLayout& l) { l.View(PaneInfoAt(2, 0, 0, 100, 50)); }

// Keeps messages and their parameters in two vectors that grow together, so the same index in both
// belongs to one message.
class Ear : public LListener {
public:
    void ListenToMessage(MessageT message, void* param) override {
        // Controls announce their own destruction to their listeners; leaving that out keeps the
        // lists to what a control's use sends.
        if (message != msg_BroadcasterDied) {
            heard.push_back(message);
            params.push_back(param);
        }
    }
    std::vector<MessageT> heard;
    std::vector<void*> params;
};

class LayoutTest : public PPTest {
protected:
    void SetUp() override {
        PPTest::SetUp();
        UControlRegistry::RegisterClasses();
        UReanimator::RegisterLayout(kDialog, &buildDialogLayout);
        UReanimator::RegisterLayout(kPanelA, &buildPanelA);
        UReanimator::RegisterLayout(kPanelB, &buildPanelB);
        // 11 is the edit field and 21 the check box; 999 is no pane of the dialog, so linking has
        // to get past an id it cannot find.
        UReanimator::RegisterListenerList(kLinks, {11, 21, 999});
    }
};

TEST_F(LayoutTest, LayoutMakesThePaneTreeWithItsIdsAndClasses) {
    LWindow* window = LWindow::CreateWindow(kDialog, nullptr);
    ASSERT_NE(dynamic_cast<LDialogBox*>(window), nullptr);
    Str255 title;
    window->GetDescriptor(title);
    // A Str255 holds its length in byte 0 and its text from byte 1.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(title + 1), title[0]), "Settings");
    struct Expect {
        PaneIDT id;
        bool (*isClass)(LPane*);
        PaneIDT superID;
    };
    // Pane 20 is compared by typeid because a dynamic_cast would also accept a subclass of LView.
    // The last column is the id of the directly enclosing view: 0 for the window, 20 for the check
    // box inside the inner view.
    const Expect expected[] = {
        {10, [](LPane* p) { return dynamic_cast<LCaption*>(p) != nullptr; }, 0},
        {11, [](LPane* p) { return dynamic_cast<LEditText*>(p) != nullptr; }, 0},
        {20, [](LPane* p) { return typeid(*p) == typeid(LView); }, 0},
        {21, [](LPane* p) { return dynamic_cast<LCheckBox*>(p) != nullptr; }, 20},
        {msg_OK, [](LPane* p) { return dynamic_cast<LStdButton*>(p) != nullptr; }, 0},
    };
    for (const Expect& e : expected) {
        LPane* pane = window->FindPaneByID(e.id);
        ASSERT_NE(pane, nullptr) << e.id;
        EXPECT_TRUE(e.isClass(pane)) << e.id;
        EXPECT_EQ(pane->GetSuperView()->GetPaneID(), e.superID) << e.id;
    }
    // Frames are placed in the super view's image: the check box sits at the inner view's top-left.
    Rect port;
    window->FindPaneByID(21)->CalcPortFrameRect(port);
    EXPECT_EQ(port.left, 10);
    EXPECT_EQ(port.top, 60);
    // The edit field is a commander under the window; the default button is OK.
    EXPECT_EQ(dynamic_cast<LEditText*>(window->FindPaneByID(11))->GetSuperCommander(), window);
    EXPECT_TRUE(dynamic_cast<LStdButton*>(window->FindPaneByID(msg_OK))->IsDefaultButton());
    delete window;
}

TEST_F(LayoutTest, ReRegisteringAClassIdReplacesItsCreator) {
    // Static because a local class cannot use the automatic variables of the function around it.
    static int made = 0;
    class MyCaption : public LCaption {
    public:
        explicit MyCaption(LStream* s) : LCaption(s) { ++made; }
    };
    // Using the caption's own id, not a new one, makes the unchanged layout build a MyCaption; the
    // dialog has one caption, hence one construction.
    TRegistrar<MyCaption>::Register(LCaption::class_ID);
    LWindow* window = LWindow::CreateWindow(kDialog, nullptr);
    EXPECT_EQ(made, 1);
    EXPECT_NE(dynamic_cast<MyCaption*>(window->FindPaneByID(10)), nullptr);
    delete window;
    // Registering the standard classes again replaces MyCaption by the same rule this test checks.
    UControlRegistry::RegisterClasses();
}

TEST_F(LayoutTest, UnknownLayoutsAndClassesThrowJapaneseIdsFallBack) {
    EXPECT_THROW(LWindow::CreateWindow(999, nullptr), LException);
    // No layout has id 12000, so the lookup falls back to the one 10000 lower, kDialog.
    LWindow* window = LWindow::CreateWindow(static_cast<ResIDT>(kDialog + 10000), nullptr);
    EXPECT_NE(window, nullptr);
    delete window;
    URegistrar::UnregisterClass(LCaption::class_ID);
    try {
        // The layout itself is still registered; the failure comes from a record within it, the
        // caption, whose class id no longer has a creator.
        LWindow::CreateWindow(kDialog, nullptr);
        ADD_FAILURE() << "an unknown class must throw";
    } catch (const LException& e) {
        EXPECT_EQ(e.GetErrorCode(), -50);
    }
    UControlRegistry::RegisterClasses();
}

// A reader outside the program gets the records a layout is made from.
TEST_F(LayoutTest, TheBuilderOfALayoutIsFoundByItsIdAsTheLayoutIs) {
    EXPECT_EQ(UReanimator::TarnLayoutBuilder(kDialog), &buildDialogLayout);
    EXPECT_EQ(UReanimator::TarnLayoutBuilder(static_cast<ResIDT>(kDialog + 10000)), &buildDialogLayout);
    // Asking for an unknown builder gives null, where creating a window from the same id throws.
    EXPECT_EQ(UReanimator::TarnLayoutBuilder(999), nullptr);
}

TEST_F(LayoutTest, LinkListenerToControlsWiresTheListedControls) {
    LWindow* window = LWindow::CreateWindow(kDialog, nullptr);
    Ear ear;
    UReanimator::LinkListenerToControls(&ear, window, kLinks);
    auto* box = dynamic_cast<LCheckBox*>(window->FindPaneByID(21));
    auto* ok = dynamic_cast<LStdButton*>(window->FindPaneByID(msg_OK));
    EXPECT_TRUE(box->HasListener(&ear));
    EXPECT_FALSE(ok->HasListener(&ear));
    box->SetValue(1);
    // An assertion that stops the test, because the next line reads the first parameter and needs
    // at least one.
    ASSERT_EQ(ear.heard, std::vector<MessageT>{kCheckMessage});
    EXPECT_EQ(*static_cast<SInt32*>(ear.params[0]), 1);
    box->SetValue(1);  // no change, no message
    EXPECT_EQ(ear.heard.size(), 1u);
    // The window goes while ear is still in scope, so its controls never outlive the listener they
    // hold.
    delete window;
}

TEST_F(LayoutTest, DialogHandlerReturnsTheMessageOfTheClickedButton) {
    struct Case {
        const char* name;
        std::function<void(LWindow*)> act;
        MessageT expected;
    };
    // Gives back an action instead of clicking, since the dialog does not exist until the loop
    // makes its handler. The id is captured by value because this call has returned by then. The
    // click lands 5 pixels in from the pane's corner: for the check box at (10, 60) that is (15,
    // 65).
    auto clickPane = [](PaneIDT id) {
        return [id](LWindow* dialog) {
            Rect frame;
            dialog->FindPaneByID(id)->CalcPortFrameRect(frame);
            pptest::PostClick(dialog, static_cast<SInt16>(frame.left + 5), static_cast<SInt16>(frame.top + 5));
        };
    };
    // The check box row shows that DoDialog reports any control's message, not just those of the
    // two buttons, and the last row that it returns even without input. Qt takes ownership of a
    // posted event, so the close event must come from new.
    const Case cases[] = {
        {"OK button", clickPane(msg_OK), msg_OK},
        {"Cancel button", clickPane(msg_Cancel), msg_Cancel},
        {"check box", clickPane(21), kCheckMessage},
        {"Return key", [](LWindow* d) { pptest::PostKey(d, Qt::Key_Return); }, msg_OK},
        {"Escape key", [](LWindow* d) { pptest::PostKey(d, Qt::Key_Escape); }, msg_Cancel},
        {"close box", [](LWindow* d) { QCoreApplication::postEvent(d->GetWidget(), new QCloseEvent); }, msg_Cancel},
        {"nothing", [](LWindow*) {}, msg_Nothing},
    };
    for (const Case& c : cases) {
        // A new handler for each case gives each its own dialog, so a checked box or a leftover
        // message cannot reach the next case.
        StDialogHandler handler(kDialog, nullptr);
        LCommander::SwitchTarget(handler.GetDialog());
        c.act(handler.GetDialog());
        EXPECT_EQ(handler.DoDialog(), c.expected) << c.name;
        EXPECT_EQ(handler.DoDialog(), msg_Nothing) << c.name << ": a message is reported once";
    }
}

// The target goes back after a modal dialog to where it was before it; where the dialog's work took that commander
// away (a view its OK rebuilt), to the nearest of its super commanders that stays, never to a commander that is gone.
TEST_F(LayoutTest, DialogHandlerGivesTheTargetBackToTheNearestCommanderThatStays) {
    struct Case {
        const char* name;
        int goneWhileTheDialogRuns;  // 0: none; 1: the old target; 2: it and its super commander
        const char* expected;
    };
    const Case cases[] = {
        {"the old target stays", 0, "view"},
        {"the old target goes", 1, "window"},
        {"the old target and its window go", 2, "top"},
    };
    for (const Case& c : cases) {
        auto* top = new LCommander(nullptr);
        auto* window = new LCommander(top);
        auto* view = new LCommander(window);
        // The names are noted while all three commanders exist; later the map only compares
        // addresses, so entries for deleted ones are never followed.
        const std::map<const LCommander*, std::string> names{{top, "top"}, {window, "window"}, {view, "view"}};
        LCommander::SwitchTarget(view);
        {
            // Made while view is the target, so that is the commander to go back to. The inner
            // block ends the handler's life, and with it the dialog, before the target is
            // examined.
            StDialogHandler handler(kDialog, top);
            LCommander::SwitchTarget(handler.GetDialog());
            if (c.goneWhileTheDialogRuns == 1) delete view;
            // Deleting window takes its subordinate view along, which leaves top as the nearest
            // survivor.
            if (c.goneWhileTheDialogRuns == 2) delete window;
        }
        const auto named = names.find(LCommander::GetTarget());
        EXPECT_EQ(named == names.end() ? std::string("another commander") : named->second, c.expected) << c.name;
        // Takes down what is left of the chain below it: window and view, window alone, or
        // nothing.
        delete top;
    }
}

}  // namespace

// Windows as a person meets them: floating windows stay above documents and never swallow a document's click,
// the newest or the clicked one comes to their front, Escape closes the front one; each window draws its own frame
// and title bar, is moved by its title bar and sized by its grow box.
#include "LWindow.h"
#include "PPTestSupport.h"
#include "QDWindows.h"
#include "TarnQuickDraw.h"
#include "UMouseTracking.h"
#include "detail/WindowWidget.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>

#include <string>
#include <vector>

namespace {

using pptest::PPTest;

// A pane that counts the clicks it gets.
class CountingPane : public LPane {
public:
    explicit CountingPane(const SPaneInfo& info) : LPane(info) {}
    void ClickSelf(const SMouseDownEvent&) override { ++clicks; }
    int clicks = 0;
};

LWindow* MakeWindowOf(UInt32 attributes, Rect bounds) {
    SWindowInfo info;
    info.title = "Window";
    info.bounds = bounds;
    info.attributes = attributes;
    auto* window = new LWindow(info, nullptr);
    window->Show();
    window->Select();
    return window;
}

class WindowLayersTest : public PPTest {};

TEST_F(WindowLayersTest, AFloatingWindowStaysAboveTheDocumentAfterAClickInIt) {
    LWindow* document = MakeWindowOf(windAttr_Regular | windAttr_Targetable, {100, 100, 400, 500});
    SPaneInfo info = PaneInfoAt(1, 10, 10, 100, 100);
    info.superView = document;
    auto* pane = new CountingPane(info);
    LWindow* selector = MakeWindowOf(windAttr_Floating, {120, 120, 220, 220});
    ASSERT_EQ(FrontWindow(), selector->GetMacWindow());
    EXPECT_TRUE(document->IsSelectedInLayer());
    // The click is the document's at once, and the selector stays in front of it.
    pptest::ClickAt(document, 50, 50);
    EXPECT_EQ(pane->clicks, 1);
    EXPECT_EQ(FrontWindow(), selector->GetMacWindow());
    // A second document in front takes the first one's selection; a click then only selects.
    LWindow* other = MakeWindowOf(windAttr_Regular | windAttr_Targetable, {300, 300, 400, 400});
    EXPECT_EQ(FrontWindow(), selector->GetMacWindow());
    EXPECT_FALSE(document->IsSelectedInLayer());
    pptest::ClickAt(document, 50, 50);
    EXPECT_EQ(pane->clicks, 1);
    EXPECT_TRUE(document->IsSelectedInLayer());
    EXPECT_EQ(FrontWindow(), selector->GetMacWindow());
    delete other;
    delete selector;
    delete document;
}

TEST_F(WindowLayersTest, AWindowIsFramedByItsOwnTitleBarAndModalOnesBlockTheProgram) {
    LWindow* dialog = MakeWindowOf(windAttr_Modal | windAttr_Targetable, {200, 200, 300, 400});
    detail::WindowWidget* widget = dialog->GetWidget();
    EXPECT_TRUE(widget->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(widget->windowModality(), Qt::ApplicationModal);
    EXPECT_EQ(widget->ContentOffset(), QPoint(1, 1 + LWindow::kTitleBarHeight));
    EXPECT_EQ(widget->geometry(), QRect(199, 200 - 1 - LWindow::kTitleBarHeight, 202, 100 + 2 + LWindow::kTitleBarHeight));
    EXPECT_EQ(TarnQDFindWindowPart(dialog->GetMacWindow(), Point{190, 300}), inDrag);
    EXPECT_EQ(TarnQDFindWindowPart(dialog->GetMacWindow(), Point{250, 300}), inContent);
    delete dialog;
}

TEST_F(WindowLayersTest, TheTitleBarMovesTheWindowAndTheGrowBoxSizesIt) {
    LWindow* window =
        MakeWindowOf(windAttr_Regular | windAttr_Targetable | windAttr_Resizable, {200, 200, 400, 500});
    // A press in the title bar, the mouse moved by (30, 40), the release.
    const Point press{190, 300};
    TarnPPQueueMouse(Point{210, 320}, true);
    TarnPPQueueMouse(Point{230, 330}, true);
    TarnPPQueueMouse(Point{230, 330}, false);
    EventRecord down{};
    down.what = mouseDown;
    down.where = press;
    window->HandleClick(down, TarnQDFindWindowPart(window->GetMacWindow(), press));
    Rect bounds;
    window->GetGlobalBounds(bounds);
    EXPECT_EQ(bounds.left, 230);
    EXPECT_EQ(bounds.top, 240);
    // The grow box: its bottom-right corner follows the mouse.
    const Point corner{static_cast<SInt16>(bounds.bottom - 5), static_cast<SInt16>(bounds.right - 5)};
    ASSERT_EQ(TarnQDFindWindowPart(window->GetMacWindow(), corner), inGrow);
    TarnPPQueueMouse(Point{static_cast<SInt16>(corner.v + 50), static_cast<SInt16>(corner.h + 20)}, true);
    TarnPPQueueMouse(Point{static_cast<SInt16>(corner.v + 50), static_cast<SInt16>(corner.h + 20)}, false);
    down.where = corner;
    window->HandleClick(down, inGrow);
    Rect grown;
    window->GetGlobalBounds(grown);
    EXPECT_EQ(grown.right - grown.left, bounds.right - bounds.left + 20);
    EXPECT_EQ(grown.bottom - grown.top, bounds.bottom - bounds.top + 50);
    delete window;
}

// A window that tells when it is deleted, and that only hides when it is closed if told so, as a palette the
// program keeps does.
class ClosingWindow : public LWindow {
public:
    ClosingWindow(const SWindowInfo& info, bool hides, bool& deleted)
        : LWindow(info, nullptr), mHides(hides), mDeleted(deleted) {}
    ~ClosingWindow() override { mDeleted = true; }
    bool ObeyCommand(CommandT command, void* param) override {
        if (command != cmd_Close || !mHides) return LWindow::ObeyCommand(command, param);
        Hide();
        return true;
    }

private:
    bool mHides;
    bool& mDeleted;
};

TEST_F(WindowLayersTest, TheCloseBoxClosesAWindowAsItsCloseCommandDoes) {
    for (const bool hides : {false, true}) {
        SCOPED_TRACE(hides ? "a window that hides" : "a plain window");
        SWindowInfo info;
        info.title = "Window";
        info.bounds = {200, 200, 300, 400};
        info.attributes = windAttr_Regular | windAttr_CloseBox | windAttr_Targetable;
        bool deleted = false;
        auto* window = new ClosingWindow(info, hides, deleted);
        window->Show();
        window->Select();
        // The close box lies at the title bar's left end.
        const Point closeBox{static_cast<SInt16>(200 - LWindow::kTitleBarHeight / 2), 213};
        ASSERT_EQ(TarnQDFindWindowPart(window->GetMacWindow(), closeBox), inGoAway);
        EventRecord down{};
        down.what = mouseDown;
        down.where = closeBox;
        window->HandleClick(down, inGoAway);
        EXPECT_EQ(deleted, !hides);
        if (hides) {
            EXPECT_FALSE(window->IsVisible());
            delete window;
        }
    }
}

// The window that has the keyboard goes (closed, or hidden): once the program is back in its event loop the window
// then in front is selected and takes the keyboard, as the Mac activates it; where no window manager runs nobody
// else would give it the keyboard. A floating window going changes nothing, and a window shown meanwhile decides
// instead.
TEST_F(WindowLayersTest, WhenTheWindowWithTheKeyboardGoesTheWindowInFrontTakesIt) {
    struct Case {
        const char* what;
        UInt32 going;
        bool hides;
        bool otherShownMeanwhile;
        bool documentTakesIt;
    };
    for (const Case& c : {Case{"a dialog closed", windAttr_Modal | windAttr_Targetable, false, false, true},
                          Case{"a dialog hidden", windAttr_Modal | windAttr_Targetable, true, false, true},
                          Case{"a document closed", windAttr_Regular | windAttr_Targetable, false, false, true},
                          Case{"a floating window closed", windAttr_Floating, false, false, false},
                          Case{"a dialog closed, another shown", windAttr_Modal | windAttr_Targetable, false, true,
                               false}}) {
        SCOPED_TRACE(c.what);
        LWindow* document = MakeWindowOf(windAttr_Regular | windAttr_Targetable, {100, 100, 400, 500});
        LWindow* going = MakeWindowOf(c.going, {150, 150, 250, 350});
        const bool floating = (c.going & windAttr_Floating) != 0;
        QCoreApplication::processEvents();
        ASSERT_EQ(document->IsActive(), floating);
        if (!floating) {
            ASSERT_NE(QApplication::activeWindow(), document->GetWidget());
        }
        c.hides ? going->Hide() : delete going;
        LWindow* other = nullptr;
        if (c.otherShownMeanwhile) {
            SWindowInfo info;
            info.bounds = {300, 300, 350, 400};
            other = new LWindow(info, nullptr);
            other->Show();
        }
        QCoreApplication::processEvents();
        // Floating windows are active beside the document, which stays the target.
        EXPECT_EQ(document->IsActive(), c.documentTakesIt || floating);
        EXPECT_EQ(LCommander::GetTarget() == document, c.documentTakesIt || floating);
        if (c.documentTakesIt) {
            EXPECT_EQ(QApplication::activeWindow(), document->GetWidget());
        }
        delete other;
        if (c.hides) delete going;
        delete document;
        QCoreApplication::processEvents();
    }
}

// Two floating windows with close boxes, as the patchbay's plug selectors are: made hidden, one after the other
// (the second one in front in the window list), closed by hiding.
class FloatingWindowsTest : public WindowLayersTest {
protected:
    void SetUp() override {
        WindowLayersTest::SetUp();
        document = MakeWindowOf(windAttr_Regular | windAttr_Targetable | windAttr_CloseBox, {100, 100, 500, 700});
        older = MakePalette({150, 150, 400, 260}, olderDeleted);
        newer = MakePalette({200, 200, 450, 310}, newerDeleted);
    }
    void TearDown() override {
        delete newer;
        delete older;
        delete document;
        WindowLayersTest::TearDown();
    }
    static ClosingWindow* MakePalette(Rect bounds, bool& deleted) {
        SWindowInfo info;
        info.title = "";
        info.bounds = bounds;
        info.attributes = windAttr_Floating | windAttr_CloseBox;
        return new ClosingWindow(info, true, deleted);
    }
    LWindow* LastRaised(const pptest::RaisedWindows& raised) const { return raised.LastOf({document, older, newer}); }

    LWindow* document = nullptr;
    ClosingWindow* older = nullptr;
    ClosingWindow* newer = nullptr;
    bool olderDeleted = false;
    bool newerDeleted = false;
};

TEST_F(FloatingWindowsTest, TheFloatingWindowShownLastComesInFrontActiveAndWithItsCloseBox) {
    pptest::RaisedWindows raised;
    newer->Show();
    older->Show();
    EXPECT_EQ(FrontWindow(), older->GetMacWindow());
    EXPECT_EQ(LastRaised(raised), older);
    for (LWindow* palette : {static_cast<LWindow*>(older), static_cast<LWindow*>(newer)}) {
        EXPECT_TRUE(palette->IsActive());
        const QRect box = pptest::DrawnCloseBox(palette);
        EXPECT_GE(box.width(), 9) << "no close box shows where a click closes the window";
        EXPECT_EQ(box.width(), box.height());
    }
    EXPECT_TRUE(document->IsActive()) << "floating windows leave the document active";
    EXPECT_TRUE(document->IsOnDuty());
    EXPECT_TRUE(older->GetWidget()->windowFlags() & Qt::WindowDoesNotAcceptFocus) << "the keyboard stays elsewhere";
}

TEST_F(FloatingWindowsTest, AClickInAFloatingWindowBehindAnotherBringsItForwardAndIsItsOwn) {
    older->Show();
    newer->Show();
    SPaneInfo info = PaneInfoAt(1, 0, 0, 110, 250);
    info.superView = older;
    auto* pane = new CountingPane(info);
    pptest::RaisedWindows raised;
    pptest::ClickAt(older, 10, 200);
    EXPECT_EQ(pane->clicks, 1);
    EXPECT_EQ(FrontWindow(), older->GetMacWindow());
    EXPECT_EQ(LastRaised(raised), older);
    EXPECT_TRUE(newer->IsActive());
    EXPECT_TRUE(document->IsActive());
    EXPECT_TRUE(document->IsOnDuty());
    // Selecting the document leaves both floating windows above it, the one clicked last in front.
    document->Select();
    EXPECT_EQ(FrontWindow(), older->GetMacWindow());
    EXPECT_EQ(TarnQDWindowDepth(newer->GetMacWindow()), 1);
}

// Qt's warnings while one of these lives.
class CaughtWarnings {
public:
    CaughtWarnings() : mPrevious(qInstallMessageHandler(&Catch)) { sCaught.clear(); }
    ~CaughtWarnings() { qInstallMessageHandler(mPrevious); }
    CaughtWarnings(const CaughtWarnings&) = delete;
    CaughtWarnings& operator=(const CaughtWarnings&) = delete;
    const std::vector<std::string>& Texts() const { return sCaught; }

private:
    static void Catch(QtMsgType, const QMessageLogContext&, const QString& text) {
        sCaught.push_back(text.toStdString());
    }
    static inline std::vector<std::string> sCaught;
    QtMessageHandler mPrevious;
};

// Offscreen Qt stacks no windows and warns at every raise it is asked for: the stand-in asks it for none as it
// brings windows forward, and its own record still gives the order in which they came. (Qt itself raises a tool
// window it shows, so the windows are shown first.)
TEST_F(FloatingWindowsTest, RaisingAsksNothingOfAPlatformThatStacksNoWindows) {
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("offscreen"));
    newer->Show();
    older->Show();
    const CaughtWarnings warnings;
    pptest::RaisedWindows raised;
    document->Select();
    EXPECT_EQ(LastRaised(raised), older) << "the floating windows go back above the document, the front one last";
    newer->Select();
    EXPECT_EQ(LastRaised(raised), newer);
    EXPECT_EQ(warnings.Texts(), std::vector<std::string>{});
}

// Takes Escape, as a dialog's cancel does.
class EscapeTaker : public LCommander {
public:
    explicit EscapeTaker(LCommander* super) : LCommander(super) {}
    bool HandleKeyPress(const EventRecord& keyEvent) override {
        if ((keyEvent.message & charCodeMask) != char_Escape) return LCommander::HandleKeyPress(keyEvent);
        ++taken;
        return true;
    }
    int taken = 0;
};

TEST_F(FloatingWindowsTest, EscapeThatTheTargetLeavesClosesTheFrontFloatingWindow) {
    older->Show();
    newer->Show();
    const auto escape = [this] {
        pptest::PostKey(document, Qt::Key_Escape);
        QCoreApplication::processEvents();
    };
    escape();
    EXPECT_FALSE(newer->IsVisible());
    EXPECT_TRUE(older->IsVisible());
    escape();
    EXPECT_FALSE(older->IsVisible());
    escape();
    EXPECT_TRUE(document->IsVisible()) << "Escape closes floating windows only";
    EXPECT_FALSE(olderDeleted || newerDeleted);

    older->Show();
    EscapeTaker taker(document);
    LCommander::SwitchTarget(&taker);
    escape();
    EXPECT_EQ(taker.taken, 1);
    EXPECT_TRUE(older->IsVisible());
}

}  // namespace

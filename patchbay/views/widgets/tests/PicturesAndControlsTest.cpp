// Pictures keyed on a colour or masked, the colour view, the colour-icon push button, the invisible control and
// the panel switcher, in a window drawn offscreen.
#include <QImage>
#include <QPainter>

#include "CCicnPushButton.h"
#include "CColorView.h"
#include "CMultiPanelViewEx.h"
#include "CTransParentPict.h"
#include "PPTestSupport.h"
#include "PPobLayout.h"
#include "PlatformClock.h"
#include "QDPen.h"
#include "TarnQuickDraw.h"
#include "TarnQuickDrawQt.h"
#include "UMouseTracking.h"
#include "UReanimator.h"
#include "WidgetTestSupport.h"

namespace {

using widgettest::DifferingPixels;
using widgettest::Ear;
using widgettest::Pixel;
using widgettest::Render;

// Pictures, colour views and controls are put into a window and judged in two ways: by pixels of
// the rendered port, and by the messages an Ear collects as a listener. The fixture registers the
// red picture before each test and forgets the registered images after it. Mouse tracking is fed
// from a queue filled before the click, since the click does not return until tracking ends. The
// panel test uses neither, but follows which panels exist and which are visible.
constexpr SInt16 kRedKeyedPicture = 700;
constexpr SInt16 kMaskPicture = 701;
// Never registered, so using it takes the path for a picture that cannot be found.
constexpr SInt16 kMissingPicture = 799;
// One byte for each component, as Pixel returns it: the 16-bit green 0x8080 used below shows up as
// 0x80.
constexpr unsigned kGreen = 0x008000;
constexpr unsigned kBlue = 0x0000FF;

// 24 x 16 pixels of red with an 8 x 8 blue square at (8, 4).
QImage RedKeyedImage() {
    QImage image(24, 16, QImage::Format_RGB32);
    image.fill(QColor(255, 0, 0));
    QPainter painter(&image);
    painter.fillRect(8, 4, 8, 8, QColor(0, 0, 255));
    return image;
}

class WidgetsTest : public pptest::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        TarnQDRegisterPictureImage(kRedKeyedPicture, RedKeyedImage());
    }
    void TearDown() override {
        // The registered images are shared by all tests, so a mask or picture left here could
        // reach a later test.
        TarnQDForgetResources();
        WindowTest::TearDown();
    }
    // The same pane info as elsewhere, but with the superview set, so the position counts from
    // that view and not from the window.
    SPaneInfo Inside(LView* super, PaneIDT id, SInt32 left, SInt32 top, SInt16 width, SInt16 height) const {
        SPaneInfo info = PaneInfoAt(id, left, top, width, height);
        info.superView = super;
        return info;
    }
    static SViewInfo Image(SInt32 width, SInt32 height) {
        SViewInfo view;
        view.imageSize = {width, height};
        return view;
    }
    platform::VirtualTimeScope virtualTime;
};

TEST_F(WidgetsTest, TransparentPictureShowsTheBackgroundThroughItsKeyColour) {
    auto* green = new CColorView();
    green->PutInside(window, false);
    green->ResizeFrameTo(60, 40, false);
    green->PlaceInSuperImageAt(10, 10, false);
    green->ResizeImageTo(60, 40, false);
    const RGBColor greenColour = {0, 0x8080, 0};
    // A null colour leaves that one as it is; only the back colour is set.
    green->SetForeAndBackColors(nullptr, &greenColour);
    new CTransParentPict(Inside(green, 1, 10, 10, 24, 16), Image(24, 16), kRedKeyedPicture, RGBColor{0xFFFF, 0, 0});
    new CTransParentPict(In(2, 80, 20, 20, 12), Image(20, 12), kMissingPicture, RGBColor{0xFFFF, 0, 0});
    const QImage port = Render(window);

    EXPECT_EQ(Pixel(port, 20, 20), kGreen);       // red: the view's green shows through
    // The view is at (10, 10) and the picture at (10, 10) inside it, so it starts at (20, 20) in
    // the port. Its blue square at (8, 4) is therefore found at (28, 24).
    EXPECT_EQ(Pixel(port, 20 + 8, 20 + 4), kBlue);  // the square is drawn
    EXPECT_EQ(Pixel(port, 15, 15), kGreen);       // the colour view around the picture
    // A missing picture: a black frame around a light-grey pattern.
    EXPECT_EQ(Pixel(port, 80, 20), 0x000000u);
    // The last pixel of the frame: 80 + 20 - 1 across and 20 + 12 - 1 down.
    EXPECT_EQ(Pixel(port, 99, 31), 0x000000u);
    EXPECT_EQ(DifferingPixels(port, QRect(0, 0, 110, 60), "transparent_picture", 0), 0);
}

TEST_F(WidgetsTest, MaskedPictureClearsWhereTheMaskIsSet) {
    // The mask is black on its left half.
    QImage mask(24, 16, QImage::Format_RGB32);
    mask.fill(Qt::white);
    // The unnamed painter is destroyed at the end of this statement, so the painting is finished
    // before the image is registered.
    QPainter(&mask).fillRect(0, 0, 12, 16, Qt::black);
    TarnQDRegisterPictureImage(kMaskPicture, mask);
    auto* back = new CColorView();
    back->PutInside(window, false);
    back->ResizeFrameTo(60, 40, false);
    back->ResizeImageTo(60, 40, false);
    const RGBColor greenColour = {0, 0x8080, 0};
    back->SetForeAndBackColors(nullptr, &greenColour);
    // The colour view was never moved from (0, 0), so the picture starts at (10, 10) in the port.
    // Both points probed in it, 0 and 8 across, lie under the black half of the mask, which covers
    // 0 to 11.
    auto* masked = new CMaskPict(Inside(back, 1, 10, 10, 24, 16), Image(24, 16), kRedKeyedPicture, kMaskPicture);
    auto* unmasked = new CMaskPict(In(2, 100, 10, 24, 16), Image(24, 16), kRedKeyedPicture, CMaskPict::kNoMask);
    EXPECT_EQ(masked->GetMaskPictureID(), kMaskPicture);
    const QImage port = Render(window);
    // The frame is erased white first, so the picture's red shows either way; the mask punches nothing in red.
    EXPECT_EQ(Pixel(port, 10, 10), 0xFF0000u);
    EXPECT_EQ(Pixel(port, 10 + 8, 10 + 4), kBlue);
    EXPECT_EQ(Pixel(port, 100, 10), 0xFF0000u);
    EXPECT_EQ(Pixel(port, 100 + 8, 10 + 4), kBlue);
    // Missing picture: grey and framed.
    unmasked->SetPictureID(kMissingPicture);
    const QImage missing = Render(window);
    EXPECT_EQ(Pixel(missing, 100, 10), 0x000000u);
    // The bottom right pixel of the 24 x 16 frame: 100 + 23 across and 10 + 15 down.
    EXPECT_EQ(Pixel(missing, 123, 25), 0x000000u);
}

TEST_F(WidgetsTest, ColourViewTintsItsInsideAndNotItsSiblings) {
    struct Probe : LPane {
        using LPane::LPane;
        void DrawSelf() override {
            // Reads the port's colours at the moment this pane is drawn, which shows what the
            // views around it have set.
            GetForeColor(&fore);
            GetBackColor(&back);
        }
        // The starting value 1 is neither 0 nor 0xFFFF, so a probe that was never drawn fails the
        // checks.
        RGBColor fore{1, 1, 1};
        RGBColor back{1, 1, 1};
    };
    auto* view = new CColorView();
    view->PutInside(window, false);
    view->ResizeFrameTo(40, 40, false);
    view->ResizeImageTo(40, 40, false);
    const RGBColor red = {0xFFFF, 0, 0};
    const RGBColor blue = {0, 0, 0xFFFF};
    view->SetForeAndBackColors(&red, &blue);
    const RGBColor yellow = {0xFFFF, 0xFFFF, 0};
    view->SetForeAndBackColors(nullptr, &yellow);  // only the back colour changes
    RGBColor fore;
    RGBColor back;
    // Either colour can be asked for alone, with null for the other.
    view->GetForeAndBackColors(&fore, nullptr);
    view->GetForeAndBackColors(nullptr, &back);
    EXPECT_EQ(fore.red, 0xFFFF);
    EXPECT_EQ(fore.blue, 0);
    EXPECT_EQ(back.green, 0xFFFF);
    auto* inside = new Probe(Inside(view, 1, 5, 5, 10, 10));
    auto* sibling = new Probe(In(2, 100, 5, 10, 10));
    const QImage port = Render(window);
    // Inside the 40 x 40 view but clear of the probe, which covers 5 to 14.
    EXPECT_EQ(Pixel(port, 30, 30), 0xFFFF00u);
    EXPECT_EQ(inside->back.green, 0xFFFF);
    EXPECT_EQ(inside->back.blue, 0);
    // Had the view's yellow stayed set in the port, blue would be 0 here.
    EXPECT_EQ(sibling->back.blue, 0xFFFF);  // white again
    EXPECT_EQ(sibling->fore.red, 0);
}

TEST_F(WidgetsTest, CicnPushButtonReportsPressAndReleaseButNeverItsValue) {
    constexpr MessageT kPress = 501;
    constexpr MessageT kRelease = 502;
    auto* button = new CCicnPushButton(In(1, 10, 10, 32, 32), 0, 0);
    // Set only to show that it is not broadcast: 77 must not turn up in the list of messages
    // heard.
    button->SetValueMessage(77);
    button->SetPressMessage(kPress);
    button->SetReleaseMessage(kRelease);
    Ear ear;
    button->AddListener(&ear);

    // Moving out before any press reports no release.
    button->HotSpotAction(kControlButtonPart, false, true);
    EXPECT_TRUE(ear.heard.empty());

    // Press, move out, move back in, release.
    Point inside{20, 20};
    // v 20, h 200: level with the button, which covers 10 to 41, but far to its right.
    Point outside{20, 200};
    // The mouse queue and the event both take global points, so the port points are converted
    // first.
    window->PortToGlobalPoint(inside);
    window->PortToGlobalPoint(outside);
    // The queue holds the whole drag: out with the button down, back in, then let go inside. The
    // last entry, with the button up, ends the tracking. With the first press this gives press,
    // release on leaving, press on coming back and release on letting go.
    TarnPPQueueMouse(outside, true);
    TarnPPQueueMouse(inside, true);
    TarnPPQueueMouse(inside, false);
    EventRecord event{};
    event.what = mouseDown;
    event.where = inside;
    event.when = TickCount();
    TarnPPMouseMoved(inside, true);
    window->HandleClick(event, 3);
    EXPECT_EQ(ear.Messages(), (std::vector<MessageT>{kPress, kRelease, kPress, kRelease}));
    for (const auto& [message, param] : ear.heard) {
        ASSERT_NE(param, nullptr) << message;
        // The parameter points to the button's value, so a listener has to read it as an SInt32.
        EXPECT_EQ(*static_cast<SInt32*>(param), button->GetValue()) << message;
    }
}

struct ResponseCase {
    const char* name;
    UInt8 mode;
    SInt16 clickCount;  // what the platform counted for this press
    bool broadcasts;
};

class TransparentCtrlTest : public WidgetsTest, public ::testing::WithParamInterface<ResponseCase> {};

TEST_P(TransparentCtrlTest, RespondsAsItsModeSays) {
    const ResponseCase& c = GetParam();
    constexpr MessageT kClicked = 601;
    auto* control = new CTransparentCtrl(In(1, 10, 10, 40, 40), kClicked, c.mode);
    Ear ear;
    control->AddListener(&ear);
    // The click's own tracking ends with the queued release; the count is the one the window's events gave.
    Point global{20, 20};
    window->PortToGlobalPoint(global);
    TarnPPQueueMouse(global, false);
    // Click is called directly, past the window's own handling that would count the clicks, so the
    // count is set by hand.
    LPane::sClickCount = c.clickCount;
    SMouseDownEvent event{};
    event.macEvent.what = mouseDown;
    event.macEvent.where = global;
    // The event carries the same point twice, global for tracking and local to the port here; it
    // lies inside the control, which covers 10 to 49.
    event.whereLocal = Point{20, 20};
    control->Click(event);
    ASSERT_EQ(ear.heard.size(), c.broadcasts ? 1u : 0u);
    if (c.broadcasts) {
        EXPECT_EQ(ear.heard[0].first, kClicked);
        // Here the parameter is the control itself, not a pointer to its value as with the push
        // button.
        EXPECT_EQ(ear.heard[0].second, control);
    }
    // The count is static and shared by all panes, so it is put back for the next case.
    LPane::sClickCount = 0;
}

// Mode 0 broadcasts on the press. Mode 1 looks at the click count, so 1 stays silent and 2
// broadcasts. Mode 2 follows the mouse and broadcasts when it is let go inside.
INSTANTIATE_TEST_SUITE_P(Modes, TransparentCtrlTest,
                         ::testing::Values(ResponseCase{"AtOnceOnASingleClick", 0, 1, true},
                                           ResponseCase{"DoubleClickModeIgnoresASingleClick", 1, 1, false},
                                           ResponseCase{"DoubleClickModeTakesADoubleClick", 1, 2, true},
                                           ResponseCase{"TrackedReleaseInside", 2, 1, true}),
                         [](const auto& test) { return std::string(test.param.name); });

// Each panel's pane id equals its index, so a panel made again can be recognised as coming from
// the right layout.
void BuildPanel1(PPobLayout& l) { l.View(PaneInfoAt(1, 0, 0, 100, 50)); }
void BuildPanel2(PPobLayout& l) { l.View(PaneInfoAt(2, 0, 0, 100, 50)); }

TEST_F(WidgetsTest, PanelSwitcherDiscardsThePanelItLeaves) {
    UReanimator::RegisterLayout(3101, &BuildPanel1);
    UReanimator::RegisterLayout(3102, &BuildPanel2);
    auto* panels = new CMultiPanelViewEx(In(1001, 0, 0, 100, 50), SViewInfo{}, window);
    panels->AddPanel(3101);
    panels->AddPanel(3102);
    // Lists the indexes of the visible panels. Panels count from 1 to the count inclusive, and one
    // that is not made at the moment is null and skipped.
    auto shown = [&] {
        std::vector<PaneIDT> ids;
        for (UInt16 i = 1; i <= panels->GetPanelCount(); ++i) {
            if (panels->GetPanel(i) != nullptr && panels->GetPanel(i)->IsVisible()) ids.push_back(i);
        }
        return ids;
    };
    panels->SwitchToPanel(1, false);
    EXPECT_EQ(shown(), std::vector<PaneIDT>{1});
    // Kept to compare pointers later: the same address shows that the panel was kept and not made
    // anew.
    LView* first = panels->GetPanel(1);
    // The current panel, or one past the count: nothing changes.
    panels->SwitchToPanel(1, true);
    panels->SwitchToPanel(3, true);
    EXPECT_EQ(panels->GetCurrentIndex(), 1);
    EXPECT_EQ(panels->GetPanel(1), first);
    EXPECT_EQ(shown(), std::vector<PaneIDT>{1});
    // Without discard the panel stays made, only hidden.
    panels->SwitchToPanel(2, false);
    EXPECT_EQ(panels->GetPanel(1), first);
    EXPECT_EQ(shown(), std::vector<PaneIDT>{2});
    // Panel 0 hides the current one and shows none; discard throws it away.
    panels->SwitchToPanel(0, true);
    EXPECT_EQ(panels->GetCurrentIndex(), 0);
    EXPECT_EQ(panels->GetPanel(2), nullptr);
    EXPECT_TRUE(shown().empty());
    // It is made again from its layout.
    panels->SwitchToPanel(2, false);
    ASSERT_NE(panels->GetPanel(2), nullptr);
    EXPECT_EQ(panels->GetPanel(2)->GetPaneID(), 2);
    EXPECT_EQ(shown(), std::vector<PaneIDT>{2});
}

}  // namespace

// Cables as pixels: the shadow lines and their end stubs, group cables, the selected cable drawn last in the
// gray pattern without shadows, and no cables while drop zones are shown.
#include <gtest/gtest.h>

#include <QRegion>
#include <memory>
#include <vector>

#include "CableColours.h"
#include "GraphicPanelTestSupport.h"
#include "QDPen.h"
#include "QDPorts.h"
#include "QDRegions.h"
#include "QDShapes.h"
#include "TarnAudioNode.h"
#include "TarnQuickDrawQt.h"
#include "WidgetTestSupport.h"

namespace {

using graphictest::PanelFixture;
using graphictest::Pixel;

constexpr unsigned kWhite = 0xFFFFFF;
constexpr unsigned kRed = 0xFF0000;

unsigned Rgb(const RGBColor& c) {
    return static_cast<unsigned>(((c.red >> 8) << 16) | ((c.green >> 8) << 8) | (c.blue >> 8));
}

const unsigned kShadow1 = Rgb(cablecolours::kShadow1);
const unsigned kShadow2 = Rgb(cablecolours::kShadow2);
const unsigned kShadow3 = Rgb(cablecolours::kShadow3);
const unsigned kShadow4 = Rgb(cablecolours::kShadow4);

class CableDrawingTest : public PanelFixture<CGUIAudioView> {
protected:
    void SetUp() override {
        PanelFixture<CGUIAudioView>::SetUp();
        device = graphictest::MakeDevice(0x1000, 4, 4);
        device->GetAudioNode()->SetBackColor(COLORREF{255, 0, 0});
        LayOutAreas();
    }

    // A cable from the device's outputs to its inputs (pairs of them) along the route.
    CConnection* Cable(std::vector<CPoint> route, std::size_t pairs = 1) {
        auto cable = std::make_unique<CConnection>();
        for (std::size_t i = 0; i < pairs; ++i) {
            cable->m_OutputPlugs.push_back(device->GetAudioNode()->GetAudioOut(static_cast<std::uint32_t>(i)));
            cable->m_InputPlugs.push_back(device->GetAudioNode()->GetAudioIn(static_cast<std::uint32_t>(i)));
        }
        cable->m_Points = std::move(route);
        cables.push_back(std::move(cable));
        list.push_back(cables.back().get());
        return cables.back().get();
    }

    std::unique_ptr<CTarnNodeList> device;
    std::vector<std::unique_ptr<CConnection>> cables;
    std::vector<CConnection*> list;
};

// Right from (200, 200), then down to (300, 260).
const std::vector<CPoint> kRightThenDown = {{200, 200}, {300, 200}, {300, 260}};
// The same route the other way: up from (300, 260), then left to (200, 200).
const std::vector<CPoint> kUpThenLeft = {{300, 260}, {300, 200}, {200, 200}};

TEST_F(CableDrawingTest, SingleCableHasThreeShadowLinesBelowAndRight) {
    Cable(kRightThenDown);
    panel->SetConnectionList(&list);
    const QImage port = Render();
    EXPECT_EQ(Pixel(port, 250, 200), kRed);
    EXPECT_EQ(Pixel(port, 250, 201), kShadow3);  // shadow 1 of a single cable: shadow3, one pixel off
    EXPECT_EQ(Pixel(port, 250, 202), kShadow4);  // shadow 2: shadow4, two off
    EXPECT_EQ(Pixel(port, 250, 203), kShadow3);  // shadow 3: shadow3, three off
    EXPECT_EQ(Pixel(port, 250, 204), kWhite);
    EXPECT_EQ(Pixel(port, 300, 230), kRed);
    EXPECT_EQ(Pixel(port, 301, 230), kShadow3);
    EXPECT_EQ(Pixel(port, 302, 230), kShadow4);
    EXPECT_EQ(Pixel(port, 303, 230), kShadow3);
    EXPECT_EQ(Pixel(port, 299, 230), kWhite);
    // Leaving rightward, each shadow gets a start stub back to the cable's first point; the middle one ends in
    // a shadow2 tip.
    EXPECT_EQ(Pixel(port, 200, 201), kShadow1);
    EXPECT_EQ(Pixel(port, 200, 202), kShadow2);
    EXPECT_EQ(Pixel(port, 201, 202), kShadow4);
    EXPECT_EQ(Pixel(port, 200, 203), kShadow3);
    EXPECT_EQ(Pixel(port, 199, 201), kWhite);
    // Arriving downward: no end stubs left of the last point.
    EXPECT_EQ(Pixel(port, 299, 261), kWhite);
    EXPECT_EQ(Pixel(port, 299, 262), kWhite);
    EXPECT_EQ(Pixel(port, 300, 263), kWhite);
}

TEST_F(CableDrawingTest, AHiddenPanelDrawsNothingWhenItsCablesChange) {
    // Drawing a hidden panel's region would draw the panel on show instead, with whatever cables it holds.
    panel->Hide();
    QRegion flushed;
    TarnQDSetFlushHandler(window->GetMacPort(), [&flushed](const QRegion& region) { flushed += region; });
    Cable(kRightThenDown);
    panel->SetConnectionList(&list);
    TarnQDSetFlushHandler(window->GetMacPort(), nullptr);
    EXPECT_TRUE(flushed.isEmpty());
    panel->Show();
    EXPECT_EQ(Pixel(Render(), 250, 200), kRed);
}

TEST_F(CableDrawingTest, RouteLeavingUpAndArrivingLeftHasOnlyEndStubs) {
    Cable(kUpThenLeft);
    panel->SetConnectionList(&list);
    const QImage port = Render();
    // No start stubs below the first point.
    EXPECT_EQ(Pixel(port, 300, 261), kWhite);
    EXPECT_EQ(Pixel(port, 300, 262), kWhite);
    EXPECT_EQ(Pixel(port, 301, 262), kWhite);
    EXPECT_EQ(Pixel(port, 300, 263), kWhite);
    // End stubs reach back past the last point: shadow 1 to x - 1 in shadow1, shadow 2 to x - 2 and then, in
    // shadow2, back to x + 1 over itself, shadow 3 to the point itself.
    EXPECT_EQ(Pixel(port, 199, 201), kShadow1);
    EXPECT_EQ(Pixel(port, 198, 202), kShadow2);
    EXPECT_EQ(Pixel(port, 201, 202), kShadow2);
    EXPECT_EQ(Pixel(port, 202, 202), kShadow4);
    EXPECT_EQ(Pixel(port, 200, 203), kShadow3);
    EXPECT_EQ(Pixel(port, 199, 203), kWhite);
    EXPECT_EQ(Pixel(port, 197, 202), kWhite);
}

TEST_F(CableDrawingTest, GroupCableIsTwoPixelsWideWithWiderShadows) {
    Cable(kRightThenDown, 3);
    panel->SetConnectionList(&list);
    const QImage port = Render();
    EXPECT_EQ(Pixel(port, 250, 199), kWhite);
    EXPECT_EQ(Pixel(port, 250, 200), kRed);
    EXPECT_EQ(Pixel(port, 250, 201), kRed);
    EXPECT_EQ(Pixel(port, 250, 202), kShadow1);
    EXPECT_EQ(Pixel(port, 250, 203), kShadow2);
    EXPECT_EQ(Pixel(port, 250, 204), kShadow3);
    EXPECT_EQ(Pixel(port, 250, 205), kWhite);
}

TEST_F(CableDrawingTest, SelectedCableIsDrawnLastInGrayWithoutShadows) {
    // A second cable crossing the selected one: its shadows lie under the selected cable, never over it.
    Cable({{250, 150}, {250, 250}});
    CConnection* selected = Cable(kRightThenDown);
    panel->SetConnectionList(&list);
    CConnectionMap map(CPoint{graphictest::kPanelWidth, graphictest::kPanelHeight}, list);
    panel->SetConnectionsMap(&map);
    pptest::ClickAt(window, 220, 200);
    ASSERT_EQ(panel->GetSelectedCable(), selected);
    const QImage port = Render();
    // Three pixels wide, centred on the route, in the gray pattern of red and the back colour.
    int red = 0;
    int white = 0;
    for (int v = 199; v <= 201; ++v) {
        for (int h = 220; h < 228; ++h) {
            const unsigned p = Pixel(port, h, v);
            EXPECT_TRUE(p == kRed || p == kWhite) << h << "," << v;
            red += p == kRed ? 1 : 0;
            white += p == kWhite ? 1 : 0;
        }
    }
    EXPECT_EQ(red, 12);
    EXPECT_EQ(white, 12);
    EXPECT_EQ(Pixel(port, 220, 198), kWhite);
    EXPECT_EQ(Pixel(port, 220, 202), kWhite);  // no shadows
    EXPECT_EQ(Pixel(port, 220, 203), kWhite);
    // Where the crossing cable's shadows would lie over it, the selected cable shows.
    EXPECT_NE(Pixel(port, 251, 201), kShadow3);
    EXPECT_NE(Pixel(port, 252, 201), kShadow4);
}

// A click that changes the selection redraws at once only the two cables' drawing, and the port then holds the
// pixels a whole draw of the panel gives: where the cables cross, where their shadows lie under one another, and
// none of a cable far from both is touched.
TEST_F(CableDrawingTest, ChangingTheSelectionRedrawsOnlyItsCablesAsAWholeDrawWould) {
    CConnection* bent = Cable(kRightThenDown);
    CConnection* crossing = Cable({{250, 150}, {250, 250}});
    Cable({{150, 300}, {150, 340}, {260, 340}}, 2);
    CConnection* far = Cable({{400, 140}, {480, 140}});
    panel->SetConnectionList(&list);
    CConnectionMap map(CPoint{graphictest::kPanelWidth, graphictest::kPanelHeight}, list);
    panel->SetConnectionsMap(&map);
    Render();
    struct Step {
        Point at;
        CConnection* selects;
    };
    const Step steps[] = {{{200, 220}, bent}, {{170, 250}, crossing}, {{300, 420}, nullptr}, {{200, 220}, bent}};
    for (const Step& step : steps) {
        QRegion flushed;
        TarnQDSetFlushHandler(window->GetMacPort(), [&flushed](const QRegion& region) { flushed += region; });
        pptest::ClickAt(window, step.at.h, step.at.v);
        TarnQDSetFlushHandler(window->GetMacPort(), nullptr);
        ASSERT_EQ(panel->GetSelectedCable(), step.selects);
        const QImage redrawn = TarnQDPortImage(window->GetMacPort()).copy();
        EXPECT_FALSE(flushed.isEmpty());
        EXPECT_FALSE(flushed.intersects(QRect(400, 140, 81, 1))) << "the far cable was redrawn";
        EXPECT_LT(flushed.boundingRect().width() * flushed.boundingRect().height(), 360 * 220);
        const QImage whole = Render();
        int differing = 0;
        for (int v = 0; v < whole.height(); ++v) {
            for (int h = 0; h < whole.width(); ++h) differing += Pixel(redrawn, h, v) != Pixel(whole, h, v) ? 1 : 0;
        }
        EXPECT_EQ(differing, 0) << "after the click at " << step.at.h << "," << step.at.v;
    }
    EXPECT_EQ(Pixel(Render(), 440, 140), kRed);
    EXPECT_EQ(map.GetConnection({440, 140}), far);
}

// A redraw of a small part draws each cable under a clip of that part: inside each clip of the table the port
// then holds what a whole draw gives (the crossing, the bend, the stubs, the selected cable over the others),
// and nothing outside the clip changes.
TEST_F(CableDrawingTest, DrawingUnderAClipGivesTheWholeDrawsPixelsInsideItAndNothingElse) {
    Cable(kRightThenDown);
    Cable({{250, 150}, {250, 250}});
    Cable({{120, 300}, {120, 380}, {260, 380}}, 2);
    Cable(kUpThenLeft);
    panel->SetConnectionList(&list);
    CConnectionMap map(CPoint{graphictest::kPanelWidth, graphictest::kPanelHeight}, list);
    panel->SetConnectionsMap(&map);
    pptest::ClickAt(window, 250, 170);
    ASSERT_NE(panel->GetSelectedCable(), nullptr);
    const QImage whole = Render();
    const RGBColor marker{0xFFFF, 0, 0xFFFF};
    const Rect clips[] = {
        {196, 244, 206, 258},    // where the selected cable crosses the bent one and its shadows
        {194, 294, 266, 310},    // the bend and the vertical run with its shadows
        {195, 195, 206, 206},    // the start stubs
        {100, 249, 400, 252},    // a thin strip across every cable
        {376, 118, 386, 126},    // the group cable's bend
        {200, 250, 201, 251},    // one pixel
        {400, 400, 420, 420},    // no cable
        {470, 600, 490, 660},    // past the port's edge
    };
    for (const Rect& clip : clips) {
        // The whole port in the marker colour: whatever the redraw leaves of it shows what it did not draw.
        window->EstablishPort();
        SetOrigin(0, 0);
        const Rect all{-1000, -1000, 1000, 1000};
        ClipRect(&all);
        RGBForeColor(&marker);
        PaintRect(&all);
        ClipRect(&clip);
        window->ApplyForeAndBackColors();
        EraseRect(&clip);
        RgnHandle region = NewRgn();
        RectRgn(region, &clip);
        window->Draw(region);
        DisposeRgn(region);
        const QImage part = TarnQDPortImage(window->GetMacPort()).copy();
        int wrong = 0;
        for (int v = 0; v < part.height(); ++v) {
            for (int h = 0; h < part.width(); ++h) {
                const bool inside = h >= clip.left && h < clip.right && v >= clip.top && v < clip.bottom;
                wrong += Pixel(part, h, v) != (inside ? Pixel(whole, h, v) : 0xFF00FFu) ? 1 : 0;
            }
        }
        EXPECT_EQ(wrong, 0) << "under the clip " << clip.left << "," << clip.top << " - " << clip.right << ","
                            << clip.bottom;
    }
}

TEST_F(CableDrawingTest, CablesScrollWithThePanelsImage) {
    CConnection* cable = Cable(kRightThenDown);
    panel->SetConnectionList(&list);
    CConnectionMap map(CPoint{graphictest::kPanelWidth, graphictest::kPanelHeight}, list);
    panel->SetConnectionsMap(&map);
    panel->ScrollImageBy(30, 40, false);
    const QImage port = Render();
    EXPECT_EQ(Pixel(port, 220, 160), kRed);
    EXPECT_EQ(Pixel(port, 250, 200), kWhite);
    // A press where the cable shows selects it.
    pptest::ClickAt(window, 220, 160);
    EXPECT_EQ(panel->GetSelectedCable(), cable);
}

TEST_F(CableDrawingTest, CablesMatchTheirGolden) {
    Cable(kRightThenDown);
    Cable({{120, 300}, {120, 380}, {260, 380}}, 2);
    Cable(kUpThenLeft);
    panel->SetConnectionList(&list);
    const QImage port = widgettest::Render(window);
    EXPECT_EQ(widgettest::DifferingPixels(port, QRect(100, 180, 220, 220), "cables", 0), 0);
}

TEST_F(CableDrawingTest, NoCablesWhileDropZonesAreShownOrWithoutAList) {
    Cable(kRightThenDown);
    EXPECT_EQ(Pixel(Render(), 250, 200), kWhite);  // no list yet
    panel->SetConnectionList(&list);
    CTarnBaseNode* dragged = device->GetAudioNode();
    panel->ListenToMessage(FOUR_CHAR_CODE("swDA"), dragged);
    EXPECT_TRUE(panel->IsDropAreaShown());
    EXPECT_EQ(Pixel(Render(), 250, 200), kWhite);
    panel->ListenToMessage(FOUR_CHAR_CODE("hiDA"), dragged);
    EXPECT_FALSE(panel->IsDropAreaShown());
    EXPECT_EQ(Pixel(Render(), 250, 200), kRed);
}

}  // namespace

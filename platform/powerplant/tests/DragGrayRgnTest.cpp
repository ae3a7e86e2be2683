// Dragging a gray outline: the packed offset along the asked axis, pinned to the limit, 0x80008000 outside the
// slop; the XOR outline leaves no trace.
#include <QImage>

#include "DragGrayRgn.h"
#include "PPTestSupport.h"
#include "QDPorts.h"
#include "QDRegions.h"
#include "TarnQuickDrawQt.h"
#include "UMouseTracking.h"

namespace {

struct DragCase {
    const char* name;
    SInt16 axis;
    SInt16 endH;  // where the mouse is released, port coordinates
    SInt16 endV;
    SInt32 expected;
};

// Vertical offset goes in the high word, horizontal in the low. Each half passes through UInt16 so
// that a negative dh cannot sign-extend over dv: pack(-10, -20) is 0xFFF6FFEC.
SInt32 pack(SInt16 dv, SInt16 dh) {
    return static_cast<SInt32>((static_cast<UInt32>(static_cast<UInt16>(dv)) << 16) | static_cast<UInt16>(dh));
}

class DragGrayRgnCases : public pptest::WindowTest, public ::testing::WithParamInterface<DragCase> {};

TEST_P(DragGrayRgnCases, AnswersThePackedOffset) {
    const DragCase& c = GetParam();
    window->UpdatePort();
    // A deep copy, so the outline drawn later in the port cannot change the picture compared
    // against.
    const QImage before = TarnQDPortImage(window->GetMacPort()).copy();
    window->EstablishPort();
    SetOrigin(0, 0);
    RgnHandle region = NewRgn();
    SetRectRgn(region, 50, 50, 90, 70);
    const Rect limit = {20, 20, 180, 250};
    const Rect slop = {0, 0, 200, 280};
    Point global = {60, 60};
    window->PortToGlobalPoint(global);
    // Point lists v before h. This stop on the way makes the outline move more than once; the
    // expected offset depends on the release point alone.
    Point middle = {80, 100};
    window->PortToGlobalPoint(middle);
    Point end = {c.endV, c.endH};
    window->PortToGlobalPoint(end);
    // The moves and the release are queued before the call because DragGrayRgn returns only when
    // the drag is over.
    TarnPPQueueMouse(middle, true);
    TarnPPQueueMouse(end, true);
    TarnPPQueueMouse(end, false);
    TarnPPMouseMoved(global, true);
    EXPECT_EQ(DragGrayRgn(region, Point{60, 60}, &limit, &slop, c.axis, nullptr), c.expected);
    DisposeRgn(region);
    EXPECT_TRUE(TarnQDPortImage(window->GetMacPort()) == before) << "the outline left a trace";
}

// Offsets count from the press at (60, 60). In PinnedToTheLimit the release at h 270, v 190 is
// past the limit yet inside the slop, so it stops at the last points within, 249 and 179; h 290
// passes the slop's right edge, 280.
const DragCase kDragCases[] = {
    {"BothAxes", noConstraint, 75, 90, pack(30, 15)},
    {"HorizontalOnly", hAxisOnly, 75, 90, pack(0, 15)},
    {"VerticalOnly", vAxisOnly, 75, 90, pack(30, 0)},
    {"BackwardsIsNegative", noConstraint, 40, 50, pack(-10, -20)},
    {"PinnedToTheLimit", noConstraint, 270, 190, pack(179 - 60, 249 - 60)},
    {"ReleasedOutsideTheSlop", noConstraint, 290, 100, static_cast<SInt32>(0x80008000u)},
};

INSTANTIATE_TEST_SUITE_P(Drags, DragGrayRgnCases, ::testing::ValuesIn(kDragCases),
                         [](const ::testing::TestParamInfo<DragCase>& param) { return std::string(param.param.name); });

}  // namespace

// Cables: polylines with a three-line drop shadow, group cables two pixels wide, the selected one on top in the
// gray pattern. Shadows of all cables go down before any cable so that no shadow crosses a cable.
#include <vector>

#include "CGUIConnectionView.h"
#include "CRoutaMainWind.h"
#include "CableColours.h"
#include "LWindow.h"
#include "QDPen.h"
#include "QDPorts.h"
#include "QDRegions.h"
#include "QDShapes.h"
#include "UDrawingState.h"

namespace {

using namespace cablecolours;

RGBColor Widened(COLORREF c) {
    return RGBColor{static_cast<UInt16>(c.red * 257), static_cast<UInt16>(c.green * 257),
                    static_cast<UInt16>(c.blue * 257)};
}

SInt16 Q(std::int32_t v) { return static_cast<SInt16>(v); }

void Line(std::int32_t h0, std::int32_t v0, std::int32_t h1, std::int32_t v1) {
    MoveTo(Q(h0), Q(v0));
    LineTo(Q(h1), Q(v1));
}

void Fore(const RGBColor& colour) { RGBForeColor(&colour); }

// The whole route moved by (offset, offset), in the current pen.
void DrawRoute(const std::vector<CPoint>& route, std::int32_t offset) {
    MoveTo(Q(route.front().x + offset), Q(route.front().y + offset));
    for (std::size_t i = 1; i < route.size(); ++i) LineTo(Q(route[i].x + offset), Q(route[i].y + offset));
}


// One shadow line of a cable: the route shifted by (d, d), how far its end stubs reach back, and its colours.
struct ShadowStyle {
    RGBColor line;
    std::int32_t d;
    RGBColor stub;
    std::int32_t endReach;
};

ShadowStyle StyleOf(int which, bool group) {
    switch (which) {
        case 1: return group ? ShadowStyle{kShadow1, 2, kShadow1, -1} : ShadowStyle{kShadow3, 1, kShadow1, -1};
        case 2: return group ? ShadowStyle{kShadow2, 3, kShadow2, -2} : ShadowStyle{kShadow4, 2, kShadow4, -2};
        default: return group ? ShadowStyle{kShadow3, 4, kShadow3, 0} : ShadowStyle{kShadow3, 3, kShadow3, 0};
    }
}

}  // namespace

CPoint CGUIConnectionView::ImageToLocal() const {
    // Drawing happens in the super view's image coordinates; routes and areas are in the panel's own image.
    const SPoint32 super = SuperImageOrigin();
    return CPoint{mImageLocation.h - super.h, mImageLocation.v - super.v};
}

std::vector<CPoint> CGUIConnectionView::LocalRoute(const CConnection* cable) const {
    std::vector<CPoint> route;
    if (cable == nullptr) return route;
    cable->GetCablePoints(route);
    const CPoint shift = ImageToLocal();
    for (CPoint& p : route) p = CPoint{p.x + shift.x, p.y + shift.y};
    return route;
}

void CGUIConnectionView::SetConnectionList(std::vector<CConnection*>* cables) {
    m_pConnectionList = cables;
    m_pSelectedCable = nullptr;
    RefreshCables();
    RefreshOpenSelectors();
}

void CGUIConnectionView::SetConnectionsMap(CConnectionMap* map) {
    m_pConnectionsMap = map;
    m_pSelectedCable = nullptr;
}

void CGUIConnectionView::RefreshCables() {
    LWindow* window = GetContainingWindow();
    // A hidden panel's cables are not on screen, and drawing its region would draw the panel on show, whose
    // cables may be the ones being replaced; a panel is drawn whole when it is shown. While the main window
    // rebuilds its panels the boxes may still show freed nodes: the window redraws once all is new.
    if (window == nullptr || mSuperView == nullptr || !IsVisible()) return;
    if (GetMainWindow() != nullptr && GetMainWindow()->IsRebuildingPanels()) return;
    // The centre area is in the panel's image; the super view draws a region of the port.
    const Rect& area = m_CenterArea;
    RgnHandle region = NewRgn();
    auto h = [this](SInt32 x) { return static_cast<SInt16>(x + mImageLocation.h); };
    auto v = [this](SInt32 y) { return static_cast<SInt16>(y + mImageLocation.v); };
    SetRectRgn(region, h(area.left), v(area.top), h(area.right), v(area.bottom));
    mSuperView->Draw(region);
    QDFlushPortBuffer(window->GetMacPort(), region);
    DisposeRgn(region);
}

void CGUIConnectionView::DrawSelf() {
    if (m_pConnectionList == nullptr || m_bDropAreaShown) return;
    StColorPenState saved;
    const std::vector<CConnection*>& cables = *m_pConnectionList;
    // Passes 1-6 lay the shadows from the lightest and widest up; pass 7 the cables; the selected one comes last.
    struct Pass {
        int group;  // 1 group cables, 0 single cables, -1 both
        int shadow;  // 0 the cable itself
    };
    static constexpr Pass kPasses[] = {{1, 3}, {0, 1}, {0, 3}, {0, 2}, {1, 2}, {1, 1}, {-1, 0}};
    for (const Pass& pass : kPasses) {
        for (CConnection* cable : cables) {
            if (cable == nullptr || cable == m_pSelectedCable) continue;
            if (pass.group >= 0 && cable->IsGroupConnection() != (pass.group == 1)) continue;
            switch (pass.shadow) {
                case 1: DrawCableShadow1(cable); break;
                case 2: DrawCableShadow2(cable); break;
                case 3: DrawCableShadow3(cable); break;
                default: DrawCable(cable, false); break;
            }
        }
    }
    if (m_pSelectedCable != nullptr) DrawCable(m_pSelectedCable, true);
}

void CGUIConnectionView::DrawCable(CConnection* cable, bool selected) {
    PenNormal();
    const std::vector<CPoint> route = LocalRoute(cable);
    if (route.empty()) return;
    std::int32_t o = 0;
    if (selected) {
        Pattern gray;
        GetQDGlobalsGray(&gray);
        PenPat(&gray);
        PenSize(3, 3);
        o = -1;  // a 3-pixel pen centred on the route
    } else if (cable->IsGroupConnection()) {
        PenSize(2, 2);
    }
    Fore(IsDisableNodesPlug(cable) ? kDisableCable : Widened(cable->GetCableColor()));
    DrawRoute(route, o);
}

void CGUIConnectionView::DrawCableShadow1(CConnection* cable) { DrawShadow(cable, 1); }
void CGUIConnectionView::DrawCableShadow2(CConnection* cable) { DrawShadow(cable, 2); }
void CGUIConnectionView::DrawCableShadow3(CConnection* cable) { DrawShadow(cable, 3); }

void CGUIConnectionView::DrawShadow(CConnection* cable, int which) {
    PenNormal();
    const std::vector<CPoint> route = LocalRoute(cable);
    if (route.empty()) return;
    const bool group = cable->IsGroupConnection();
    const ShadowStyle style = StyleOf(which, group);
    const std::int32_t d = style.d;
    Fore(style.line);
    DrawRoute(route, d);

    // The stubs join the shifted line to the cable's own ends, where the cable leaves downward or rightward from
    // its start and arrives upward or leftward at its end (the shadow lies below and right of the cable).
    const CPoint p0 = route.front();
    const CPoint p1 = route.size() > 1 ? route[1] : route.front();
    const CPoint last = route.back();
    const CPoint before = route.size() > 1 ? route[route.size() - 2] : route.back();
    const bool startDown = p0.y < p1.y;
    const bool startRight = p0.x < p1.x;
    const bool endUp = last.y < before.y;
    const bool endLeft = last.x < before.x;
    if (which != 2) {
        Fore(style.stub);
        if (startDown) Line(p0.x + d, p0.y + d, p0.x + d, p0.y);
        if (startRight) Line(p0.x + d, p0.y + d, p0.x, p0.y + d);
        if (endUp) Line(last.x + d, last.y + d, last.x + d, last.y + style.endReach);
        if (endLeft) Line(last.x + d, last.y + d, last.x + style.endReach, last.y + d);
        return;
    }
    // The middle shadow's stubs end in a darker tip; each stub is drawn in the colour of the moment, which the
    // tip before it leaves at shadow2.
    if (startDown) {
        Line(p0.x + d, p0.y + d, p0.x + d, p0.y);
        Fore(kShadow2);
        Line(p0.x + d, p0.y, p0.x + d, p0.y);
    }
    if (startRight) {
        Line(p0.x + d, p0.y + d, p0.x, p0.y + d);
        Fore(kShadow2);
        Line(p0.x, p0.y + d, p0.x, p0.y + d);
    }
    if (!group) Fore(kShadow4);
    if (endLeft) {
        Line(last.x + d, last.y + d, last.x + style.endReach, last.y + d);
        Fore(kShadow2);
        LineTo(Q(last.x + 1), Q(last.y + d));
    }
    if (endUp) {
        Line(last.x + d, last.y + d, last.x + d, last.y + style.endReach);
        Fore(kShadow2);
        LineTo(Q(last.x + d), Q(last.y + 1));
    }
}

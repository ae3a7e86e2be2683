// Cables: polylines with a three-line drop shadow, group cables two pixels wide, the selected one on top in the
// gray pattern. Shadows of all cables go down before any cable so that no shadow crosses a cable.
#include <algorithm>
#include <vector>

#include "CGUIConnectionView.h"
#include "CRoutaMainWind.h"
#include "CableColours.h"
#include "CableInk.h"
#include "LWindow.h"
#include "QDPen.h"
#include "QDPorts.h"
#include "QDRects.h"
#include "QDRegions.h"
#include "QDShapes.h"
#include "UDrawingState.h"

namespace {

using namespace cablecolours;
using namespace cableink;

RGBColor Widened(COLORREF c) {
    return RGBColor{static_cast<UInt16>(c.red * 257), static_cast<UInt16>(c.green * 257),
                    static_cast<UInt16>(c.blue * 257)};
}

SInt16 Q(std::int32_t v) { return static_cast<SInt16>(v); }

void Fore(const RGBColor& colour) { RGBForeColor(&colour); }

// The centre area of the panel's image as a rect of the port.
Rect CentreInPort(const Rect& area, const SPoint32& imageLocation) {
    return Rect{Q(area.top + imageLocation.v), Q(area.left + imageLocation.h), Q(area.bottom + imageLocation.v),
                Q(area.right + imageLocation.h)};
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

void CGUIConnectionView::RedrawAtOnce(const std::vector<Rect>& portRects) {
    LWindow* window = GetContainingWindow();
    // A hidden panel's cables are not on screen, and drawing its region would draw the panel on show, whose
    // cables may be the ones being replaced; a panel is drawn whole when it is shown. While the main window
    // rebuilds its panels the boxes may still show freed nodes: the window redraws once all is new.
    if (window == nullptr || mSuperView == nullptr || !IsVisible()) return;
    if (GetMainWindow() != nullptr && GetMainWindow()->IsRebuildingPanels()) return;
    // Each rect, where the panel shows, drawn as an update of it would be: erased to the window's background
    // first, so that what no longer belongs there (the last selection's gray, the shadows of the cable now
    // selected) goes, then everything in it drawn again. Rect by rect, each drawing is clipped to a rect, so it
    // costs the rect's pixels however far the cables through it reach.
    std::vector<Rect> shownRects;
    for (const Rect& r : Disjoint(portRects)) {
        Rect shown;
        if (SectRect(&r, &mRevealedRect, &shown)) shownRects.push_back(shown);
    }
    // The cables whose drawing may meet the rects, found in one pass for all of them: each rect's draw then looks
    // at these few rather than at every cable of the panel.
    std::vector<CConnection*> through;
    if (m_pConnectionList != nullptr) {
        const CPoint toPort{mImageLocation.h, mImageLocation.v};
        for (CConnection* cable : *m_pConnectionList) {
            if (cable == nullptr) continue;
            const Rect ink = RouteInkBounds(cable->m_Points, toPort);
            if (std::any_of(shownRects.begin(), shownRects.end(), [&](const Rect& r) { return Meet(ink, r); })) {
                through.push_back(cable);
            }
        }
    }
    struct Narrowed {
        const std::vector<CConnection*>*& cables;
        ~Narrowed() { cables = nullptr; }
    } narrowed{m_pRedrawnCables};
    m_pRedrawnCables = &through;
    RgnHandle all = NewRgn();
    RgnHandle part = NewRgn();
    GrafPtr saved = nullptr;
    GetPort(&saved);
    for (const Rect& shown : shownRects) {
        RectRgn(part, &shown);
        UnionRgn(all, part, all);
        window->EstablishPort();
        SetOrigin(0, 0);
        ClipRect(&shown);
        window->ApplyForeAndBackColors();
        EraseRect(&shown);
        window->Draw(part);
    }
    window->EstablishPort();
    SetOrigin(0, 0);
    const Rect revealed = window->GetRevealedRect();
    ClipRect(&revealed);
    SetPort(saved);
    if (!EmptyRgn(all)) QDFlushPortBuffer(window->GetMacPort(), all);
    DisposeRgn(part);
    DisposeRgn(all);
}

void CGUIConnectionView::RefreshCables() {
    // The centre area is in the panel's image; the window draws rects of the port.
    RedrawAtOnce({CentreInPort(m_CenterArea, mImageLocation)});
}

void CGUIConnectionView::RefreshSelectedCable(const CConnection* before, const CConnection* after) {
    // Only the two cables' drawing changes (the one losing the selection gets its shadows back, the other loses
    // them and is drawn gray), and only within the centre area, as a refresh of the cables would draw it.
    std::vector<Rect> ink;
    const CPoint toPort{mImageLocation.h, mImageLocation.v};
    for (const CConnection* cable : {before, after}) {
        if (cable != nullptr) AddRouteInk(ink, cable->m_Points, toPort);
    }
    const Rect centre = CentreInPort(m_CenterArea, mImageLocation);
    std::vector<Rect> rects;
    for (const Rect& r : ink) {
        Rect inCentre;
        if (SectRect(&r, &centre, &inCentre)) rects.push_back(inCentre);
    }
    if (!rects.empty()) RedrawAtOnce(rects);
}

void CGUIConnectionView::DrawSelf() {
    if (m_pConnectionList == nullptr || m_bDropAreaShown) return;
    StColorPenState saved;
    // Only the cables whose drawing meets the part being drawn: a redraw of a small region costs what the region
    // holds, not what the panel holds. The passes keep the list's order among them.
    RgnHandle clip = NewRgn();
    GetClip(clip);
    Rect bounds;
    GetRegionBounds(clip, &bounds);
    const CPoint toLocal = ImageToLocal();
    // A redraw clips to one rect at a time: its bounds then tell all.
    RgnHandle shape = IsRegionRectangular(clip) ? nullptr : clip;
    const auto shows = [&](const CConnection* cable) {
        return cable != nullptr && RouteInkMeets(cable->m_Points, toLocal, shape, bounds);
    };
    std::vector<CConnection*> cables;
    for (CConnection* cable : m_pRedrawnCables != nullptr ? *m_pRedrawnCables : *m_pConnectionList) {
        if (shows(cable)) cables.push_back(cable);
    }
    const bool selectedShows = shows(m_pSelectedCable);
    DisposeRgn(clip);
    // The cables' lines, in local coordinates, are drawn only where they may meet the clip, for this draw.
    struct Bounded {
        Rect& clip;
        const Rect before;
        ~Bounded() { clip = before; }
    } bounded{m_CableClip, m_CableClip};
    m_CableClip = bounds;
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
    if (selectedShows) DrawCable(m_pSelectedCable, true);
}

void CGUIConnectionView::DrawCable(CConnection* cable, bool selected) {
    PenNormal();
    if (cable == nullptr || cable->m_Points.empty()) return;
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
    const CPoint toLocal = ImageToLocal();
    ClippedLines(m_CableClip).Route(cable->m_Points, CPoint{toLocal.x + o, toLocal.y + o});
}

void CGUIConnectionView::DrawCableShadow1(CConnection* cable) { DrawShadow(cable, 1); }
void CGUIConnectionView::DrawCableShadow2(CConnection* cable) { DrawShadow(cable, 2); }
void CGUIConnectionView::DrawCableShadow3(CConnection* cable) { DrawShadow(cable, 3); }

void CGUIConnectionView::DrawShadow(CConnection* cable, int which) {
    PenNormal();
    if (cable == nullptr || cable->m_Points.empty()) return;
    const std::vector<CPoint>& route = cable->m_Points;
    const bool group = cable->IsGroupConnection();
    const ShadowStyle style = StyleOf(which, group);
    const std::int32_t d = style.d;
    const CPoint toLocal = ImageToLocal();
    ClippedLines pen(m_CableClip);
    Fore(style.line);
    pen.Route(route, CPoint{toLocal.x + d, toLocal.y + d});

    // The stubs join the shifted line to the cable's own ends, where the cable leaves downward or rightward from
    // its start and arrives upward or leftward at its end (the shadow lies below and right of the cable).
    const auto local = [&](const CPoint& p) { return CPoint{p.x + toLocal.x, p.y + toLocal.y}; };
    const CPoint p0 = local(route.front());
    const CPoint p1 = local(route.size() > 1 ? route[1] : route.front());
    const CPoint last = local(route.back());
    const CPoint before = local(route.size() > 1 ? route[route.size() - 2] : route.back());
    const bool startDown = p0.y < p1.y;
    const bool startRight = p0.x < p1.x;
    const bool endUp = last.y < before.y;
    const bool endLeft = last.x < before.x;
    if (which != 2) {
        Fore(style.stub);
        if (startDown) pen.Line(p0.x + d, p0.y + d, p0.x + d, p0.y);
        if (startRight) pen.Line(p0.x + d, p0.y + d, p0.x, p0.y + d);
        if (endUp) pen.Line(last.x + d, last.y + d, last.x + d, last.y + style.endReach);
        if (endLeft) pen.Line(last.x + d, last.y + d, last.x + style.endReach, last.y + d);
        return;
    }
    // The middle shadow's stubs end in a darker tip; each stub is drawn in the colour of the moment, which the
    // tip before it leaves at shadow2.
    if (startDown) {
        pen.Line(p0.x + d, p0.y + d, p0.x + d, p0.y);
        Fore(kShadow2);
        pen.Line(p0.x + d, p0.y, p0.x + d, p0.y);
    }
    if (startRight) {
        pen.Line(p0.x + d, p0.y + d, p0.x, p0.y + d);
        Fore(kShadow2);
        pen.Line(p0.x, p0.y + d, p0.x, p0.y + d);
    }
    if (!group) Fore(kShadow4);
    if (endLeft) {
        pen.Line(last.x + d, last.y + d, last.x + style.endReach, last.y + d);
        Fore(kShadow2);
        pen.LineTo(last.x + 1, last.y + d);
    }
    if (endUp) {
        pen.Line(last.x + d, last.y + d, last.x + d, last.y + style.endReach);
        Fore(kShadow2);
        pen.LineTo(last.x + d, last.y + 1);
    }
}

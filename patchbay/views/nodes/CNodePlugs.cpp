// The plug buttons and group bars of a node box: where they go, which pictures they show, and how a cable of the
// panel's list holds a plug.
#include <algorithm>

#include "CConnection.h"
#include "CNodeAdapter.h"
#include "CNodeView.h"
#include "CTransParentPict.h"
#include "LPicture.h"
#include "NodeViewIds.h"

using namespace nodeview;

namespace {

// Plug-button pictures by area (left and centre share a row): unconnected, connected input, connected output.
struct PlugPictures {
    ResIDT unconnected;
    ResIDT connectedInput;
    ResIDT connectedOutput;
};
constexpr PlugPictures kPlugPictures[] = {
    {402, 406, 410},  // left
    {404, 408, 412},  // top
    {401, 405, 409},  // bottom
    {403, 407, 411},  // right
    {402, 406, 410},  // centre
};

// Group-bar pictures by area: input bar, output bar. A group's later buttons show the bar's picture + 8.
constexpr ResIDT kGroupBarPictures[][2] = {
    {414, 418},  // left
    {416, 420},  // top
    {413, 417},  // bottom
    {415, 419},  // right
    {414, 418},  // centre
};

// Where a plug's button and its group's bar sit around the plug point (x, y) for each strip: buttons point
// into the panel, bars lie along the strip on the node's side of the buttons.
struct PlugGeometry {
    SInt16 width, height;        // of a button
    SInt16 left, top;            // of a button, from the plug point
    SInt16 barLeft, barTop;      // of a bar, from the group's first plug point
    SInt16 barThickness;
    bool vertical;               // the strip runs top to bottom (bars measure y differences)
};
constexpr PlugGeometry kLeftGeometry = {15, 7, -15, -2, -10, 0, 10, true};
constexpr PlugGeometry kRightGeometry = {15, 7, 0, -2, 1, 0, 9, true};
constexpr PlugGeometry kTopGeometry = {7, 15, -2, -15, 0, -10, 10, false};
constexpr PlugGeometry kBottomGeometry = {7, 15, -2, 0, 0, 1, 9, false};

const PlugGeometry& GeometryFor(ENodeAreaType area) {
    switch (area) {
        case kAreaLeft:
        case kAreaCentre:
            return kLeftGeometry;
        case kAreaRight:
            return kRightGeometry;
        case kAreaTop:
            return kTopGeometry;
        default:
            return kBottomGeometry;
    }
}

SPaneInfo PlugPaneInfo(PaneIDT id, SInt16 width, SInt16 height, SInt32 left, SInt32 top, LView* super) {
    SPaneInfo info;
    info.paneID = id;
    info.width = width;
    info.height = height;
    info.visible = true;
    info.enabled = true;
    info.bindings = {true, true, false, false};
    info.left = left;
    info.top = top;
    info.userCon = 0;
    info.superView = super;
    return info;
}

// The position of the first cable in list order holding the plug on the side, as a plug mode.
template <class Matches>
SInt16 ModeOnCables(std::vector<CConnection*>* cables, bool isInput, Matches matches) {
    for (CConnection* cable : *cables) {
        if (cable == nullptr) continue;
        const std::vector<CTarnBasePlug*>& side = isInput ? cable->m_InputPlugs : cable->m_OutputPlugs;
        for (std::size_t i = 0; i < side.size(); ++i) {
            if (!matches(side[i])) continue;
            if (side.size() == 1) return CNodeView::kPlugModeSingle;
            return i == 0 ? CNodeView::kPlugModeGroupFirst : CNodeView::kPlugModeGroupLater;
        }
    }
    return CNodeView::kPlugModeFree;
}

}  // namespace

LPane* CNodeView::FindSubPane(PaneIDT id) const {
    for (LPane* pane : mSubPanes) {
        if (pane->GetPaneID() == id) return pane;
    }
    return nullptr;
}

void CNodeView::DeletePaneRun(PaneIDT first) {
    for (PaneIDT id = first;; ++id) {
        LPane* pane = FindSubPane(id);
        if (pane == nullptr) return;
        delete pane;
    }
}

// The record's points are in the panel's image; the buttons are placed in this view's image.
static Point PlugPointInView(const CNodeView& view, const CPoint& p) {
    SPoint32 superImage = {0, 0};
    if (LView* super = view.GetSuperView()) super->GetImageLocation(superImage);
    SPoint32 ownImage;
    view.GetImageLocation(ownImage);
    Point local;
    local.h = static_cast<SInt16>(p.x + superImage.h - ownImage.h);
    local.v = static_cast<SInt16>(p.y + superImage.v - ownImage.v);
    return local;
}

void CNodeView::CreatePlugButtons(bool isInput, const std::function<bool(short)>& connected) {
    const ENodeAreaType area = mNodeInfo.area;
    const PlugGeometry& g = GeometryFor(area);
    const std::vector<CPoint>& points = isInput ? mNodeInfo.inputPoints : mNodeInfo.outputPoints;
    const PaneIDT base = isInput ? kFirstInputPlug : kFirstOutputPlug;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const Point at = PlugPointInView(*this, points[i]);
        const short index = static_cast<short>(i);
        auto* button = new CTransParentPict(
            PlugPaneInfo(base + index, g.width, g.height, at.h + g.left, at.v + g.top, this), SViewInfo{},
            GetPlugResID(area, isInput, connected(index)), Color_Red);
        button->FinishCreate();
        if (area == kAreaCentre) button->Hide();
    }
}

void CNodeView::CreateGroupBars(bool isInput, std::vector<CConnection*>* cables) {
    const ENodeAreaType area = mNodeInfo.area;
    const PlugGeometry& g = GeometryFor(area);
    const std::vector<CPoint>& points = isInput ? mNodeInfo.inputPoints : mNodeInfo.outputPoints;
    const PaneIDT buttonBase = isInput ? kFirstInputPlug : kFirstOutputPlug;
    const PaneIDT barBase = isInput ? kFirstInputBar : kFirstOutputBar;
    const ResIDT barPicture = GetGPaneResID(area, isInput);
    short first = 0;
    short last = 0;
    short from = 0;
    for (PaneIDT k = 0; IsGroupConnected(mNode, isInput, first, last, from, cables); ++k) {
        // A model whose groups outnumber the record's points leaves the rest without bars.
        if (first < 0 || static_cast<std::size_t>(last) >= points.size()) break;
        const Point start = PlugPointInView(*this, points[static_cast<std::size_t>(first)]);
        const Point end = PlugPointInView(*this, points[static_cast<std::size_t>(last)]);
        const SInt16 length = static_cast<SInt16>(g.vertical ? end.v - start.v : end.h - start.h);
        auto* bar = new LPicture(PlugPaneInfo(barBase + k, g.vertical ? g.barThickness : length,
                                              g.vertical ? length : g.barThickness, start.h + g.barLeft,
                                              start.v + g.barTop, this),
                                 SViewInfo{}, barPicture);
        bar->FinishCreate();
        for (short plug = static_cast<short>(first + 1); plug <= last; ++plug) {
            if (auto* button = dynamic_cast<LPicture*>(FindSubPane(buttonBase + plug))) {
                button->SetPictureID(static_cast<ResIDT>(barPicture + kGroupMemberOffset));
            }
        }
        from = static_cast<short>(last + 1);
    }
}

void CNodeView::CreateNodePlug(std::vector<CConnection*>* cables) {
    for (PaneIDT first : {kFirstInputPlug, kFirstOutputPlug, kFirstInputBar, kFirstOutputBar}) DeletePaneRun(first);
    CreatePlugButtons(true, [&](short i) { return IsConnected(mNode, i, true, cables); });
    CreateGroupBars(true, cables);
    CreatePlugButtons(false, [&](short i) { return IsConnected(mNode, i, false, cables); });
    CreateGroupBars(false, cables);
}

bool CNodeView::IsGroupConnected(CTarnBaseNode*, bool, short& first, short& last, short,
                                 std::vector<CConnection*>*) {
    first = 100;
    last = 0;
    return false;
}

bool CNodeView::IsConnected(CTarnBaseNode*, short, bool, std::vector<CConnection*>*) { return false; }

bool CNodeView::FindConnectedGroup(CTarnBaseNode* node, bool isInput, short& first, short& last, short from,
                                   std::vector<CConnection*>* cables, short count,
                                   const std::function<CTarnBasePlug*(short)>& plugAt) {
    bool found = false;
    std::uint32_t groupID = 0;
    for (short i = std::max<short>(from, 0); i < count; ++i) {
        CTarnBasePlug* plug = plugAt(i);
        std::uint32_t id = 0;
        if (plug == nullptr) continue;
        plug->IsGroup(&id);
        if (id == 0 || !IsConnected(node, i, isInput, cables)) continue;
        if (!found) {
            found = true;
            groupID = id;
            first = i;
            last = i;
        } else if (id == groupID) {
            last = i;
        } else {
            break;
        }
    }
    if (!found) {
        first = 100;
        last = 0;
    }
    return found;
}

ResIDT CNodeView::GetPlugResID(ENodeAreaType area, bool isInput, bool connected) {
    if (area > kAreaCentre) return 0;
    const PlugPictures& row = kPlugPictures[area];
    if (!connected) return row.unconnected;
    return isInput ? row.connectedInput : row.connectedOutput;
}

ResIDT CNodeView::GetGPaneResID(ENodeAreaType area, bool isInput) {
    if (area > kAreaCentre) return 0;
    return kGroupBarPictures[area][isInput ? 0 : 1];
}

SInt16 CNodeView::GetPlugMode(std::vector<CConnection*>* cables, bool isInput, CTarnBasePlug* plug) {
    if (cables == nullptr) return kPlugModeNoCables;
    return ModeOnCables(cables, isInput, [plug](CTarnBasePlug* held) { return held == plug; });
}

SInt16 CNodeView::GetWClkPlugMode(std::vector<CConnection*>* cables, bool isInput, CTarnWClkPlug* plug) {
    // Callers always pass a list; a missing one holds nothing.
    if (cables == nullptr) return kPlugModeFree;
    return ModeOnCables(cables, isInput, [plug](CTarnBasePlug* held) {
        auto* adapter = dynamic_cast<CPlugAdapter*>(held);
        return adapter != nullptr && adapter->m_pWClkPlug == plug;
    });
}

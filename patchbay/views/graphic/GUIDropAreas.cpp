// Drop zones for moving node boxes: before the first box and after every box of each border strip a zone that
// draws nothing, or the whole strip pane while the strip is empty. While a box is dragged the zones that accept
// it are outlined in XOR, so the same call again erases the outlines.
#include <algorithm>

#include "CGUIConnectionView.h"
#include "CNodeDragAndDrop.h"
#include "CNodeView.h"
#include "LDrawingAttachments.h"
#include "LWindow.h"
#include "QDPen.h"
#include "QDShapes.h"
#include "TarnBaseNode.h"
#include "UDrawingState.h"

namespace {

struct ZoneShape {
    SInt16 width;
    SInt16 height;
    SInt32 left;
    SInt32 top;
};

// The zones of the strips, from the node record's position (x, y) and its box's size (w, h). Rows of boxes get
// zones beside them, columns zones above and below. The last zone of a strip is trimmed so it stays off the
// panel's edge.
struct StripZones {
    MessageT message;
    ZoneShape (*leading)(std::int32_t x, std::int32_t y);
    ZoneShape (*trailing)(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h);
    SInt16 trimWidth;
    SInt16 trimHeight;
    SInt32 moveRight;
    SInt32 moveDown;
};

constexpr ZoneShape RowLeading(std::int32_t x, std::int32_t y) { return {20, 112, x - 21, y}; }
constexpr ZoneShape TopTrailing(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t) {
    return {24, 112, x + w + 1, y};
}
constexpr ZoneShape BottomTrailing(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t) {
    return {23, 112, x + w + 1, y};
}
constexpr ZoneShape ColumnLeading(std::int32_t x, std::int32_t y) { return {130, 20, x, y - 22}; }
constexpr ZoneShape ColumnTrailing(std::int32_t x, std::int32_t y, std::int32_t, std::int32_t h) {
    return {130, 21, x, y + h + 1};
}

// By area: 0 left, 1 top, 2 bottom, 3 right.
constexpr StripZones kStripZones[4] = {
    {FOUR_CHAR_CODE("NdLf"), &ColumnLeading, &ColumnTrailing, 0, -1, 0, 2},
    {FOUR_CHAR_CODE("NdTp"), &RowLeading, &TopTrailing, -4, 0, 2, 0},
    {FOUR_CHAR_CODE("NdBt"), &RowLeading, &BottomTrailing, -3, 0, 2, 0},
    {FOUR_CHAR_CODE("NdRt"), &ColumnLeading, &ColumnTrailing, 0, -1, 0, 2},
};

bool Refuses(const CNodeDragAndDrop* receiver, CTarnBaseNode* node) {
    const std::vector<CTarnBaseNode*>* refused = receiver->GetRefusalNode();
    return refused != nullptr && std::find(refused->begin(), refused->end(), node) != refused->end();
}

void FrameInXor(LPane* pane) {
    if (!pane->FocusDraw()) return;
    Rect frame;
    pane->CalcLocalFrameRect(frame);
    PenNormal();
    PenSize(2, 2);
    PenMode(patXor);
    FrameRect(&frame);
}

}  // namespace

std::vector<LPane*>& CGUIConnectionView::Areas(ENodeAreaType area) const {
    switch (area) {
        case 0: return *m_pLeftAreas;
        case 1: return *m_pTopAreas;
        case 2: return *m_pBottomAreas;
        default: return *m_pRightAreas;
    }
}

std::vector<CNodeDragAndDrop*>& CGUIConnectionView::Drops(ENodeAreaType area) const {
    switch (area) {
        case 0: return *m_pLeftDrops;
        case 1: return *m_pTopDrops;
        case 2: return *m_pBottomDrops;
        default: return *m_pRightDrops;
    }
}

CNodeDragAndDrop*& CGUIConnectionView::LastDrop(ENodeAreaType area) {
    switch (area) {
        case 0: return m_pLastLeftDrop;
        case 1: return m_pLastTopDrop;
        case 2: return m_pLastBottomDrop;
        default: return m_pLastRightDrop;
    }
}

const std::vector<LPane*>& CGUIConnectionView::GetDropAreaPanes(ENodeAreaType area) const { return Areas(area); }

const std::vector<CNodeDragAndDrop*>& CGUIConnectionView::GetDropAreaReceivers(ENodeAreaType area) const {
    return Drops(area);
}

void CGUIConnectionView::CreateDropAreaPane(CNodeView* view, const strNodeInfo& info) {
    if (view == nullptr || info.area > 3) return;
    const StripZones& strip = kStripZones[info.area];
    std::vector<LPane*>& areas = Areas(info.area);
    std::vector<CNodeDragAndDrop*>& drops = Drops(info.area);
    CNodeDragAndDrop*& last = LastDrop(info.area);
    LWindow* window = GetContainingWindow();
    WindowPtr macWindow = window != nullptr ? window->GetMacWindow() : nullptr;

    auto makeZone = [&](const ZoneShape& shape) {
        SPaneInfo paneInfo;
        paneInfo.paneID = 0;
        paneInfo.width = shape.width;
        paneInfo.height = shape.height;
        paneInfo.visible = true;
        paneInfo.enabled = true;
        paneInfo.left = shape.left;
        paneInfo.top = shape.top;
        paneInfo.userCon = 0;
        paneInfo.superView = this;
        auto* pane = new LPane(paneInfo);
        pane->FinishCreate();
        auto* receiver = new CNodeDragAndDrop(macWindow, pane, strip.message);
        receiver->AddListener(this);
        pane->AddAttachment(new TAutoDeleteAttachment<CNodeDragAndDrop>(receiver));
        receiver->mSlot = static_cast<UInt32>(drops.size());
        areas.push_back(pane);
        drops.push_back(receiver);
        return receiver;
    };

    if (drops.empty()) last = makeZone(strip.leading(info.position.x, info.position.y));
    SDimension16 size;
    view->GetFrameSize(size);
    CNodeDragAndDrop* trailing = makeZone(strip.trailing(info.position.x, info.position.y, size.width, size.height));
    // A box cannot be dropped into either zone that touches it: that would leave it where it is.
    trailing->SetRefusalNode(info.node);
    last->SetRefusalNode(info.node);
    last = trailing;
}

void CGUIConnectionView::DeleteDropAreaPane() {
    for (ENodeAreaType area = 0; area <= 3; ++area) {
        for (LPane* pane : Areas(area)) delete pane;
        Areas(area).clear();
        Drops(area).clear();
        LastDrop(area) = nullptr;
        if (LPane* strip = FindPaneByID(static_cast<PaneIDT>(kLeftStripPane + area)); strip != nullptr && strip != this) {
            strip->Hide();
        }
    }
}

void CGUIConnectionView::FinishDropAreaPanes() {
    for (ENodeAreaType area = 0; area <= 3; ++area) {
        const StripZones& strip = kStripZones[area];
        if (!Areas(area).empty()) {
            LPane* zone = Areas(area).back();
            zone->ResizeFrameBy(strip.trimWidth, strip.trimHeight, false);
            zone->MoveBy(strip.moveRight, strip.moveDown, false);
        } else if (LPane* pane = FindPaneByID(static_cast<PaneIDT>(kLeftStripPane + area));
                   pane != nullptr && pane != this) {
            pane->Show();
        }
    }
}

void CGUIConnectionView::ShowDropArea(CTarnBaseNode* dragged) {
    if (!FocusDraw()) return;
    StColorPenState saved;
    static constexpr ENodeAreaType kZoneOrder[] = {1, 0, 3, 2};  // top, left, right, bottom
    for (ENodeAreaType area : kZoneOrder) {
        const std::vector<LPane*>& areas = Areas(area);
        const std::vector<CNodeDragAndDrop*>& drops = Drops(area);
        for (std::size_t i = 0; i < areas.size(); ++i) {
            if (!Refuses(drops[i], dragged)) FrameInXor(areas[i]);
        }
    }
    static constexpr ENodeAreaType kEmptyOrder[] = {1, 3, 0, 2};  // top, right, left, bottom
    for (ENodeAreaType area : kEmptyOrder) {
        if (!Areas(area).empty()) continue;
        LPane* strip = FindPaneByID(static_cast<PaneIDT>(kLeftStripPane + area));
        if (strip != nullptr && strip != this) FrameInXor(strip);
    }
    // Disabled nodes of the same model that the dragged node, unwired, could replace.
    CTarnBaseNode* base = PickOutBaseNode(dragged);
    for (const SDisableNodeInfo& record : *m_pDisableNodes) {
        CTarnBaseNode* shown = PickOutBaseNode(record.node);
        if (base != nullptr && shown != nullptr && shown->GetNodeID() == base->GetNodeID() && IsNoConnection(base)) {
            record.view->SetReplaceStatus();
        }
        record.view->Draw(nullptr);
    }
    LView::OutOfFocus(nullptr);
}

// The graphic panel's node views: creation from the node lists, the centre place, the strips' layout, keeping
// the keyboard target across rebuilds, and the model lookups every panel shares.
#include "CGUIConnectionView.h"

#include <algorithm>

#include "CNodeAdapter.h"
#include "CNodeDragAndDrop.h"
#include "CNodeView.h"
#include "CPlugSelectorWind.h"
#include "LDrawingAttachments.h"
#include "LTabGroup.h"
#include "LWindow.h"
#include "NodeViewResources.h"
#include "QDRects.h"
#include "QDRegions.h"
#include "QDShapes.h"
#include "TarnAudioNode.h"
#include "TarnMIDINode.h"
#include "TarnNodeList.h"
#include "TarnWClkNode.h"
#include "UReanimator.h"
#include "URegistrar.h"

namespace {

// A node box's size in the centre place: it keeps a 15-pixel margin inside the centre area and is placed about
// its middle (a box is about 130 x 86; 145 and 100 keep its right and bottom edges inside the margin).
constexpr std::int32_t kCentreHalfWidth = 65;
constexpr std::int32_t kCentreHalfHeight = 43;
constexpr std::int32_t kCentreMargin = 15;
constexpr std::int32_t kCentreRightReach = 145;
constexpr std::int32_t kCentreBottomReach = 100;
// Right-strip boxes are drawn this much left of their record, bottom-strip boxes this much higher, so that they
// clear the panel's scroll bars; their drop zones keep the record's position.
constexpr std::int32_t kOuterStripShift = 15;

}  // namespace

CGUIConnectionView::CGUIConnectionView() { InitConnectionView(); }

CGUIConnectionView::CGUIConnectionView(LStream* stream) : CConnectionView(stream) { InitConnectionView(); }

void CGUIConnectionView::InitConnectionView() {
    m_pTopAreas = new std::vector<LPane*>;
    m_pTopDrops = new std::vector<CNodeDragAndDrop*>;
    m_pLeftAreas = new std::vector<LPane*>;
    m_pLeftDrops = new std::vector<CNodeDragAndDrop*>;
    m_pRightAreas = new std::vector<LPane*>;
    m_pRightDrops = new std::vector<CNodeDragAndDrop*>;
    m_pBottomAreas = new std::vector<LPane*>;
    m_pBottomDrops = new std::vector<CNodeDragAndDrop*>;
    m_pDisableNodes = new std::vector<SDisableNodeInfo>;
}

CGUIConnectionView::~CGUIConnectionView() {
    // The zone panes and node views are sub panes, the receivers go with their panes, the selector windows are
    // sub commanders: only the lists are this panel's.
    delete m_pTopAreas;
    delete m_pTopDrops;
    delete m_pLeftAreas;
    delete m_pLeftDrops;
    delete m_pRightAreas;
    delete m_pRightDrops;
    delete m_pBottomAreas;
    delete m_pBottomDrops;
    delete m_pDisableNodes;
}

void CGUIConnectionView::FinishCreateSelf() {
    m_pInputSelector = dynamic_cast<CPlugSelectorWind*>(LWindow::CreateWindow(kSelectorWindowLayout, this));
    m_pOutputSelector = dynamic_cast<CPlugSelectorWind*>(LWindow::CreateWindow(kSelectorWindowLayout, this));
    for (CPlugSelectorWind* selector : {m_pInputSelector, m_pOutputSelector}) {
        if (selector == nullptr) continue;
        selector->Hide();
        selector->AddListener(this);
    }
    if (m_pInputSelector != nullptr) m_pInputSelector->SetSelectorMode(true);
    if (m_pOutputSelector != nullptr) m_pOutputSelector->SetSelectorMode(false);
    if (m_pInputSelector != nullptr && m_pOutputSelector != nullptr) {
        m_pInputSelector->SetPartner(m_pOutputSelector);
        m_pOutputSelector->SetPartner(m_pInputSelector);
    }

    // An empty strip is one drop target as a whole.
    struct Strip {
        PaneIDT pane;
        MessageT message;
        ENodeAreaType area;
    };
    static constexpr Strip kStrips[] = {{kLeftStripPane, FOUR_CHAR_CODE("NdLf"), 0},
                                        {kTopStripPane, FOUR_CHAR_CODE("NdTp"), 1},
                                        {kBottomStripPane, FOUR_CHAR_CODE("NdBt"), 2},
                                        {kRightStripPane, FOUR_CHAR_CODE("NdRt"), 3}};
    LWindow* window = GetContainingWindow();
    for (const Strip& strip : kStrips) {
        LPane* pane = FindPaneByID(strip.pane);
        if (pane == nullptr || pane == this) continue;
        auto* receiver =
            new CNodeDragAndDrop(window != nullptr ? window->GetMacWindow() : nullptr, pane, strip.message);
        receiver->AddListener(this);
        AddAttachment(new TAutoDeleteAttachment<CNodeDragAndDrop>(receiver));
        receiver->mArea = strip.area;
        receiver->mSlot = 0;
        pane->Hide();
    }

    // Tab moves between the node views: a tab group between the panel and its former super commander.
    SetSuperCommander(new LTabGroup(GetSuperCommander()));
}

std::vector<CNodeView*> CGUIConnectionView::NodeViews() const {
    std::vector<CNodeView*> views;
    for (LPane* pane : mSubPanes) {
        if (auto* view = dynamic_cast<CNodeView*>(pane)) views.push_back(view);
    }
    return views;
}

void CGUIConnectionView::SetNodeList(std::vector<strNodeInfo>* list) {
    FollowDevicesWithSelectors(list);
    CTarnBaseNode* previous = nullptr;
    bool hadTarget = false;
    if (auto* view = dynamic_cast<CNodeView*>(LCommander::GetTarget())) {
        previous = PickOutBaseNode(view->GetNode());
        hadTarget = true;
    }
    std::vector<CNodeView*> old = NodeViews();
    for (auto it = old.rbegin(); it != old.rend(); ++it) delete *it;

    m_pSaveTarget = nullptr;
    DeleteDropAreaPane();
    m_pDisableNodes->clear();
    m_pCenterNodeView = nullptr;

    if (list != nullptr) {
        for (const strNodeInfo& record : *list) {
            // A record outside the four strips and the centre has no layout: it is left off the panel.
            CNodeView* view = CreateNodeView(record);
            if (view == nullptr) continue;
            CreateDropAreaPane(view, record);
            if (hadTarget && previous != nullptr && PickOutBaseNode(record.node) == previous) m_pSaveTarget = view;
            if (m_pSaveTarget == nullptr) m_pSaveTarget = view;
            if (view->IsDisableNode()) m_pDisableNodes->push_back(SDisableNodeInfo{record.node, view});
        }
    }
    FinishDropAreaPanes();
    if (IsVisible() && hadTarget) SuperShow();
    Refresh();
}

void CGUIConnectionView::FollowDevicesWithSelectors(const std::vector<strNodeInfo>* list) {
    // The nodes the selectors listed may have gone with the rebuild (a merge frees them): each is matched by its
    // device's GUID, taken when it was opened, and never read.
    for (CPlugSelectorWind* selector : {m_pInputSelector, m_pOutputSelector}) {
        if (selector == nullptr || selector->GetNode() == nullptr) continue;
        CTarnBaseNode* now = nullptr;
        for (std::size_t i = 0; list != nullptr && i < list->size() && now == nullptr; ++i) {
            CTarnBaseNode* node = (*list)[i].node;
            if (node != nullptr && TarnDeviceGuidOf(node) == selector->GetDeviceGuid()) now = node;
        }
        selector->FollowDevice(now, GetConnectionList());
    }
}

CNodeView* CGUIConnectionView::MakeNodeView(const strNodeInfo& info, ClassCreatorFunc creator) {
    const ResIDT layout = GetNodeType(info);
    if (layout == 0) return nullptr;
    // The node-view layouts name class 'CNod'; each kind of panel makes it its own kind of view.
    URegistrar::RegisterClass(FOUR_CHAR_CODE("CNod"), creator);
    auto* view = dynamic_cast<CNodeView*>(UReanimator::CreateView(layout, this, this));
    if (view == nullptr) return nullptr;
    // The main window hears the box first, then the panel.
    view->SetMainWindow(GetMainWindow());
    view->AddListener(this);
    CPoint p = info.position;
    if (info.area == 3) p.x -= kOuterStripShift;
    if (info.area == 2) p.y -= kOuterStripShift;
    if (info.area == 4) {
        m_pCenterNodeView = view;
        view->SetPosition(CalcCenterPosition(), false);
    } else {
        view->SetPosition(p, false);
    }
    view->SetNode(info, GetConnectionList());
    view->Show();
    return view;
}

ResIDT CGUIConnectionView::GetNodeType(const strNodeInfo& info) {
    return NodeViewLayoutFor(info.area, info.sizeClass);
}

void CGUIConnectionView::ChangeNode(std::vector<strNodeInfo>* infos, std::vector<CTarnBaseNode*>* nodes) {
    if (infos == nullptr || nodes == nullptr) return;
    std::vector<CNodeView*> views = NodeViews();
    for (auto it = views.rbegin(); it != views.rend(); ++it) {
        CNodeView* view = *it;
        if (std::find(nodes->begin(), nodes->end(), view->GetNode()) == nodes->end()) continue;
        for (const strNodeInfo& record : *infos) {
            if (record.node == view->GetNode()) view->SetNode(record, GetConnectionList());
        }
    }
}

void CGUIConnectionView::RefresNodes(std::vector<CTarnBaseNode*>* nodes) {
    for (CNodeView* view : NodeViews()) {
        if (nodes == nullptr || std::find(nodes->begin(), nodes->end(), view->GetNode()) != nodes->end()) {
            view->Draw(nullptr);
        }
    }
}

void CGUIConnectionView::RefreshError() {
    for (CNodeView* view : NodeViews()) view->RefreshError();
}

void CGUIConnectionView::AttributeChanged(CTarnBaseNode* node) {
    if (node == nullptr) return;
    // Attributes belong to the device, so every view of the same device shows the change.
    auto sameDevice = [node](CTarnBaseNode* other) {
        if (other == nullptr) return false;
        return other == node || (node->GetOwner() != nullptr && other->GetOwner() == node->GetOwner());
    };
    for (CNodeView* view : NodeViews()) {
        if (sameDevice(view->GetNode())) view->RefreshNode();
    }
    for (CPlugSelectorWind* selector : {m_pInputSelector, m_pOutputSelector}) {
        if (selector != nullptr && selector->IsVisible() && sameDevice(selector->GetNode())) {
            selector->RefreshBackColor();
        }
    }
    if (IsVisible()) Draw(nullptr);
}

CTarnBaseNode* CGUIConnectionView::GetCurrentNode() {
    auto* view = dynamic_cast<CNodeView*>(LCommander::GetTarget());
    return view != nullptr ? view->GetNode() : nullptr;
}

bool CGUIConnectionView::SetSaveTarget(std::uint64_t guid) {
    for (CNodeView* view : NodeViews()) {
        CTarnAudioNode* audio = PickOutAudioNode(view->GetNode());
        if (audio != nullptr && audio->GetGuid() == guid) {
            m_pSaveTarget = view;
            SuperShow();
            return true;
        }
    }
    return false;
}

void CGUIConnectionView::SetAreaInfo(ENodeAreaType area, const Rect& r) {
    // r holds the area's origin in top and left and its height and width in bottom and right.
    if (area <= 3) {
        LPane* strip = FindPaneByID(static_cast<PaneIDT>(kLeftStripPane + area));
        if (strip == nullptr || strip == this) return;
        Rect frame;
        strip->CalcPortFrameRect(frame);
        Point corner = {frame.top, frame.left};
        strip->PortToLocalPoint(corner);
        strip->MoveBy(r.left - corner.h, r.top - corner.v, false);
        strip->ResizeFrameTo(r.right, r.bottom, false);
    } else if (area == 4) {
        m_CenterArea = Rect{r.top, r.left, static_cast<SInt16>(r.top + r.bottom),
                            static_cast<SInt16>(r.left + r.right)};
    } else if (area == 5) {
        ResizeImageTo(r.right, r.bottom, true);
    }
}

CPoint CGUIConnectionView::CalcCenterPosition(short dh, short dv) {
    SPoint32 scroll;
    GetScrollPosition(scroll);
    const std::int32_t sh = scroll.h + dh;
    const std::int32_t sv = scroll.v + dv;
    std::int32_t x = sh + mFrameSize.width / 2 - kCentreHalfWidth;
    std::int32_t y = sv + mFrameSize.height / 2 - kCentreHalfHeight;
    const Rect& c = m_CenterArea;
    x = x <= c.left + kCentreMargin ? c.left + kCentreMargin : std::min(x, c.right - kCentreRightReach);
    y = y <= c.top + kCentreMargin ? c.top + kCentreMargin : std::min(y, c.bottom - kCentreBottomReach);
    return CPoint{x, y};
}

void CGUIConnectionView::ResizeFrameBy(SInt16 dw, SInt16 dh, bool refresh) {
    LView::ResizeFrameBy(dw, dh, refresh);
    CalcRevealedRect();
    LView::OutOfFocus(nullptr);
    ReconcileFrameAndImage(refresh);
    if (m_pCenterNodeView != nullptr) m_pCenterNodeView->SetPosition(CalcCenterPosition(), false);
}

void CGUIConnectionView::ScrollImageBy(SInt32 dh, SInt32 dv, bool refresh) {
    LWindow* window = GetContainingWindow();
    if (m_pCenterNodeView != nullptr && (dh != 0 || dv != 0) && window != nullptr) {
        // The centre box keeps its place in the visible centre: its pixels move with ScrollRect and only what
        // they uncovered is drawn again.
        auto localFrame = [this](Rect& r) {
            m_pCenterNodeView->CalcPortFrameRect(r);
            r.top += 1;
            r.right -= 14;
            Point topLeft = {r.top, r.left};
            Point botRight = {r.bottom, r.right};
            PortToLocalPoint(topLeft);
            PortToLocalPoint(botRight);
            r = Rect{topLeft.v, topLeft.h, botRight.v, botRight.h};
        };
        Rect oldFrame;
        localFrame(oldFrame);
        m_pCenterNodeView->SetPosition(CalcCenterPosition(static_cast<short>(dh), static_cast<short>(dv)), false);
        Rect newFrame;
        localFrame(newFrame);
        Rect both;
        UnionRect(&oldFrame, &newFrame, &both);
        if (FocusDraw()) {
            ScrollRect(&both, static_cast<SInt16>(newFrame.left - oldFrame.left),
                       static_cast<SInt16>(newFrame.top - oldFrame.top), nullptr);
        }
        RgnHandle uncovered = NewRgn();
        RgnHandle covered = NewRgn();
        RectRgn(uncovered, &both);
        RectRgn(covered, &newFrame);
        DiffRgn(uncovered, covered, uncovered);
        // Back to port coordinates for the super view.
        Point origin = {0, 0};
        LocalToPortPoint(origin);
        OffsetRgn(uncovered, origin.h, origin.v);
        if (mSuperView != nullptr && !EmptyRgn(uncovered)) mSuperView->Draw(uncovered);
        DisposeRgn(covered);
        DisposeRgn(uncovered);
    }
    LView::ScrollImageBy(dh, dv, refresh);
}

namespace {

// Whether the commander is still in the tree under the top commander: a target saved while the panel was hidden
// may have gone away since (a dialog, another panel's rebuilt node view).
bool IsLiveCommander(const LCommander* commander) {
    std::vector<const LCommander*> pending;
    if (LCommander::GetTopCommander() != nullptr) pending.push_back(LCommander::GetTopCommander());
    while (!pending.empty()) {
        const LCommander* c = pending.back();
        pending.pop_back();
        if (c == commander) return true;
        for (const LCommander* sub : c->GetSubCommanders()) pending.push_back(sub);
    }
    return false;
}

}  // namespace

void CGUIConnectionView::SuperShow() {
    LView::SuperShow();
    if (m_pSaveTarget == nullptr || !IsLiveCommander(m_pSaveTarget)) return;
    // Restoring a node box as the target would draw its focus frame at once; it draws with the panel later. Only a
    // box is hidden meanwhile: hiding the panel or a window would hide far more than a frame.
    StPaneVisibleState hidden(dynamic_cast<CNodeView*>(m_pSaveTarget), triState_Off);
    m_pSaveTarget->RestoreTarget();
}

void CGUIConnectionView::SuperHide() {
    m_pSaveTarget = LCommander::GetTarget();
    LView::SuperHide();
}

CTarnWClkNode* CGUIConnectionView::PickOutWClkNode(CTarnBaseNode* node) {
    if (auto* adapter = dynamic_cast<CNodeAdapter*>(node)) return adapter->m_pWClkNode;
    if (auto* audio = dynamic_cast<CTarnAudioNode*>(node)) return audio->GetWClkNode();
    return nullptr;
}

CTarnAudioNode* CGUIConnectionView::PickOutAudioNode(CTarnBaseNode* node) {
    if (auto* adapter = dynamic_cast<CNodeAdapter*>(node)) return adapter->GetAudioNode();
    if (auto* audio = dynamic_cast<CTarnAudioNode*>(node)) return audio;
    if (auto* midi = dynamic_cast<CTarnMIDINode*>(node)) {
        return midi->GetOwner() != nullptr ? midi->GetOwner()->GetAudioNode() : nullptr;
    }
    return nullptr;
}

bool CGUIConnectionView::IsNoConnection(CTarnBaseNode* node) { return CNodeDragAndDrop::IsNoConnection(node); }

/*
 * Shows one node of the patchbay as a box and turns clicks, drags, drops and commands on it into
 * broadcasts for its listeners. FinishCreateSelf wires the child panes to this view; SetNode then
 * copies a record in and dresses the panes from it. Clicks on the input, output and attribute
 * areas come back through ListenToMessage and go on to ObeyCommand, so mouse and menu share its
 * checks. The disabled state and the record's area decide what the user may do. A disabled node
 * also gets a drop receiver, through which another node can replace it.
 */
#include "CNodeView.h"

#include <cstdlib>
#include <cstring>

#include "CCicnPushButton.h"
#include "CConnection.h"
#include "CDrawingAttachments.h"
#include "CLMenuAdapter.h"
#include "CNodeDragAndDrop.h"
#include "CToolTip.h"
#include "CTransParentPict.h"
#include "CaptionContrast.h"
#include "Characters.h"
#include "LCaption.h"
#include "LFocusBox.h"
#include "LMenu.h"
#include "LString.h"
#include "Menus.h"
#include "CRoutaMainWind.h"
#include "NodeMainWindow.h"
#include "NodeViewIds.h"
#include "PatchbayResourceIds.h"
#include "QDColorSpace.h"
#include "QDPen.h"
#include "QDPorts.h"
#include "QDShapes.h"
#include "RoutaCommandRecords.h"
#include "TarnBaseNode.h"
#include "TarnDeviceNames.h"
#include "TarnMessageBox.h"
#include "TarnNodeList.h"
#include "TarnPaneText.h"
#include "TarnText.h"
#include "UDrawingState.h"
#include "UMouseTracking.h"

using namespace nodeview;

namespace {

// The name shows at most this many characters; the tool tip shows it whole.
constexpr std::size_t kNameShown = 16;
// A press on the body becomes a drag once the mouse moved more than this far on either axis.
constexpr SInt16 kDragThreshold = 3;
// The tool tip of the name: how long it stays, in ticks.
constexpr UInt32 kNameTipLifetime = 300;
// The focus box sits inside the body: smaller by this much, moved in by this much.
constexpr SInt16 kFocusShrinkH = -5;
constexpr SInt16 kFocusShrinkV = -4;
constexpr SInt16 kFocusInset = 3;
// The caution icon with OK and Cancel.
constexpr UInt16 kConfirmStyle = 0x30;
constexpr short kConfirmOK = 1;

// Spreads components of 0 to 255 over QuickDraw's 0 to 65535: 255 * 257 is 65535, and 128 gives
// 32896.
RGBColor Colour16(COLORREF c) {
    return RGBColor{static_cast<UInt16>(c.red * 257), static_cast<UInt16>(c.green * 257),
                    static_cast<UInt16>(c.blue * 257)};
}

Pattern BlackPattern() {
    Pattern black;
    GetQDGlobalsBlack(&black);
    return black;
}

// The attachment is made only when the box has a body pane, so null is skipped.
void Paint(CPaintAttachment* paint, const RGBColor& colour) {
    if (paint == nullptr) return;
    paint->SetPenPattern(BlackPattern());
    paint->SetForeColor(colour);
}

// The cast gives null both for a missing pane and for one of another type, so callers can pass a
// FindPaneByID result unchecked.
void SetIcons(LPane* pane, ResIDT normal, ResIDT pushed) {
    if (auto* button = dynamic_cast<LCicnButton*>(pane)) button->SetCicns(normal, pushed);
}

// The point must be in port coordinates. A hidden pane is never hit, which matters for the master
// button that the subclasses hide.
bool HitsVisible(LPane* pane, Point port) {
    return pane != nullptr && pane->IsVisible() && pane->PointIsInFrame(port.h, port.v);
}

}  // namespace

CNodeView::CNodeView(LStream* stream) : LView(stream) {}

// The drop receiver is not a sub-pane, so the view's own teardown would not reach it.
CNodeView::~CNodeView() { delete mDropReceiver; }

// ---- making ----

void CNodeView::FinishCreateSelf() {
    // Each area gets a message of its own because ListenToMessage is not told the sender and can
    // tell the areas apart only by message.
    const std::pair<PaneIDT, MessageT> areas[] = {
        {kInputArea, msg_InputArea},
        {kOutputArea, msg_OutputArea},
        {kAttributeArea, msg_AttributeArea},
        {kStateArea, msg_StateArea},
    };
    for (const auto& [id, message] : areas) {
        if (auto* watcher = dynamic_cast<CClickWatcher*>(FindPaneByID(id))) {
            watcher->SetSingleClickMessage(message);
            watcher->AddListener(this);
        }
    }
    // Press and release send separate messages, which ListenToMessage turns into identify on and
    // off, so identifying lasts as long as the button is held.
    if (auto* identify = dynamic_cast<CCicnPushButton*>(FindPaneByID(kIdentifyButton))) {
        identify->AddListener(this);
        identify->SetPressMessage(msg_IdentifyDown);
        identify->SetReleaseMessage(msg_IdentifyUp);
    }
    if (auto* master = dynamic_cast<LControl*>(FindPaneByID(kMasterButton))) master->AddListener(this);
    if (auto* body = dynamic_cast<CTransParentPict*>(FindPaneByID(kBody))) {
        delete mPaintAttachment;
        // The pointer is kept so that Paint can recolour the body later, on a refresh or a drop
        // highlight.
        mPaintAttachment = new CPaintAttachment(nullptr, nullptr, nullptr, true);
        body->AddAttachment(mPaintAttachment);
    }
    if (LPane* shadow = FindPaneByID(kShadow)) {
        auto* attachment = new CShadowAttachment(nullptr, nullptr, nullptr, true);
        attachment->SetForeColor(Color_Shadow);
        attachment->SetPenPattern(BlackPattern());
        shadow->AddAttachment(attachment);
    }
}

// The old window stops listening before the pointer is replaced. Passing null only detaches the
// box.
void CNodeView::SetMainWindow(CRoutaMainWind* window) {
    if (mMainWindow != nullptr) RemoveListener(mMainWindow);
    mMainWindow = window;
    if (window != nullptr) AddListener(window);
}

// ---- the node ----

std::string CNodeView::DisplayName() { return TarnShownName(GetNickname(), GetModuleName(), GetElementType() == 0); }

// Reads everything afresh from the node, so SetNode and RefreshNode can share it. Panes the box
// lacks are skipped.
void CNodeView::ApplyNameColourAndPictures() {
    const std::string name = DisplayName();
    if (LPane* caption = FindPaneByID(kNameCaption)) {
        TarnSetPaneText(*caption, platform::FirstCharacters(name, kNameShown));
        while (!caption->GetAttachments().empty()) delete caption->GetAttachments().back();
        // The loop above removed the earlier tip; without it each refresh would stack another one
        // holding an old name. It clears every attachment of the caption, so nothing else hung
        // there survives a refresh.
        auto* tip = new CToolTipAttachment(msg_AnyMessage, true, this);
        tip->mTextTraits = kTxtrToolTip;
        tip->mLifetime = kNameTipLifetime;
        tip->mText = name;
        caption->AddAttachment(tip);
    }
    const RGBColor colour = Colour16(GetBackColor());
    // Only the paint changes for a disabled node; its own colour is still read, but the captions
    // then use the traits for light backgrounds.
    Paint(mPaintAttachment, IsDisableNode() ? Color_Disable : colour);
    // The captions on the box's colour, its name among them, in white or black, whichever reads better on it.
    const ResIDT traits = WhiteTextReadsBetterOn(colour) && !IsDisableNode() ? kTxtrOnDark : kTxtrOnLight;
    for (PaneIDT id : {kNameCaption, kClockCaption, kRateCaption, kThirdCaption}) {
        if (auto* caption = dynamic_cast<LCaption*>(FindPaneByID(id))) caption->SetTextTraitsID(traits);
    }
    if (auto* icon = dynamic_cast<LPicture*>(FindPaneByID(kIcon))) {
        icon->SetPictureID(static_cast<ResIDT>(GetNodeIcon() + kIconPictureBase));
    }
    if (auto* state = dynamic_cast<LPicture*>(FindPaneByID(kStatePicture))) state->SetPictureID(GetErrorPict());
}

// The record is copied, while the node it points to is not. The cables go unused here: the audio
// and MIDI boxes build their plugs from them once this returns.
void CNodeView::SetNode(const strNodeInfo& record, std::vector<CConnection*>*) {
    mNodeInfo = record;
    mNode = record.node;
    ApplyNameColourAndPictures();
    LPane* identify = FindPaneByID(kIdentifyButton);
    if (IsDisableNode()) {
        if (auto* frame = dynamic_cast<LPicture*>(FindPaneByID(kFrame))) {
            frame->SetPictureID(static_cast<ResIDT>(frame->GetPictureID() + kDisabledFrameOffset));
        }
        // The button is only given its off picture; ListenToMessage ignores its presses while the
        // node is disabled.
        SetIcons(identify, kCicnIdentifyOff, kCicnPushed);
    } else if (GetStatus() != 0) {
        // Nonzero status is also what makes GetErrorPict choose the present picture, so button and
        // state picture agree.
        SetIcons(identify, kCicnIdentify, kCicnPushed);
        if (identify != nullptr) identify->Enable();
    } else {
        SetIcons(identify, kCicnIdentifyOff, kCicnPushed);
        if (identify != nullptr) identify->Disable();
    }

    // The focus box frames the body and is drawn before everything else of the box.
    delete mFocusBox;
    // Cleared at once, so that a box without a body leaves no dangling pointer for Draw, BeTarget
    // and DontBeTarget.
    mFocusBox = nullptr;
    if (LPane* body = FindPaneByID(kBody)) {
        mFocusBox = new LFocusBox;
        mFocusBox->Enable();
        mFocusBox->AttachPane(body, false);
        // Unaligned, the box starts from the body's frame; then it is drawn just inside it.
        SDimension16 size;
        SPoint32 bodyAt;
        SPoint32 superAt;
        body->GetFrameSize(size);
        body->GetFrameLocation(bodyAt);
        // Frame locations are in port coordinates, but PlaceInSuperFrameAt counts from the
        // superview's frame. With the body at 120 and the superview at 100, the box is placed at
        // 20.
        mFocusBox->GetSuperView()->GetFrameLocation(superAt);
        mFocusBox->ResizeFrameTo(size.width, size.height, false);
        mFocusBox->PlaceInSuperFrameAt(bodyAt.h - superAt.h, bodyAt.v - superAt.v, false);
        // A body 60 wide and 40 high gives a box of 55 by 36, which then moves to (3, 3). It ends
        // at 58 and 39, inside the body on all four sides.
        mFocusBox->ResizeFrameBy(kFocusShrinkH, kFocusShrinkV, false);
        mFocusBox->MoveBy(kFocusInset, kFocusInset, false);
        // First among the sub-panes, so that it never takes a click meant for the body.
        if (LView* super = mFocusBox->GetSuperView(); super == this) {
            // Erased before it is inserted again, so the list holds the box once.
            std::erase(mSubPanes, static_cast<LPane*>(mFocusBox));
            mSubPanes.insert(mSubPanes.begin(), mFocusBox);
        }
    }

    delete mDropReceiver;
    mDropReceiver = nullptr;
    // Only a disabled node can be replaced by a drop. The receiver needs the Mac window, so a box
    // that is not yet in a window gets none.
    if (IsDisableNode()) {
        LWindow* window = GetContainingWindow();
        LPane* body = FindPaneByID(kBody);
        if (window != nullptr && body != nullptr) {
            mDropReceiver = new CNodeDragAndDrop(window->GetMacWindow(), body, msg_NodeDropped);
            // With a target node set, the receiver takes only a different, unconnected node with
            // the same node ID, and it leaves the highlight to this box through the two messages
            // below.
            mDropReceiver->mTargetNode = mNode;
            mDropReceiver->mArea = record.area;
            mDropReceiver->mHiliteMessage = msg_DropHilite;
            mDropReceiver->mUnhiliteMessage = msg_DropUnhilite;
            mDropReceiver->AddListener(this);
        }
    }
}

// The identify button, plugs, focus box and drop receiver stay as SetNode made them.
void CNodeView::RefreshNode() {
    ApplyNameColourAndPictures();
    Draw(nullptr);
}

// Redraws only when the picture really changes: a status going from 1 to 2 keeps the same picture
// and costs nothing.
void CNodeView::RefreshError() {
    auto* state = dynamic_cast<LPicture*>(FindPaneByID(kStatePicture));
    if (state == nullptr || state->GetPictureID() == GetErrorPict()) return;
    state->SetPictureID(GetErrorPict());
    Draw(nullptr);
}

// Takes a point in the superview's image and moves the box by the difference. With the superview
// at 100, scrolled by 20, the box at 130 and p.x 60, dh is 100 - 130 - 20 + 60 = 10, and the box
// lands at 140.
void CNodeView::SetPosition(const CPoint& p, bool refresh) {
    SPoint32 superFrame = {0, 0};
    SPoint32 scroll = {0, 0};
    if (mSuperView != nullptr) {
        mSuperView->GetFrameLocation(superFrame);
        mSuperView->GetScrollPosition(scroll);
    }
    SPoint32 own;
    GetFrameLocation(own);
    // In 16-bit arithmetic, as QuickDraw coordinates are.
    const auto dh = static_cast<SInt16>(superFrame.h - own.h - scroll.h + p.x);
    const auto dv = static_cast<SInt16>(superFrame.v - own.v - scroll.v + p.y);
    MoveBy(dh, dv, refresh);
}

// Returns the area's lower left corner in global coordinates, or a default point when the area is
// missing.
CPoint CNodeView::GetSelectorPosition(bool isInput) {
    LPane* area = FindPaneByID(isInput ? kInputArea : kOutputArea);
    if (area == nullptr) return {};
    Rect frame;
    area->CalcPortFrameRect(frame);
    // A Point lists v before h, so bottom comes first here, while the CPoint returned below takes
    // h first.
    Point corner{frame.bottom, frame.left};
    area->PortToGlobalPoint(corner);
    return CPoint{corner.h, corner.v};
}

// Toggles rather than sets, so a second call undoes the first. Nothing is redrawn here; the next
// Draw picks the state up.
bool CNodeView::SetReplaceStatus() {
    mReplaceStatus = !mReplaceStatus;
    return mReplaceStatus;
}

// ---- the node, as the model answers ----

bool CNodeView::IsDisableNode() { return mNode != nullptr && mNode->IsDisableNode(); }
// Like its neighbours, this gives a neutral answer when there is no node, so drawing and commands
// need no null test of their own.
bool CNodeView::IsGrayoutNode() { return mNode != nullptr && mNode->IsGrayoutNode(); }
bool CNodeView::IsErrorNode() { return mNode != nullptr && mNode->IsErrorNode() != 0; }
std::uint64_t CNodeView::GetGuid() { return mNode != nullptr ? mNode->GetGuid() : kTarnUnsetID; }
std::uint32_t CNodeView::GetStatus() { return mNode != nullptr ? mNode->GetStatus() : 0; }
ResIDT CNodeView::GetErrorPict() { return GetStatus() == 0 ? kPictAbsent : kPictPresent; }
COLORREF CNodeView::GetBackColor() { return mNode != nullptr ? mNode->GetBackColor() : COLORREF{}; }
std::uint32_t CNodeView::GetNodeIcon() { return mNode != nullptr ? mNode->GetNodeIcon() : 0; }
const char* CNodeView::GetModuleName() { return mNode != nullptr ? mNode->GetModuleName() : nullptr; }
const char* CNodeView::GetNickname() { return mNode != nullptr ? mNode->GetNickname() : nullptr; }

// A node without an owner also counts as type 0, and for type 0 neither the Control-click menu nor
// the delete command is offered.
std::uint32_t CNodeView::GetElementType() {
    const CTarnNodeList* device = mNode != nullptr ? mNode->GetOwner() : nullptr;
    return device != nullptr ? device->GetElementType() : 0;
}

// ---- drawing ----

void CNodeView::Draw(RgnHandle updateRegion) {
    // The children must be drawn first, because the dimming below works on the pixels already
    // there.
    LView::Draw(updateRegion);
    if ((IsDisableNode() || IsGrayoutNode()) && FocusDraw()) {
        StColorPenState keep;
        // A drop highlight or the replace status gives the body a two-pixel frame instead, so the
        // box is not dimmed meanwhile.
        if (!mDropHighlight && !mReplaceStatus) {
            // adMin keeps the darker of box and wash in each component: the box looks dimmed.
            Rect frame;
            CalcLocalFrameRect(frame);
            PenNormal();
            RGBForeColor(&Color_DisableMax);
            PenMode(adMin);
            PaintRect(&frame);
        } else if (LPane* body = FindPaneByID(kBody); body != nullptr && body->FocusDraw()) {
            Rect edge;
            body->CalcLocalFrameRect(edge);
            PenNormal();
            PenSize(2, 2);
            RGBForeColor(&Color_DisableEdge);
            FrameRect(&edge);
        }
    }
    // As first sub-pane the focus box may have been painted over by the body, so it is drawn again
    // on top for the target.
    if (mFocusBox != nullptr && IsTarget()) {
        mFocusBox->Show();
        mFocusBox->Draw(nullptr);
    }
}

// ---- the mouse ----

bool CNodeView::PressIsOnBodyOnly(const SMouseDownEvent& event) {
    // The event holds a global point, while the frames are tested in port coordinates. A copy is
    // converted, so the event stays as it was for later use.
    Point port = event.macEvent.where;
    GlobalToPortPoint(port);
    if (!HitsVisible(FindPaneByID(kBody), port)) return false;
    // These lie over the body, and a press on one of them must go on as a normal click instead of
    // being tracked as a drag.
    for (PaneIDT id : {kIdentifyButton, kMasterButton, kAttributeArea, kStateArea}) {
        if (HitsVisible(FindPaneByID(id), port)) return false;
    }
    return true;
}

void CNodeView::Click(SMouseDownEvent& event) {
    // A Control-click ends here even when no menu is offered, so it neither selects the box nor
    // starts a drag.
    if ((event.macEvent.modifiers & controlKey) != 0) {
        if (GetElementType() != 0) PopupDeleteNode(event);
        return;
    }
    if (!IsDisableNode() && PressIsOnBodyOnly(event)) {
        const Point start = event.macEvent.where;
        bool moved = false;
        // Waits until the button is released or the mouse leaves the threshold. From 100 to 103 is
        // still a click, 104 starts a drag. A press released in place falls through to the
        // ordinary click below.
        while (StillDown()) {
            Point now;
            GetGlobalMouse(&now);
            if (std::abs(now.h - start.h) > kDragThreshold || std::abs(now.v - start.v) > kDragThreshold) {
                moved = true;  // and the button is still down
                break;
            }
        }
        if (moved && LDropArea::DragAndDropIsPresent()) {
            DragNode(event);
            return;
        }
    }
    // The target changes before the click is passed on, so listeners hear of the selection before
    // any message the click causes.
    if (!IsTarget() && mNodeInfo.area != kAreaCentre && !IsDisableNode()) SwitchTarget(this);
    LView::Click(event);
}

void CNodeView::DragNode(SMouseDownEvent& event) {
    CNodeDragger dragger(event.macEvent);
    // Stays an empty rectangle when there is no body to measure.
    Rect bounds{};
    if (LPane* body = FindPaneByID(kBody)) {
        body->CalcPortFrameRect(bounds);
        Point topLeft{bounds.top, bounds.left};
        Point bottomRight{bounds.bottom, bounds.right};
        PortToGlobalPoint(topLeft);
        PortToGlobalPoint(bottomRight);
        // The drag wants global coordinates, so both corners were converted; a Rect is filled in
        // the order top, left, bottom, right.
        bounds = {topLeft.v, topLeft.h, bottomRight.v, bottomRight.h};
    }
    // The address of this view's own record travels with the drag, so the view must live until
    // DoDrag returns. The receiver copies the node pointer out of it during the drop.
    dragger.AddBaseNode(&mNodeInfo, &bounds);
    BroadcastMessage(msg_DragStarts, mNode);
    dragger.DoDrag();
    // DoDrag returns only when the drag is over, whether or not something was dropped, so
    // listeners get this after every start message.
    BroadcastMessage(msg_DragEnded, mNode);
}

void CNodeView::PopupDeleteNode(SMouseDownEvent& event) {
    Point where = event.macEvent.where;
    const ResIDT menuID = static_cast<ResIDT>(PatchbayResources().rMENU_DeleteNode);
    LMenu menu(menuID);
    // A pop-up menu must be in the menu list while it is tracked; hierMenu puts it there without
    // showing it in the menu bar.
    InsertMenu(menu.GetMacMenuH(), hierMenu);
    CLMenuAdapter adapter(&menu);
    // The window's timer stays paused through both the menu and the question. An early return
    // added below would have to resume it.
    NodeMainWindowPauseTimer(mMainWindow);
    // Any chosen item counts as delete, so a further menu entry would need its own test here.
    if (adapter.PopupMenuSelect(where, 0) != 0) ConfirmDeleteNode();
    // Taken out of the menu list before the local LMenu goes out of scope.
    DeleteMenu(menuID);
    NodeMainWindowResumeTimer(mMainWindow);
}

void CNodeView::ConfirmDeleteNode() {
    // Read before the question is asked, as the message box may change the target; after OK it is
    // put back before the removal is broadcast.
    LCommander* target = LCommander::GetTarget();
    if (AfxMessageBoxConfirm(kStrDeleteNodeConfirm, kConfirmStyle, 0) != kConfirmOK) return;
    if (target != nullptr) SwitchTarget(target);
    SDisposeNodeParam param;
    param.node = mNode;
    // The parameter is a local, so a listener must take what it needs before it returns.
    BroadcastMessage(msg_RemoveNode, &param);
}

// ---- commands ----

bool CNodeView::ObeyCommand(CommandT command, void* param) {
    // For a disabled node or a centre box the delete and plug commands do nothing but still return
    // true, so they do not travel on to a supercommander.
    const bool open = !IsDisableNode() && mNodeInfo.area != kAreaCentre;
    switch (command) {
        case cmd_TabSelection:
            // This is an answer, not an action: it tells whether the box may be reached with the
            // Tab key.
            return IsEnabled() && open;
        case cmd_NodeAttributes:
            // The subclass supplies the message, so an audio box and a MIDI box announce their
            // attributes differently.
            if (!IsDisableNode()) BroadcastMessage(AttributesMessage(), mNode);
            return true;
        case cmd_DeleteNode:
            if (open) ConfirmDeleteNode();
            return true;
        case cmd_InputPlugs:
            // This message carries the view itself, where the attributes message carries the node.
            if (open) BroadcastMessage(msg_ShowInputSelector, this);
            return true;
        case cmd_OutputPlugs:
            if (open) BroadcastMessage(msg_ShowOutputSelector, this);
            return true;
        default:
            return LCommander::ObeyCommand(command, param);
    }
}

// Some of these, such as close, are not handled by this box, but their status passes through it on
// the way up the command chain.
bool CNodeView::IsSaveSheetCommand(CommandT command) {
    constexpr CommandT kCommands[] = {cmd_Close,   Code("Adnd"), Code("Aply"), cmd_DeleteNode, cmd_InputPlugs,
                                      cmd_Master,  cmd_NodeAttributes, cmd_OutputPlugs, Code("Rlod"), Code("SAdo"),
                                      Code("SLst"), Code("SMid"), Code("SWcl")};
    for (CommandT c : kCommands) {
        if (c == command) return true;
    }
    return false;
}

bool CNodeView::SaveSheetOpen() const { return NodeMainWindowSaveSheetOpen(mMainWindow); }

void CNodeView::FindCommandStatus(CommandT command, bool& enabled, bool& usesMark, UInt16& mark, Str255 name) {
    // Stricter than the test in ObeyCommand: a menu command needs the box to be the target,
    // whereas a click on an area names its box by itself.
    const bool open = !IsDisableNode() && IsTarget() && mNodeInfo.area != kAreaCentre;
    switch (command) {
        case cmd_DeleteNode:
            enabled = open && GetElementType() != 0;
            break;
        case cmd_InputPlugs:
        case cmd_OutputPlugs:
            enabled = open;
            break;
        case cmd_NodeAttributes:
            enabled = IsTarget() && mNodeInfo.area != kAreaCentre;
            break;
        default:
            // The superiors answer first; the save-sheet test after the switch can still turn
            // their answer off.
            LCommander::FindCommandStatus(command, enabled, usesMark, mark, name);
            break;
    }
    // Nothing that changes or closes the document while its save sheet is open.
    if (IsSaveSheetCommand(command) && SaveSheetOpen()) enabled = false;
}

// ---- messages ----

void CNodeView::ListenToMessage(MessageT message, void* param) {
    // Clicks that stand for commands are settled first; the state area has no command and is
    // handled below.
    if (ObeyAreaClick(message)) return;
    switch (message) {
        case msg_StateArea:
            if (!IsDisableNode()) {
                CTarnBaseNode* node = mNode;
                // This passes the address of a local pointer, so the listener receives a pointer
                // to a node pointer, unlike the drag messages, which pass the node directly.
                BroadcastMessage(msg_NodeError, &node);
            }
            break;
        case msg_IdentifyDown:
        case msg_IdentifyUp:
            if (!IsDisableNode()) {
                SIdentifyNodeParam identify;
                identify.node = mNode;
                identify.on = message == msg_IdentifyDown ? 1 : 0;
                BroadcastMessage(msg_IdentifyNode, &identify);
            }
            break;
        case msg_DropHilite:
        case msg_DropUnhilite: {
            const bool on = message == msg_DropHilite;
            if (auto* frame = dynamic_cast<LPicture*>(FindPaneByID(kFrame))) {
                // The picture moves relative to its current number: SetNode added the offset for a
                // disabled node, highlighting takes it off and unhighlighting adds it again. The
                // two messages must therefore alternate, or the number drifts.
                const ResIDT id = frame->GetPictureID();
                frame->SetPictureID(static_cast<ResIDT>(on ? id - kDisabledFrameOffset : id + kDisabledFrameOffset));
            }
            SetIcons(FindPaneByID(kIdentifyButton), on ? kCicnIdentify : kCicnIdentifyOff, kCicnPushed);
            SetIcons(FindPaneByID(kMasterButton), on ? kCicnSlave : kCicnMasterOff, on ? kCicnSlave : kCicnMasterOff);
            Paint(mPaintAttachment, on ? Color_ReplaceDisable : Color_Disable);
            // Set before drawing, because Draw chooses between wash and frame by it.
            mDropHighlight = on;
            Draw(nullptr);
            break;
        }
        case msg_NodeDropped:
            if (param != nullptr) {
                SReplaceNodeParam replace;
                // The node dropped here takes the place of this box's node; swapping the two
                // fields would reverse the replacement.
                replace.replacement = static_cast<SNodeDropParam*>(param)->node;
                replace.replaced = mNode;
                BroadcastMessage(msg_ReplaceNode, &replace);
            }
            break;
        default:
            break;
    }
}

// True means the message was an area click, even if ObeyCommand then did nothing, so the caller
// looks no further.
bool CNodeView::ObeyAreaClick(MessageT message) {
    switch (message) {
        case msg_InputArea:
            ObeyCommand(cmd_InputPlugs, nullptr);
            return true;
        case msg_OutputArea:
            ObeyCommand(cmd_OutputPlugs, nullptr);
            return true;
        case msg_AttributeArea:
            ObeyCommand(cmd_NodeAttributes, nullptr);
            return true;
        default:
            return false;
    }
}

// ---- the keyboard target ----

bool CNodeView::AllowBeTarget(LCommander*) { return mNodeInfo.area != kAreaCentre; }

// Without a node no selection is announced, but the change of target still is.
void CNodeView::BeTarget() {
    if (mNode != nullptr) {
        SSelectNodeMessage selected;
        selected.guid = GetGuid();
        selected.visible = IsVisible() ? 1 : 0;
        BroadcastMessage(msg_NodeSelected, &selected);
    }
    if (mFocusBox != nullptr && IsVisible()) mFocusBox->Show();
    BroadcastMessage(msg_TargetChanged, nullptr);
}

// Only the focus box goes; no message tells listeners that the selection ended.
void CNodeView::DontBeTarget() {
    if (mFocusBox != nullptr) mFocusBox->Hide();
}

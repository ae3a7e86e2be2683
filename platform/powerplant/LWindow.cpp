#include "LWindow.h"

#include <algorithm>
#include <cstdint>
#include <map>

#include <QCoreApplication>
#include <QMetaObject>

#include "LException.h"
#include "LMenu.h"
#include "LScrollerView.h"
#include "LStream.h"
#include "QDPorts.h"
#include "QDRects.h"
#include "QDRegions.h"
#include "QDScreen.h"
#include "QDShapes.h"
#include "QDWindows.h"
#include "TarnQuickDrawQt.h"
#include "UMouseTracking.h"
#include "UReanimator.h"
#include "detail/Geometry.h"
#include "detail/WidgetRaise.h"
#include "TarnCFStringText.h"
#include "detail/WindowWidget.h"

namespace {

std::map<WindowRef, LWindow*>& windows() {
    static std::map<WindowRef, LWindow*> table;
    return table;
}

constexpr SInt16 kFrameWidth = 1;

// Whether a window ever has the keyboard: floating windows and tool tips never do.
bool TakesKeys(const LWindow& window) { return !window.IsFloating() && !window.HasAttribute(windAttr_Help); }

// The visible window nearest the front that takes keys: a modal one before the regular ones, as the layers lie.
LWindow* FrontWindowTakingKeys() {
    LWindow* front = nullptr;
    for (const auto& [ref, window] : windows()) {
        if (!window->IsVisible() || !TakesKeys(*window)) continue;
        if (front == nullptr || TarnQDWindowDepth(ref) < TarnQDWindowDepth(front->GetMacWindow())) front = window;
    }
    return front;
}

// How many windows that take keys have been shown so far, and how many had been when the last window with the
// keyboard went.
std::uint64_t gKeyWindowsShown = 0;
std::uint64_t gShownWhenTheKeyboardWent = 0;

// The window that had the keyboard has gone or hidden: once the program is back in its event loop (the window may
// be going as part of a larger change, a document replaced), the window then in front takes it, as the Mac
// activates the window that comes to the front; where no window manager runs nobody else gives it the keyboard.
// A window that takes keys shown since decides instead: whoever showed it selects it or leaves it.
void KeyboardToTheFrontWindowLater() {
    static bool pending = false;
    gShownWhenTheKeyboardWent = gKeyWindowsShown;
    if (pending || QCoreApplication::instance() == nullptr) return;
    pending = true;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [] {
            pending = false;
            if (gKeyWindowsShown != gShownWhenTheKeyboardWent) return;
            if (LWindow* front = FrontWindowTakingKeys()) front->Select();
        },
        Qt::QueuedConnection);
}

}  // namespace

LWindow::LWindow() : LCommander(LCommander::GetDefaultCommander()) { InitWindow(SWindowInfo{}); }

LWindow::LWindow(const SWindowInfo& info, LCommander* super) : LCommander(super) { InitWindow(info); }

LWindow::LWindow(LStream* stream) : LCommander(LCommander::GetDefaultCommander()) {
    SWindowInfo info;
    info.title = stream->ReadPString();
    *stream >> info.bounds.top >> info.bounds.left >> info.bounds.bottom >> info.bounds.right >> info.attributes >>
        info.minimum.width >> info.minimum.height >> info.maximum.width >> info.maximum.height;
    InitWindow(info);
}

void LWindow::InitWindow(const SWindowInfo& info) {
    mTitle = TarnUTF8OfMacRoman(info.title);
    mAttributes = info.attributes;
    mMinimum = info.minimum;
    mMaximum = info.maximum;
    mUserCon = info.userCon;
    const SInt16 width = detail::Clamp16(info.bounds.right - info.bounds.left);
    const SInt16 height = detail::Clamp16(info.bounds.bottom - info.bounds.top);
    mFrameSize = {width, height};
    mFrameLocation = {0, 0};
    mImageSize = {width, height};
    mImageLocation = {0, 0};
    mVisible = false;
    mActive = false;
    const bool help = HasAttribute(windAttr_Help);
    mMacWindow = TarnQDNewWindow(&info.bounds, help ? 0 : LWindow::kTitleBarHeight, help ? 0 : kFrameWidth,
                                 HasAttribute(windAttr_CloseBox), HasAttribute(windAttr_Resizable));
    if (mMacWindow == nullptr) {
        throw LException(-50, "window bounds are empty or too large");
    }
    windows()[mMacWindow] = this;
    CalcRevealedRect();
    mUpdateRect = mRevealedRect;
    mWidget = new detail::WindowWidget(this);
    SyncWidget();
}

LWindow::~LWindow() {
    if (mActive && TakesKeys(*this)) KeyboardToTheFrontWindowLater();
    TarnMenuBarHostGone(this);
    // Panes and subcommanders go while the port still exists.
    DeleteAllSubPanes();
    if (mWidget != nullptr) {
        mWidget->Forget();
        mWidget = nullptr;
    }
    windows().erase(mMacWindow);
    TarnQDDisposeWindow(mMacWindow);
}

LWindow* LWindow::CreateWindow(ResIDT id, LCommander* super) {
    LPane* made = UReanimator::ReadObjects(id, nullptr, super);
    auto* window = dynamic_cast<LWindow*>(made);
    if (window == nullptr) {
        delete made;
        throw LException(err_ResourceNotFound, "layout makes no window");
    }
    return window;
}

LWindow* LWindow::FetchWindowObject(WindowRef window) {
    const auto found = windows().find(window);
    return found == windows().end() ? nullptr : found->second;
}

LWindow* LWindow::FetchFrontWindow() { return FetchWindowObject(FrontWindow()); }

CGrafPtr LWindow::GetMacPort() const { return GetWindowPort(mMacWindow); }

StringPtr LWindow::GetDescriptor(Str255 outDescriptor) const {
    const std::string title = TarnMacRomanOf(mTitle);
    const std::size_t n = std::min<std::size_t>(title.size(), 255);
    outDescriptor[0] = static_cast<UInt8>(n);
    std::copy_n(title.begin(), n, outDescriptor + 1);
    return outDescriptor;
}

void LWindow::SetDescriptor(ConstStr255Param descriptor) {
    mTitle = TarnUTF8OfMacRoman(std::string(reinterpret_cast<const char*>(descriptor + 1), descriptor[0]));
    SyncWidget();
}

void LWindow::SetCFDescriptor(CFStringRef descriptor) {
    mTitle = TarnUTF8Of(descriptor);
    SyncWidget();
}

CFStringRef LWindow::CopyCFDescriptor() const { return TarnCFStringCreateWithText(mTitle); }

void LWindow::Show() {
    if (mVisible) {
        return;
    }
    mVisible = true;
    if (TakesKeys(*this)) ++gKeyWindowsShown;
    TarnQDShowWindow(mMacWindow, true);
    SuperShow();
    Refresh();
    if (mWidget != nullptr) {
        mWidget->show();
    }
    TarnOfferMenuBarHost(this);
    // A floating window comes in front of the others of its layer when shown, the newest on top, and is active, as
    // floating windows are together while the program is in front.
    if (IsFloating()) {
        TarnQDBringToFront(mMacWindow);
        Activate();
    }
    RestackLayers();
}

void LWindow::Hide() {
    if (!mVisible) {
        return;
    }
    mVisible = false;
    TarnQDShowWindow(mMacWindow, false);
    SuperHide();
    if (mWidget != nullptr) {
        mWidget->hide();
    }
    if (IsOnDuty()) {
        // The target leaves a hidden window for the one now in front.
        LWindow* front = FetchFrontWindow();
        SwitchTarget(front != nullptr && front != this ? static_cast<LCommander*>(front) : GetSuperCommander());
    }
    if (mActive && TakesKeys(*this)) KeyboardToTheFrontWindowLater();
}

int LWindow::Layer() const {
    if (HasAttribute(windAttr_Modal)) {
        return 2;
    }
    return HasAttribute(windAttr_Floating) || HasAttribute(windAttr_Help) ? 1 : 0;
}

bool LWindow::IsFloating() const { return HasAttribute(windAttr_Floating) && !HasAttribute(windAttr_Help); }

LWindow* LWindow::FetchTopFloater() {
    LWindow* top = nullptr;
    for (const auto& [ref, window] : windows()) {
        if (!window->IsFloating() || !window->IsVisible()) continue;
        if (top == nullptr || TarnQDWindowDepth(ref) < TarnQDWindowDepth(top->mMacWindow)) top = window;
    }
    return top;
}

void LWindow::RestackLayers() {
    // The window list runs front to back; the layers above the regular one are brought up from their back.
    for (int layer = 1; layer <= 2; ++layer) {
        std::vector<LWindow*> above;
        for (const auto& [ref, window] : windows()) {
            // A tool tip shows in front when it opens and is no window of a layer to keep there.
            if (window->Layer() == layer && window->IsVisible() && !window->HasAttribute(windAttr_Help)) {
                above.push_back(window);
            }
        }
        // Keep their present order: the one nearest the front goes up last.
        std::sort(above.begin(), above.end(), [](const LWindow* a, const LWindow* b) {
            return TarnQDWindowDepth(a->mMacWindow) > TarnQDWindowDepth(b->mMacWindow);
        });
        for (LWindow* window : above) {
            TarnQDBringToFront(window->mMacWindow);
            detail::RaiseWidget(window->mWidget);
        }
    }
}

void LWindow::Select() {
    TarnQDBringToFront(mMacWindow);
    // Raised by the program itself, as no window manager may be there to do it; a floating window never takes the
    // keyboard.
    if (mWidget != nullptr) {
        detail::RaiseWidget(mWidget);
        if (!IsFloating()) mWidget->activateWindow();
    }
    RestackLayers();
    // Floating windows are active together beside the front document: selecting one deactivates nothing.
    for (const auto& [ref, window] : windows()) {
        if (!IsFloating() && window != this && window->IsActive() && !window->HasAttribute(windAttr_Floating)) {
            window->Deactivate();
        }
    }
    Activate();
    if (HasAttribute(windAttr_Targetable) && !HasAttribute(windAttr_Help) && !IsOnDuty()) {
        SwitchTarget(this);
    }
}

bool LWindow::IsFront() const { return FrontWindow() == mMacWindow; }

bool LWindow::IsSelectedInLayer() const {
    // Floating windows are all active together: a click in any of them is theirs at once.
    if (Layer() == 1) return true;
    const int depth = TarnQDWindowDepth(mMacWindow);
    for (const auto& [ref, window] : windows()) {
        if (window == this || !window->IsVisible() || window->HasAttribute(windAttr_Help)) continue;
        const bool counts = Layer() == 0 ? window->Layer() == 0 : window->Layer() >= Layer();
        if (counts && TarnQDWindowDepth(ref) < depth) return false;
    }
    return true;
}

void LWindow::Activate() {
    if (!mActive) {
        mActive = true;
        SuperActivate();
        Refresh();
    }
}

void LWindow::Deactivate() {
    if (mActive) {
        mActive = false;
        SuperDeactivate();
        Refresh();
    }
}

void LWindow::ActivateSelf() {}

void LWindow::DeactivateSelf() {}

void LWindow::PutOnDuty(LCommander* newTarget) {
    LCommander::PutOnDuty(newTarget);
    if (!IsFront()) {
        Select();
    }
}

bool LWindow::AllowBeTarget(LCommander*) { return !HasAttribute(windAttr_Help); }

void LWindow::GetGlobalBounds(Rect& bounds) const {
    RgnHandle content = NewRgn();
    GetWindowRegion(mMacWindow, kWindowContentRgn, content);
    GetRegionBounds(content, &bounds);
    DisposeRgn(content);
}

void LWindow::DoSetBounds(const Rect& bounds) {
    Rect old;
    GetGlobalBounds(old);
    const SInt16 dw = detail::Clamp16((bounds.right - bounds.left) - (old.right - old.left));
    const SInt16 dh = detail::Clamp16((bounds.bottom - bounds.top) - (old.bottom - old.top));
    TarnQDSetWindowContent(mMacWindow, &bounds);
    if (dw != 0 || dh != 0) {
        ResizeFrameBy(dw, dh, false);
        mImageSize = {mFrameSize.width, mFrameSize.height};
        Refresh();
    }
    SyncWidget();
}

void LWindow::MoveWindowBy(SInt16 dh, SInt16 dv) {
    Rect bounds;
    GetGlobalBounds(bounds);
    OffsetRect(&bounds, dh, dv);
    DoSetBounds(bounds);
}

void LWindow::SetForeAndBackColors(const RGBColor* fore, const RGBColor* back) {
    if (fore != nullptr) {
        mForeColor = *fore;
    }
    if (back != nullptr) {
        mBackColor = *back;
    }
}

void LWindow::GetForeAndBackColors(RGBColor* fore, RGBColor* back) const {
    if (fore != nullptr) {
        *fore = mForeColor;
    }
    if (back != nullptr) {
        *back = mBackColor;
    }
}

void LWindow::MoveWindowTo(SInt16 left, SInt16 top) {
    Rect bounds;
    GetGlobalBounds(bounds);
    MoveWindowBy(detail::Clamp16(left - bounds.left), detail::Clamp16(top - bounds.top));
}

void LWindow::ResizeWindowBy(SInt16 dw, SInt16 dh) {
    Rect bounds;
    GetGlobalBounds(bounds);
    bounds.right = detail::Clamp16(bounds.right + dw);
    bounds.bottom = detail::Clamp16(bounds.bottom + dh);
    DoSetBounds(bounds);
}

void LWindow::ResizeWindowTo(SInt16 width, SInt16 height) {
    ResizeWindowBy(detail::Clamp16(width - mFrameSize.width), detail::Clamp16(height - mFrameSize.height));
}

void LWindow::GetMinMaxSize(Rect& minMax) const {
    minMax = {mMinimum.height, mMinimum.width, mMaximum.height, mMaximum.width};
}

void LWindow::SetMinMaxSize(const Rect& minMax) {
    mMinimum = {minMax.left, minMax.top};
    mMaximum = {minMax.right, minMax.bottom};
}

bool LWindow::CalcStandardBounds(Rect& standard) const {
    Rect bounds;
    GetGlobalBounds(bounds);
    const SInt16 width = mStandardSize.width > 0 ? mStandardSize.width : mMaximum.width;
    const SInt16 height = mStandardSize.height > 0 ? mStandardSize.height : mMaximum.height;
    standard = {bounds.top, bounds.left, detail::Clamp16(bounds.top + height), detail::Clamp16(bounds.left + width)};
    AdjustUserBounds(standard);
    return EqualRect(&standard, &bounds);
}

void LWindow::AdjustUserBounds(Rect& bounds) const {
    const SInt32 width = std::clamp<SInt32>(bounds.right - bounds.left, mMinimum.width, mMaximum.width);
    const SInt32 height = std::clamp<SInt32>(bounds.bottom - bounds.top, mMinimum.height, mMaximum.height);
    BitMap screenBits;
    const Rect screen = GetQDGlobalsScreenBits(&screenBits)->bounds;
    // The whole window keeps to the screen: its title area (the menu bar a document window holds included) and its
    // frame on every side.
    const SInt32 frame = TarnQDWindowFrameWidth(mMacWindow);
    const SInt32 topLimit = screen.top + GetMBarHeight() + TarnQDWindowTitleBarHeight(mMacWindow) + frame;
    const SInt32 leftLimit = screen.left + frame;
    const SInt32 rightLimit = screen.right - frame;
    const SInt32 bottomLimit = screen.bottom - frame;
    SInt32 top = std::max<SInt32>(bounds.top, topLimit);
    SInt32 left = bounds.left;
    const SInt32 w = std::min<SInt32>(width, rightLimit - leftLimit);
    const SInt32 h = std::min<SInt32>(height, bottomLimit - topLimit);
    left = std::clamp<SInt32>(left, leftLimit, std::max<SInt32>(leftLimit, rightLimit - w));
    top = std::clamp<SInt32>(top, topLimit, std::max<SInt32>(topLimit, bottomLimit - h));
    bounds = {detail::Clamp16(top), detail::Clamp16(left), detail::Clamp16(top + std::max<SInt32>(h, mMinimum.height)),
              detail::Clamp16(left + std::max<SInt32>(w, mMinimum.width))};
}

void LWindow::SetModifiedMark(bool modified) {
    mModified = modified;
    SyncWidget();
}

void LWindow::SetProxyPath(const std::string& path) {
    mProxyPath = path;
    SyncWidget();
}

// The super commander decides: a document closes itself (and its window) instead.
void LWindow::AttemptClose() {
    LCommander* super = GetSuperCommander();
    if (super == nullptr || super->AllowSubRemoval(this)) {
        DoClose();
    }
}

void LWindow::DoClose() { delete this; }

void LWindow::HandleClick(const EventRecord& event, SInt16 part) {
    // A floating window takes its own clicks at once (IsSelectedInLayer); one behind another floating window comes
    // to the front first, as a click brings any window forward (a drag of its title bar with the command key
    // moves it where it lies).
    const bool movesBehind = part == inDrag && (event.modifiers & cmdKey) != 0;
    if (IsFloating() && !movesBehind && FetchTopFloater() != this) {
        Select();
    }
    switch (part) {
        case inContent:
            if (!IsSelectedInLayer() && !HasAttribute(windAttr_GetSelectClick)) {
                Select();
                return;
            }
            ClickInContent(event);
            break;
        case inGrow:
            if (!IsSelectedInLayer() && !HasAttribute(windAttr_GetSelectClick)) {
                Select();
                return;
            }
            ClickInGrow(event);
            break;
        case inDrag:
            ClickInDrag(event);
            break;
        case inGoAway:
            // The close box asks through the command chain, so a window that closes otherwise (one that only
            // hides) does so here too.
            ProcessCommand(cmd_Close, nullptr);
            break;
        default:
            break;
    }
}

void LWindow::ClickInContent(const EventRecord& event) {
    if (!IsSelectedInLayer() && !HasAttribute(windAttr_Help)) {
        Select();
    }
    SMouseDownEvent down{event, event.where, false};
    GlobalToPortPoint(down.whereLocal);
    Click(down);
}

void LWindow::ClickInDrag(const EventRecord& event) {
    if ((event.modifiers & cmdKey) == 0 && !IsSelectedInLayer()) {
        Select();
    }
    // The window follows the mouse: each position moves it by what the mouse moved since the press.
    Rect start;
    GetGlobalBounds(start);
    const Point pressed = event.where;
    while (StillDown()) {
        Point now;
        GetGlobalMouse(&now);
        MoveWindowTo(detail::Clamp16(start.left + now.h - pressed.h), detail::Clamp16(start.top + now.v - pressed.v));
    }
}

void LWindow::ClickInGrow(const EventRecord& event) {
    if (!HasAttribute(windAttr_Resizable)) {
        ClickInContent(event);
        return;
    }
    Rect start;
    GetGlobalBounds(start);
    const Point pressed = event.where;
    while (StillDown()) {
        Point now;
        GetGlobalMouse(&now);
        Rect bounds = {start.top, start.left, detail::Clamp16(start.bottom + now.v - pressed.v),
                       detail::Clamp16(start.right + now.h - pressed.h)};
        AdjustUserBounds(bounds);
        DoSetBounds(bounds);
    }
}

void LWindow::SetMenuBarHeight(SInt16 height) {
    mMenuBarHeight = std::max<SInt16>(height, 0);
    TarnQDSetWindowTitleBarHeight(mMacWindow, static_cast<SInt16>(kTitleBarHeight + mMenuBarHeight));
    // The taller title area must not leave the screen, nor push the window's bottom off it: the window moves down
    // and, where the screen has not the room, is made shorter.
    Rect bounds;
    GetGlobalBounds(bounds);
    Rect kept = bounds;
    AdjustUserBounds(kept);
    if (!EqualRect(&kept, &bounds)) {
        DoSetBounds(kept);
    }
    SyncWidget();
}

bool LWindow::sPanesTrackedElsewhere = false;

void LWindow::HandleMouseMoved(const EventRecord& event) {
    Point port = event.where;
    GlobalToPortPoint(port);
    LPane* pane = FindDeepSubPaneContaining(port.h, port.v);
    if (pane == nullptr && PointIsInFrame(port.h, port.v)) {
        pane = this;
    }
    if (sPanesTrackedElsewhere) {
        if (pane != nullptr) {
            pane->AdjustMouse(port, event, nullptr);
        }
        return;
    }
    if (pane == sLastPaneMoused) {
        if (pane != nullptr) {
            pane->MouseWithin(port, event);
        }
        return;
    }
    if (sLastPaneMoused != nullptr) {
        sLastPaneMoused->MouseLeave();
    }
    sLastPaneMoused = pane;
    if (pane != nullptr) {
        pane->MouseEnter(port, event);
        pane->AdjustMouse(port, event, nullptr);
    }
}

bool LWindow::HandleMouseWheel(const EventRecord& event, SInt32 deltaH, SInt32 deltaV) {
    Point port = event.where;
    GlobalToPortPoint(port);
    LPane* pane = FindDeepSubPaneContaining(port.h, port.v);
    LScrollerView* scroller = LScrollerView::FindWheelScroller(pane != nullptr ? pane : this);
    return scroller != nullptr && scroller->WheelScroll(deltaH, deltaV);
}

void LWindow::EstablishPort() { SetPort(GetMacPort()); }

void LWindow::InvalPortRect(const Rect& portRect) {
    if (EmptyRect(&portRect)) {
        return;
    }
    if (mUpdatePending && !EmptyRect(&mUpdateRect)) {
        UnionRect(&mUpdateRect, &portRect, &mUpdateRect);
    } else {
        mUpdateRect = portRect;
    }
    mUpdatePending = true;
    if (mWidget != nullptr) {
        mWidget->update();
    }
}

void LWindow::Refresh() { InvalPortRect(mRevealedRect); }

void LWindow::UpdatePort() {
    if (!mUpdatePending) {
        return;
    }
    mUpdatePending = false;
    Rect area = mUpdateRect;
    if (!SectRect(&area, &mRevealedRect, &area)) {
        return;
    }
    GrafPtr savedPort = nullptr;
    GetPort(&savedPort);
    EstablishPort();
    SetOrigin(0, 0);
    ClipRect(&area);
    ApplyForeAndBackColors();
    EraseRect(&area);
    Draw(nullptr);
    SetOrigin(0, 0);
    Rect all = mRevealedRect;
    ClipRect(&all);
    QDFlushPortBuffer(GetMacPort(), nullptr);
    SetPort(savedPort);
    // Drawn outside an update (a progress bar while the program is busy): the screen shows it at once.
    if (mWidget != nullptr) {
        mWidget->ShowPortNow();
    }
}

void LWindow::GlobalToPortPoint(Point& point) const {
    Rect bounds;
    GetGlobalBounds(bounds);
    point.h = detail::Clamp16(point.h - bounds.left);
    point.v = detail::Clamp16(point.v - bounds.top);
}

void LWindow::PortToGlobalPoint(Point& point) const {
    Rect bounds;
    GetGlobalBounds(bounds);
    point.h = detail::Clamp16(point.h + bounds.left);
    point.v = detail::Clamp16(point.v + bounds.top);
}

bool LWindow::ObeyCommand(CommandT command, void*) {
    if (command == cmd_Close && HasAttribute(windAttr_CloseBox)) {
        AttemptClose();
        return true;
    }
    return false;
}

void LWindow::FindCommandStatus(CommandT command, bool& enabled, bool& usesMark, UInt16& mark, Str255 name) {
    if (command == cmd_Close) {
        enabled = HasAttribute(windAttr_CloseBox);
        return;
    }
    LCommander::FindCommandStatus(command, enabled, usesMark, mark, name);
}

bool LWindow::HandleKeyPress(const EventRecord& keyEvent) { return LCommander::HandleKeyPress(keyEvent); }

void LWindow::SyncWidget() {
    if (mWidget == nullptr) {
        return;
    }
    Rect bounds;
    GetGlobalBounds(bounds);
    mWidget->setWindowTitle(QString::fromUtf8(mTitle.data(), static_cast<qsizetype>(mTitle.size())) +
                            QStringLiteral("[*]"));
    mWidget->setWindowModified(mModified);
    mWidget->setWindowFilePath(QString::fromStdString(mProxyPath));
    // The widget shows the whole window: its frame and title area (drawn by the widget), then the content.
    const SInt16 frame = TarnQDWindowFrameWidth(mMacWindow);
    const SInt16 title = TarnQDWindowTitleBarHeight(mMacWindow);
    mWidget->SetContentOffset(frame, static_cast<SInt16>(frame + title));
    mWidget->setGeometry(bounds.left - frame, bounds.top - title - frame, bounds.right - bounds.left + 2 * frame,
                         bounds.bottom - bounds.top + title + 2 * frame);
}

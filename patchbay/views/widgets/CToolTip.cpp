/*
 * An attachment times how long the mouse rests on its pane and then opens a small window with the
 * tip text near the mouse. That window looks after its own end: its SpendTime closes it when its
 * time is up, the mouse leaves the pane, or another window or program comes to the front. The
 * static sToolTipWin holds the current tip, so that a new one replaces the old. Two views complete
 * the set, one that gives itself a tip and one that broadcasts single and double clicks.
 */
#include "CToolTip.h"

#include <utility>

#include "CarbonEvents.h"
#include "LHintMouseTracker.h"
#include "Processes.h"
#include "QDPen.h"
#include "QDPorts.h"
#include "QDRects.h"
#include "QDScreen.h"
#include "QDShapes.h"
#include "QDText.h"
#include "QDWindows.h"
#include "UDesktopServices.h"
#include "UDrawingState.h"
#include "UMouseTracking.h"

namespace {

constexpr EventKind kHighLevelEventKind = 23;
constexpr SInt16 kTipTextOffset = 16;  // the tip opens this far below the mouse

// Whether the program is the front process; answered is false when the process queries fail.
bool ProgramInFront(bool* answered = nullptr) {
    ProcessSerialNumber front{};
    ProcessSerialNumber current{};
    Boolean same = false;
    const bool ok = GetFrontProcess(&front) == noErr && GetCurrentProcess(&current) == noErr &&
                    SameProcess(&front, &current, &same) == noErr;
    if (answered != nullptr) {
        *answered = ok;
    }
    return ok && same;
}

// A Rect holds top and left before bottom and right, and a Point holds v before h, so each corner
// can be converted as a point.
void PortRectToGlobal(const LPane& pane, Rect& rect) {
    Point topLeft = {rect.top, rect.left};
    Point bottomRight = {rect.bottom, rect.right};
    pane.PortToGlobalPoint(topLeft);
    pane.PortToGlobalPoint(bottomRight);
    rect = {topLeft.v, topLeft.h, bottomRight.v, bottomRight.h};
}

SWindowInfo TipWindowInfo(const Rect& bounds) {
    SWindowInfo info;
    info.bounds = bounds;
    info.attributes = windAttr_Help;
    info.minimum = {1, 1};
    return info;
}

}  // namespace

CToolTipAttachment::CToolTipAttachment(LStream* stream)
    : LAttachment(stream), mBackColor(UGAColorRamp::GetColor(0)) {}

CToolTipAttachment::CToolTipAttachment(MessageT message, bool executeHost, LCommander* commander)
    : LAttachment(message, executeHost), mBackColor(UGAColorRamp::GetColor(0)), mCommander(commander) {}

// Entering the pane starts the wait, and leaving or clicking ends it. Nothing happens while the
// program is in the back or the pane is inactive.
void CToolTipAttachment::ExecuteSelf(MessageT message, void*) {
    auto* pane = dynamic_cast<LPane*>(mOwnerHost);
    if (!ProgramInFront() || pane == nullptr || !pane->IsActive()) {
        return;
    }
    switch (message) {
        case msg_MouseEntered:
            mEntryTick = TickCount();
            mArmed = true;
            break;
        case msg_MouseWithin:
            // Times are in ticks, about 60 to the second. With entry at tick 1000 and a delay of
            // 45, the first msg_MouseWithin at tick 1045 or later opens the tip.
            if (mArmed && TickCount() - mEntryTick >= mDelay) {
                CreateToolTipWindow();
                mArmed = false;  // once per stay of the mouse
            }
            break;
        case msg_MouseLeft:
        case msg_Click:
            mArmed = false;
            break;
        default:
            break;
    }
}

void CToolTipAttachment::CreateToolTipWindow() {
    auto* pane = dynamic_cast<LPane*>(mOwnerHost);
    if (pane == nullptr) {
        return;
    }
    Point mouse;
    GetGlobalMouse(&mouse);
    Rect bounds;
    bounds.top = static_cast<SInt16>(mouse.v + kTipTextOffset);
    bounds.left = mouse.h;
    {
        // The text is measured in the pane's port with the tip's own text traits, and the port's
        // colours and text settings come back at the end of the block.
        pane->FocusDraw();
        StColorState colours;
        StTextState text;
        UTextTraits::SetPortTextTraits(mTextTraits);
        FontInfo info;
        GetFontInfo(&info);
        bounds.bottom = static_cast<SInt16>(bounds.top + info.ascent + info.descent + info.leading);
        // The extra pixel makes room for the one-pixel inset at which DrawSelf starts the text.
        bounds.right = static_cast<SInt16>(bounds.left + TarnTextWidthUTF8(mText.data(), mText.size()) + 1);
    }

    Rect hot;
    pane->CalcPortFrameRect(hot);
    // The pane's frame is needed in global coordinates, as SpendTime compares it with the global
    // mouse position of events.
    PortRectToGlobal(*pane, hot);

    BitMap screenBits;
    GetQDGlobalsScreenBits(&screenBits);
    const Rect& screen = screenBits.bounds;
    if (bounds.right > screen.right) {
        OffsetRect(&bounds, static_cast<SInt16>(screen.right - bounds.right), 0);
    }
    // The left side is corrected last, so a tip wider than the screen shows the beginning of its
    // text.
    if (bounds.left < screen.left) {
        OffsetRect(&bounds, static_cast<SInt16>(screen.left - bounds.left), 0);
    }
    // The shift puts the tip's bottom on the pane's top: with a bottom at 790 and a pane top at
    // 740 it moves up by 50.
    if (bounds.bottom > screen.bottom) {
        // Above the pane instead of below the mouse.
        OffsetRect(&bounds, 0, static_cast<SInt16>(hot.top - bounds.bottom));
    }

    LWindow* owner = nullptr;
    for (LView* super = pane->GetSuperView(); super != nullptr && owner == nullptr; super = super->GetSuperView()) {
        owner = dynamic_cast<LWindow*>(super);
    }
    // A pane that has no window above it may be a window itself.
    if (owner == nullptr) {
        owner = dynamic_cast<LWindow*>(pane);
    }

    // The colour is set before the window is made, because the constructor already updates it on
    // screen.
    CToolTipWindow::sBackColor = mBackColor;
    LCommander* commander = mCommander != nullptr ? mCommander : LCommander::GetDefaultCommander();
    // The pointer is not kept here: the window registers itself in sToolTipWin and closes itself.
    new CToolTipWindow(commander, owner, bounds, hot, mText, mTextTraits, mLifetime);
    LCommander::SetDefaultCommander(commander);
}

CToolTipWindow* CToolTipWindow::sToolTipWin = nullptr;
RGBColor CToolTipWindow::sBackColor = {0xFFFF, 0xFFFF, 0xFFFF};

CToolTipWindow::CToolTipWindow(LCommander* super, LWindow* owner, const Rect& bounds, const Rect& hotRect,
                               std::string text, ResIDT textTraits, UInt32 lifetime)
    : LWindow(TipWindowInfo(bounds), super),
      mOwner(owner),
      mText(std::move(text)),
      mTextTraits(textTraits),
      mHotRect(hotRect),
      mLifetime(lifetime),
      mStartTick(0) {
    // The old tip is closed while sToolTipWin still points to it; only then does the new one take
    // its place.
    if (sToolTipWin != nullptr) {
        sToolTipWin->DoClose();
    }
    sToolTipWin = this;
    Show();
    mStartTick = TickCount();
    StartRepeating();
    Refresh();
    UpdatePort();
}

CToolTipWindow::~CToolTipWindow() {
    // The test keeps a tip that is no longer the current one from clearing the pointer to its
    // successor.
    if (sToolTipWin == this) {
        sToolTipWin = nullptr;
    }
}

void CToolTipWindow::DrawSelf() {
    Rect frame;
    CalcLocalFrameRect(frame);
    StColorState colours;
    StTextState text;
    RGBBackColor(&sBackColor);
    EraseRect(&frame);
    UTextTraits::SetPortTextTraits(mTextTraits);
    MoveTo(static_cast<SInt16>(frame.left + 1), static_cast<SInt16>(frame.bottom - 2));
    TarnDrawTextUTF8(mText.data(), mText.size());
}

// A click on the tip goes on to the window it was opened for, as if the tip were not in the way.
// Without an owner it is dropped.
void CToolTipWindow::HandleClick(const EventRecord& event, SInt16 part) {
    if (mOwner != nullptr) {
        mOwner->HandleClick(event, part);
    }
}

void CToolTipWindow::SpendTime(const EventRecord& event) {
    // A lifetime of 0 sets no time limit.
    if (mLifetime != 0 && TickCount() - mStartTick >= mLifetime) {
        DoClose();
        return;
    }
    // A high-level event carries its event ID in the where field, not a mouse position, so it
    // cannot be tested against the hot rectangle.
    if (event.what == kHighLevelEventKind) {
        return;
    }
    bool answered = false;
    const bool inFront = ProgramInFront(&answered);
    // When the process queries fail, the tip stays and the next call asks again.
    if (!answered) {
        return;
    }
    if (inFront && PtInRect(event.where, &mHotRect) && LWindow::FetchFrontWindow() == this) {
        return;
    }
    DoClose();
}

CTipinStaticText::CTipinStaticText(LStream* stream)
    : LView(stream), LAttachment(msg_AnyMessage, true), LCommander(LCommander::GetDefaultCommander()) {
    // The view is an attachment of itself, added without ownership so that its list does not
    // delete it; the destructor takes it off again.
    LView::AddAttachment(this, nullptr, false);
}

CTipinStaticText::CTipinStaticText(const SPaneInfo& pane, const SViewInfo& view)
    : LView(pane, view), LAttachment(msg_AnyMessage, true), LCommander(LCommander::GetDefaultCommander()) {
    LView::AddAttachment(this, nullptr, false);
}

CTipinStaticText::~CTipinStaticText() { LView::RemoveAttachment(this); }

bool CTipinStaticText::Execute(MessageT message, void*) {
    // The tip is attached at the first cursor adjustment over the view, and the null test keeps
    // later ones from adding another. Its lifetime of 300 ticks is about five seconds.
    if (message == msg_AdjustCursor && mToolTip == nullptr) {
        mToolTip = new CToolTipAttachment(msg_AnyMessage, true, this);
        mToolTip->mLifetime = 300;
        mToolTip->mText = "Tool Tip Hint";
        LView::AddAttachment(mToolTip);
    }
    return true;
}

// The subpanes get the press first. A double click calls SingleClicked for its first press and
// DoubleClicked for its second, so a listener to both messages hears both.
void CClickWatcher::Click(SMouseDownEvent& event) {
    LView::Click(event);
    if (LPane::GetClickCount() == 1) {
        SingleClicked();
    } else {
        DoubleClicked();
    }
}

void CClickWatcher::DoubleClicked() {
    // A message of 0 means that nothing is broadcast.
    if (mDoubleClickMessage != 0) {
        BroadcastMessage(mDoubleClickMessage, this);
    }
}

void CClickWatcher::SingleClicked() {
    if (mSingleClickMessage != 0) {
        BroadcastMessage(mSingleClickMessage, this);
    }
}

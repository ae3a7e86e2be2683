// Tool tips: an attachment that opens a one-line tip window once the mouse has rested on its pane, the tip window
// that closes itself when the mouse leaves, another window or program comes in front or its lifetime ends, a view
// that carries a fixed tip, and a view that reports single and double clicks.
#pragma once

#include <string>

#include "LAttachment.h"
#include "LBroadcaster.h"
#include "LCommander.h"
#include "LPeriodical.h"
#include "LWindow.h"

class CToolTipAttachment : public LAttachment {
public:
    // From a layout: the attachment's data only.
    explicit CToolTipAttachment(LStream* stream);
    // A null commander makes the tip window under the default commander.
    CToolTipAttachment(MessageT message, bool executeHost, LCommander* commander);

    virtual void CreateToolTipWindow();

    // The tip as the model keeps texts (UTF-8): measured and shown with every character it has.
    std::string mText;
    ResIDT mTextTraits = 0;
    RGBColor mBackColor;
    UInt32 mDelay = 60;
    UInt32 mLifetime = 0;  // ticks; 0 keeps the tip until the mouse leaves

protected:
    void ExecuteSelf(MessageT message, void* param) override;

private:
    UInt32 mEntryTick = 0;
    bool mArmed = false;
    LCommander* mCommander = nullptr;
};

class CToolTipWindow : public LWindow, public LPeriodical {
public:
    // Closes the open tip, then shows this one at bounds (global) at once.
    CToolTipWindow(LCommander* super, LWindow* owner, const Rect& bounds, const Rect& hotRect, std::string text,
                   ResIDT textTraits, UInt32 lifetime);
    ~CToolTipWindow() override;

    void HandleClick(const EventRecord& event, SInt16 part) override;
    void SpendTime(const EventRecord& event) override;

    const std::string& GetText() const { return mText; }
    const Rect& GetHotRect() const { return mHotRect; }
    LWindow* GetOwner() const { return mOwner; }

    // The open tip, or null; what the next tip erases its background with.
    static CToolTipWindow* sToolTipWin;
    static RGBColor sBackColor;

protected:
    void DrawSelf() override;

private:
    LWindow* mOwner;
    std::string mText;
    ResIDT mTextTraits;
    Rect mHotRect;
    UInt32 mLifetime;
    UInt32 mStartTick;
};

// A view with the tip "Tool Tip Hint": it attaches itself to itself and, on the first cursor adjustment, gives
// itself the tip's attachment (only one: later adjustments keep it).
class CTipinStaticText : public LView, public LAttachment, public LCommander {
public:
    explicit CTipinStaticText(LStream* stream);
    CTipinStaticText(const SPaneInfo& pane, const SViewInfo& view);
    ~CTipinStaticText() override;

    bool Execute(MessageT message, void* param) override;
    CToolTipAttachment* GetToolTip() const { return mToolTip; }

protected:
    void ExecuteSelf(MessageT, void*) override {}

private:
    CToolTipAttachment* mToolTip = nullptr;
};

// A view that broadcasts one message on a single click and another on a double (or triple...) click, with itself
// as the parameter; 0 broadcasts nothing.
class CClickWatcher : public LView, public LBroadcaster {
public:
    static constexpr ClassIDT class_ID = 0x436C5774;  // 'ClWt'

    explicit CClickWatcher(LStream* stream) : LView(stream) {}
    CClickWatcher(const SPaneInfo& pane, const SViewInfo& view) : LView(pane, view) {}

    void SetSingleClickMessage(MessageT message) { mSingleClickMessage = message; }
    void SetDoubleClickMessage(MessageT message) { mDoubleClickMessage = message; }
    void Click(SMouseDownEvent& event) override;
    virtual void DoubleClicked();
    virtual void SingleClicked();

private:
    MessageT mSingleClickMessage = 0;
    MessageT mDoubleClickMessage = 0;
};

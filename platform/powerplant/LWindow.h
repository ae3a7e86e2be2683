// A window: the top of a pane tree and a commander. On screen it is one top-level Qt widget showing the pixels of
// the window's QuickDraw port; the pane tree draws into that port, and the widget's mouse and key events come
// back here as Mac events.
#pragma once

#include <memory>
#include <string>

#include "LCommander.h"
#include "LView.h"
#include "TarnQuickDraw.h"

namespace detail {
class WindowWidget;
}

// Window attributes of layouts and of the constructor.
enum : UInt32 {
    windAttr_Modal = 0x80000000,
    windAttr_Floating = 0x40000000,
    windAttr_Regular = 0x20000000,
    windAttr_CloseBox = 0x00000001,
    windAttr_Resizable = 0x00000002,
    windAttr_Zoomable = 0x00000004,
    windAttr_Targetable = 0x00000010,
    windAttr_GetSelectClick = 0x00000020,
    windAttr_HideOnSuspend = 0x00000040,
    // A tool-tip window: no frame, never activated, never the target.
    windAttr_Help = 0x00000100,
};

struct SWindowInfo {
    std::string title;
    Rect bounds = {40, 40, 240, 340};  // the content in global coordinates
    UInt32 attributes = windAttr_Regular | windAttr_CloseBox | windAttr_Targetable;
    SDimension16 minimum = {64, 64};
    SDimension16 maximum = {32767, 32767};
    SInt32 userCon = 0;
};

class LWindow : public LView, public LCommander {
public:
    static constexpr ClassIDT class_ID = 0x77696E64;  // 'wind'

    LWindow();
    LWindow(const SWindowInfo& info, LCommander* super);
    // From a layout (PPobLayout::Window): title, bounds, attributes, minimum and maximum size.
    explicit LWindow(LStream* stream);
    ~LWindow() override;

    // Makes the window of layout id under the commander; throws when the layout does not make a window.
    static LWindow* CreateWindow(ResIDT id, LCommander* super);
    // The window object of a window reference, or null when it is not one of these.
    static LWindow* FetchWindowObject(WindowRef window);
    // The front-most visible window, or null.
    static LWindow* FetchFrontWindow();

    WindowRef GetMacWindow() const { return mMacWindow; }
    CGrafPtr GetMacPort() const;
    UInt32 GetAttributes() const { return mAttributes; }
    bool HasAttribute(UInt32 attribute) const { return (mAttributes & attribute) != 0; }

    StringPtr GetDescriptor(Str255 outDescriptor) const override;
    void SetDescriptor(ConstStr255Param descriptor) override;
    // The title with every character, as the title bar and the window system show it.
    void SetCFDescriptor(CFStringRef descriptor) override;
    CFStringRef CopyCFDescriptor() const override;

    // The colours the window's panes draw and erase with (black on white until set); a null colour stays.
    void SetForeAndBackColors(const RGBColor* fore, const RGBColor* back);
    void GetForeAndBackColors(RGBColor* fore, RGBColor* back) const override;

    // Showing, selecting, activating.
    void Show() override;
    void Hide() override;
    virtual void Select();
    bool IsFront() const;
    void Activate() override;
    void Deactivate() override;

    // Bounds: of the content, in global coordinates.
    void GetGlobalBounds(Rect& bounds) const;
    virtual void DoSetBounds(const Rect& bounds);
    void MoveWindowBy(SInt16 dh, SInt16 dv);
    void MoveWindowTo(SInt16 left, SInt16 top);
    void ResizeWindowBy(SInt16 dw, SInt16 dh);
    void ResizeWindowTo(SInt16 width, SInt16 height);
    void GetMinMaxSize(Rect& minMax) const;
    void SetMinMaxSize(const Rect& minMax);
    void SetStandardSize(SDimension16 size) { mStandardSize = size; }
    SDimension16 GetStandardSize() const { return mStandardSize; }
    virtual bool CalcStandardBounds(Rect& standard) const;
    // Keeps bounds inside the minimum and maximum size and the screen below the menu bar.
    virtual void AdjustUserBounds(Rect& bounds) const;

    // The modified mark of the title bar and the file the window's title stands for.
    void SetModifiedMark(bool modified);
    bool GetModifiedMark() const { return mModified; }
    void SetProxyPath(const std::string& path);
    const std::string& GetProxyPath() const { return mProxyPath; }

    virtual void AttemptClose();
    virtual void DoClose();

    // Events from the screen: a press in the content or the title bar, a key, a change of size.
    virtual void HandleClick(const EventRecord& event, SInt16 part);
    virtual void ClickInContent(const EventRecord& event);
    // A press in the title bar: brings the window to the front (unless the command key is down, which moves a
    // window without bringing it to the front), then the window follows the mouse until the button is released.
    virtual void ClickInDrag(const EventRecord& event);
    // A press in the grow box of a resizable window: its size follows the mouse until the button is released.
    virtual void ClickInGrow(const EventRecord& event);
    // Whether a click in the window is its own at once, rather than selecting it first: a regular window with
    // no regular window before it (floating windows always lie above regular ones and never take their
    // selection), every floating window (they are active together), a modal window with no modal one before it.
    bool IsSelectedInLayer() const;
    void HandleMouseMoved(const EventRecord& event);
    // A turn of the mouse wheel at the event's place (eighths of a degree, 120 a notch): the scroller of the
    // pane under the mouse moves its view; false when none could.
    bool HandleMouseWheel(const EventRecord& event, SInt32 deltaH, SInt32 deltaV);
    // Set while a periodical mouse tracker tells panes that the mouse entered, stays within or left them; mouse
    // moves over a window then only adjust the cursor, so that each pane hears of the mouse once.
    static bool sPanesTrackedElsewhere;

    // Drawing: the port becomes current; UpdatePort draws what was invalidated and shows it.
    virtual void EstablishPort();
    void UpdatePort() override;
    void InvalPortRect(const Rect& portRect);
    bool NeedsUpdate() const { return mUpdatePending; }
    void Refresh() override;
    void GlobalToPortPoint(Point& point) const;
    void PortToGlobalPoint(Point& point) const;

    bool ObeyCommand(CommandT command, void* param) override;
    void FindCommandStatus(CommandT command, bool& enabled, bool& usesMark, UInt16& mark, Str255 name) override;
    bool HandleKeyPress(const EventRecord& keyEvent) override;

    // The Qt widget that shows the window (the stand-in's own extension).
    detail::WindowWidget* GetWidget() const { return mWidget; }
    // The stand-in's own: the height of the program's menu bar when this window holds it below its title bar
    // (0: it holds none). The title area grows by as much and the window moves down when it would leave the
    // screen.
    void SetMenuBarHeight(SInt16 height);
    SInt16 GetMenuBarHeight() const { return mMenuBarHeight; }
    // Height of the title bar proper, and the windows' layers (0 regular, 1 floating, 2 modal) bottom to top.
    static constexpr SInt16 kTitleBarHeight = 22;
    int Layer() const;
    // A floating window (a palette, not a tool tip), and the front-most visible one, or null.
    bool IsFloating() const;
    static LWindow* FetchTopFloater();

protected:
    void FinishCreateSelf() override {}
    void ActivateSelf() override;
    void DeactivateSelf() override;
    void PutOnDuty(LCommander* newTarget) override;
    bool AllowBeTarget(LCommander* newTarget) override;

private:
    void InitWindow(const SWindowInfo& info);
    void SyncWidget();
    // Brings the floating, then the modal windows back above the regular ones, on the screen and in the
    // window list, keeping their own order.
    static void RestackLayers();

    WindowRef mMacWindow = nullptr;
    detail::WindowWidget* mWidget = nullptr;
    std::string mTitle;  // UTF-8
    UInt32 mAttributes = 0;
    SDimension16 mMinimum = {64, 64};
    SDimension16 mMaximum = {32767, 32767};
    SDimension16 mStandardSize = {0, 0};
    std::string mProxyPath;
    SInt16 mMenuBarHeight = 0;
    bool mModified = false;
    bool mUpdatePending = true;
    RGBColor mForeColor = {0, 0, 0};
    RGBColor mBackColor = {0xFFFF, 0xFFFF, 0xFFFF};
    Rect mUpdateRect = {0, 0, 0, 0};
};

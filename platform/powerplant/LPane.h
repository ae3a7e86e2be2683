// A pane: a rectangle of a window that draws itself and takes clicks. Panes are plain objects in a tree of views;
// the window draws the whole tree into its port. A pane's frame is kept in port coordinates (the window's);
// local coordinates are those of its super view's image, which is what drawing sees after FocusDraw.
#pragma once

#include "CFString.h"
#include "LAttachment.h"
#include "PPTypes.h"

class LView;
class LStream;
class LWindow;

class LPane : public LAttachable {
public:
    static LPane* sLastPaneMoused;
    static LPane* sLastPaneClicked;
    static SInt16 sBitDepth;
    static bool sDeviceHasColor;
    static SInt16 sClickCount;
    static LView* sDefaultView;

    LPane();
    explicit LPane(const SPaneInfo& info);
    // From a layout: the pane info as UPPob writes it; attaches to the default view.
    explicit LPane(LStream* stream);
    ~LPane() override;

    static LView* GetDefaultView() { return sDefaultView; }
    static void SetDefaultView(LView* view) { sDefaultView = view; }
    static SInt16 GetClickCount() { return sClickCount; }
    static LPane* GetLastPaneMoused() { return sLastPaneMoused; }
    static void SetLastPaneMoused(LPane* pane) { sLastPaneMoused = pane; }

    // Called once the whole layout exists (sub panes are made before their view finishes).
    void FinishCreate();
    bool IsFinished() const { return mFinished; }

    PaneIDT GetPaneID() const { return mPaneID; }
    void SetPaneID(PaneIDT id) { mPaneID = id; }
    SInt32 GetUserCon() const { return mUserCon; }
    void SetUserCon(SInt32 userCon) { mUserCon = userCon; }
    LView* GetSuperView() const { return mSuperView; }
    virtual void PutInside(LView* superView, bool orient = true);
    LWindow* GetContainingWindow() const;

    // The descriptor is a pane's text (a window's title, a button's label); the value its number.
    virtual StringPtr GetDescriptor(Str255 outDescriptor) const;
    virtual void SetDescriptor(ConstStr255Param descriptor);
    // The descriptor as Unicode text. Panes that show any character (windows, captions, edit fields) keep it whole;
    // the others keep its Mac Roman form, "?" for each character Mac Roman lacks. Copy gives a new string the
    // caller releases.
    virtual void SetCFDescriptor(CFStringRef descriptor);
    virtual CFStringRef CopyCFDescriptor() const;
    virtual SInt32 GetValue() const { return 0; }
    virtual void SetValue(SInt32) {}

    // Geometry.
    void GetFrameSize(SDimension16& size) const { size = mFrameSize; }
    void GetFrameLocation(SPoint32& location) const { location = mFrameLocation; }
    bool CalcPortFrameRect(Rect& frame) const;
    bool CalcLocalFrameRect(Rect& frame) const;
    virtual void CalcRevealedRect();
    const Rect& GetRevealedRect() const { return mRevealedRect; }
    void PortToLocalPoint(Point& point) const;
    void LocalToPortPoint(Point& point) const;
    void GlobalToPortPoint(Point& point) const;
    void PortToGlobalPoint(Point& point) const;
    virtual bool PointIsInFrame(SInt32 h, SInt32 v) const;
    virtual bool IsHitBy(SInt32 h, SInt32 v);
    void GetFrameBinding(SBooleanRect& binding) const { binding = mFrameBinding; }
    void SetFrameBinding(const SBooleanRect& binding) { mFrameBinding = binding; }

    virtual void MoveBy(SInt32 dh, SInt32 dv, bool refresh);
    void PlaceInSuperFrameAt(SInt32 h, SInt32 v, bool refresh);
    void PlaceInSuperImageAt(SInt32 h, SInt32 v, bool refresh);
    virtual void ResizeFrameBy(SInt16 dw, SInt16 dh, bool refresh);
    void ResizeFrameTo(SInt16 width, SInt16 height, bool refresh);
    // The super view changed size by (dw, dh): bound edges follow.
    virtual void AdaptToSuperFrameSize(SInt32 dw, SInt32 dh, bool refresh);
    // The super view's image moved by (dh, dv) in port coordinates.
    virtual void AdaptToNewSurroundings();

    // Visibility, activity and enabling: a pane is shown (active, enabled) when it is and its super view is.
    virtual void Show();
    virtual void Hide();
    bool IsVisible() const;
    bool IsVisibleSelf() const { return mVisible; }
    virtual void SuperShow() { ShowSelf(); }
    virtual void SuperHide() { HideSelf(); }
    virtual void Activate();
    virtual void Deactivate();
    bool IsActive() const;
    virtual void SuperActivate() { ActivateSelf(); }
    virtual void SuperDeactivate() { DeactivateSelf(); }
    virtual void Enable();
    virtual void Disable();
    bool IsEnabled() const;
    virtual void SuperEnable() { EnableSelf(); }
    virtual void SuperDisable() { DisableSelf(); }

    // Drawing.
    virtual void Refresh();
    virtual void RefreshRect(const Rect& portRect);
    virtual void DontRefresh(bool) {}
    virtual void Draw(RgnHandle updateRegion);
    virtual bool FocusDraw(LPane* subPane = nullptr);
    virtual bool FocusExposed(bool alwaysFocus = false);
    static void OutOfFocus(LView* view);
    virtual void ApplyForeAndBackColors() const;
    virtual void GetForeAndBackColors(RGBColor* fore, RGBColor* back) const;
    virtual void UpdatePort();

    // Mouse.
    virtual void Click(SMouseDownEvent& event);
    virtual void AdjustMouse(Point portMouse, const EventRecord& event, RgnHandle mouseRegion);
    virtual void MouseEnter(Point portMouse, const EventRecord& event);
    virtual void MouseWithin(Point portMouse, const EventRecord& event);
    virtual void MouseLeave();

protected:
    virtual void FinishCreateSelf() {}
    virtual void DrawSelf() {}
    virtual void ClickSelf(const SMouseDownEvent&) {}
    virtual void AdjustMouseSelf(Point portMouse, const EventRecord& event, RgnHandle mouseRegion);
    virtual void ShowSelf() {}
    virtual void HideSelf() {}
    virtual void ActivateSelf() {}
    virtual void DeactivateSelf() {}
    virtual void EnableSelf() {}
    virtual void DisableSelf() {}
    // The super view's origin in port coordinates (where local (0, 0) lies).
    SPoint32 SuperImageOrigin() const;

    PaneIDT mPaneID = 0;
    SDimension16 mFrameSize = {0, 0};
    SPoint32 mFrameLocation = {0, 0};
    SInt32 mUserCon = 0;
    LView* mSuperView = nullptr;
    SBooleanRect mFrameBinding = {false, false, false, false};
    Rect mRevealedRect = {0, 0, 0, 0};
    bool mVisible = true;
    bool mActive = true;
    bool mEnabled = true;

private:
    bool mFinished = false;
    void InitPane(const SPaneInfo& info);
};

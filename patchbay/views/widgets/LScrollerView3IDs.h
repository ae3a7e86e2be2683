// A scroller with its own scroll bars that scrolls a main view and, with it, two companions: one that follows the
// vertical scrolling (row labels) and one that follows the horizontal scrolling (a column header). While a thumb
// is dragged the bars keep their ranges; they are set again when it is released.
#pragma once

#include "LBroadcaster.h"
#include "LView.h"

class LScrollBar;

class LScrollerView3IDs : public LView, public LListener {
public:
    static constexpr ClassIDT class_ID = FOUR_CHAR_CODE("SclV");
    static constexpr SInt16 kDefaultBarThickness = 16;

    LScrollerView3IDs();
    // From a layout: the view's data (its image width, taken as 16 bits, is the bar thickness), the four
    // indents, the main view ID, the live-scrolling flag and the two companion IDs.
    explicit LScrollerView3IDs(LStream* stream);
    LScrollerView3IDs(const SPaneInfo& paneInfo, const SViewInfo& viewInfo, SInt16 horizBarLeftIndent,
                      SInt16 horizBarRightIndent, SInt16 vertBarTopIndent, SInt16 vertBarBottomIndent,
                      SInt16 barThickness, LView* mainView, LView* verticalCompanion, LView* horizontalCompanion,
                      bool liveScrolling);
    // No views and no bars; the other scroller's bar thickness.
    LScrollerView3IDs(const LScrollerView3IDs& other);
    LScrollerView3IDs& operator=(const LScrollerView3IDs&) = delete;

    virtual void InstallView(LView* mainView, LView* verticalCompanion, LView* horizontalCompanion);
    virtual void AdjustScrollBars();
    // The companions follow a scroll position the main view reached by itself.
    virtual void Adjust_R_C(SPoint32 oldScrollPosition);
    void ListenToMessage(MessageT message, void* param) override;
    virtual void VertScroll(SInt16 part);
    virtual void HorizScroll(SInt16 part);
    virtual void ThumbScroll(LScrollBar* bar, SInt32 value);
    virtual void InvalidateBorder();

    void ResizeFrameBy(SInt16 dw, SInt16 dh, bool refresh) override;
    void SubImageChanged(LView* subView) override;
    // Fits a subpane inside the border and the bars in the directions asked.
    virtual void ExpandSubPane(LPane* pane, bool horizontally, bool vertically);

    LView* GetMainView() const { return mMainView; }
    LView* GetVerticalCompanion() const { return mVerticalCompanion; }
    LView* GetHorizontalCompanion() const { return mHorizontalCompanion; }
    LScrollBar* GetVerticalBar() const { return mVerticalBar; }
    LScrollBar* GetHorizontalBar() const { return mHorizontalBar; }
    SInt16 GetBarThickness() const { return mBarThickness; }
    // Set when a thumb drag moves the views (the thumb's 205); cleared once they moved.
    void SetThumbTracking(bool tracking) { mThumbTracking = tracking; }

protected:
    void DrawSelf() override;
    void FinishCreateSelf() override;
    void ActivateSelf() override { InvalidateBorder(); }
    void DeactivateSelf() override { InvalidateBorder(); }

    void MakeScrollBars(SInt16 horizBarLeftIndent, SInt16 horizBarRightIndent, SInt16 vertBarTopIndent,
                        SInt16 vertBarBottomIndent, bool liveScrolling);

private:
    // Scrolls by a number of units along one bar; the companion of that direction moves with the main view.
    void ScrollUnits(LScrollBar* bar, SInt16 part, bool vertical);
    // Both bars hidden for a scope.
    void AdjustScrollBarsHidden();

    LView* mMainView = nullptr;
    LView* mVerticalCompanion = nullptr;
    LView* mHorizontalCompanion = nullptr;
    LScrollBar* mVerticalBar = nullptr;
    LScrollBar* mHorizontalBar = nullptr;
    PaneIDT mMainViewID = -1;
    PaneIDT mVerticalCompanionID = -1;
    PaneIDT mHorizontalCompanionID = -1;
    SInt16 mBarThickness = kDefaultBarThickness;
    bool mThumbTracking = false;
};

// A view: a pane that holds sub panes, in order (later ones lie on top), over an image that may be larger than
// its frame and scrolled. Its sub panes' frames move with the image.
#pragma once

#include <vector>

#include "LPane.h"

class LView : public LPane {
public:
    LView();
    LView(const SPaneInfo& paneInfo, const SViewInfo& viewInfo);
    // From a layout: pane info, then view info.
    explicit LView(LStream* stream);
    ~LView() override;

    const std::vector<LPane*>& GetSubPanes() const { return mSubPanes; }
    virtual void AddSubPane(LPane* sub);
    virtual void RemoveSubPane(LPane* sub);
    void DeleteAllSubPanes();

    // The first pane with the id in this view's tree (the view itself included), breadth of the tree in order.
    virtual LPane* FindPaneByID(PaneIDT id);
    // The top-most visible sub pane whose frame holds the port point, one level down.
    virtual LPane* FindSubPaneHitBy(SInt32 h, SInt32 v) const;
    // The deepest visible pane holding the port point, or null when no sub pane does.
    virtual LPane* FindDeepSubPaneContaining(SInt32 h, SInt32 v) const;

    // The image.
    void GetImageSize(SDimension32& size) const { size = mImageSize; }
    void GetImageLocation(SPoint32& location) const { location = mImageLocation; }
    void GetScrollPosition(SPoint32& position) const;
    void GetScrollUnit(SPoint32& unit) const { unit = mScrollUnit; }
    void SetScrollUnit(const SPoint32& unit) { mScrollUnit = unit; }
    virtual void ResizeImageTo(SInt32 width, SInt32 height, bool refresh);
    virtual void ResizeImageBy(SInt32 dw, SInt32 dh, bool refresh);
    virtual void ScrollImageBy(SInt32 dh, SInt32 dv, bool refresh);
    virtual void ScrollImageTo(SInt32 left, SInt32 top, bool refresh);
    // Scrolls without revealing anything outside the image; false when nothing moved.
    virtual bool ScrollPinnedImageBy(SInt32 dh, SInt32 dv, bool refresh);
    bool ScrollPinnedImageTo(SInt32 left, SInt32 top, bool refresh);
    // Scrolls so that no more than the overhang of empty space shows past the image's bottom-right.
    virtual void ReconcileFrameAndImage(bool refresh);
    virtual void SubImageChanged(LView*) {}

    void CalcRevealedRect() override;
    void MoveBy(SInt32 dh, SInt32 dv, bool refresh) override;
    void ResizeFrameBy(SInt16 dw, SInt16 dh, bool refresh) override;
    void AdaptToNewSurroundings() override;
    bool FocusDraw(LPane* subPane = nullptr) override;
    void Draw(RgnHandle updateRegion) override;
    void Click(SMouseDownEvent& event) override;

    void SuperShow() override;
    void SuperHide() override;
    void SuperActivate() override;
    void SuperDeactivate() override;
    void SuperEnable() override;
    void SuperDisable() override;

protected:
    void FinishCreateSelf() override {}
    // Subpanes follow the image when it moves.
    void OffsetSubPanes(SInt32 dh, SInt32 dv);

    std::vector<LPane*> mSubPanes;
    SDimension32 mImageSize = {0, 0};
    SPoint32 mImageLocation = {0, 0};
    SPoint32 mScrollUnit = {1, 1};
    SInt16 mReconcileOverhang = 0;

private:
    void InitView(const SViewInfo& viewInfo);
};

// Keeps a pane's visible state for a scope and puts it back at the end.
class StPaneVisibleState {
public:
    StPaneVisibleState(LPane* pane, ETriState visible);
    ~StPaneVisibleState();
    StPaneVisibleState(const StPaneVisibleState&) = delete;
    StPaneVisibleState& operator=(const StPaneVisibleState&) = delete;

private:
    LPane* mPane;
    bool mWasVisible;
};

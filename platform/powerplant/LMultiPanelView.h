// A view that shows one of several panels at a time. Each panel is a view made from its own layout, when it is
// first shown or by CreateAllPanels; panels are numbered from 1. Switching broadcasts the switch message with the
// new index.
#pragma once

#include <vector>

#include "LBroadcaster.h"
#include "LView.h"

class LCommander;

class LMultiPanelView : public LView, public LBroadcaster {
public:
    static constexpr ClassIDT class_ID = 0x6D707677;  // 'mpvw'

    LMultiPanelView(const SPaneInfo& pane, const SViewInfo& view, LCommander* commander);
    // From a layout (PPobLayout::MultiPanelView): switch message, panel layout ids, initial panel.
    explicit LMultiPanelView(LStream* stream);

    void AddPanel(ResIDT layoutID, LView* panel = nullptr);
    void CreateAllPanels();
    // Shows panel index (1-based) and hides the one shown; false for an index with no panel.
    bool SwitchToPanel(UInt16 index, bool refresh = true);
    UInt16 GetCurrentIndex() const { return mCurrentIndex; }
    LView* GetCurrentPanel() const { return GetPanel(mCurrentIndex); }
    LView* GetPanel(UInt16 index) const;
    UInt16 GetPanelCount() const { return static_cast<UInt16>(mPanels.size()); }
    // Takes the panel out of the view and the list and hands it to the caller; null for an index without one.
    LView* RemovePanel(UInt16 index);
    MessageT GetSwitchMessage() const { return mSwitchMessage; }
    void SetSwitchMessage(MessageT message) { mSwitchMessage = message; }

protected:
    void FinishCreateSelf() override;
    // Deletes the panel's view; the panel keeps its layout, from which it is made again when next shown.
    void DiscardPanel(UInt16 index);
    // Takes index as the current panel without showing or hiding anything.
    void SetCurrentIndex(UInt16 index) { mCurrentIndex = index; }

private:
    LView* MakePanel(UInt16 index);

    struct Panel {
        ResIDT layoutID;
        LView* view;
    };
    std::vector<Panel> mPanels;
    UInt16 mCurrentIndex = 0;
    UInt16 mInitialIndex = 0;
    MessageT mSwitchMessage = 0;
    LCommander* mCommander = nullptr;
};

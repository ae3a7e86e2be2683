// Keeps several views at the same vertical scroll position: when one reports that it scrolled ('CScl', itself as
// the parameter), the others follow once. The scrolls this causes do not start another pass.
#pragma once

#include <vector>

#include "LBroadcaster.h"
#include "LView.h"

class CChainedScrollViewes : public LListener {
public:
    static constexpr MessageT msg_ChainedScroll = FOUR_CHAR_CODE("CScl");

    // The owner also makes the chain a listener of each view's broadcaster.
    void AddChainedView(LView* view) { mViews.push_back(view); }
    void ListenToMessage(MessageT message, void* param) override;

private:
    std::vector<LView*> mViews;
    bool mBusy = false;
};

/*
 * Scrolls every view except the sender by its distance from the sender's vertical position: with
 * the sender at 48, a view at 16 moves by 32 and one already at 48 is left alone.
 */
#include "CChainedScrollViewes.h"

void CChainedScrollViewes::ListenToMessage(MessageT message, void* param) {
    if (message != msg_ChainedScroll || mBusy || param == nullptr) {
        return;
    }
    const auto* sender = static_cast<const LView*>(param);
    SPoint32 leader;
    sender->GetScrollPosition(leader);
    for (LView* view : mViews) {
        if (view == sender) {
            continue;
        }
        mBusy = true;
        SPoint32 position;
        view->GetScrollPosition(position);
        if (position.v != leader.v) {
            view->ScrollImageBy(0, leader.v - position.v, true);
        }
    }
    mBusy = false;
}

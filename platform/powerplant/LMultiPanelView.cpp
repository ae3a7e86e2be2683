/*
 * Keeps a list of layout ids, each paired with a view that stays null until the panel is needed.
 * Switching and CreateAllPanels both go through MakePanel, which builds a missing view from its
 * layout and leaves it hidden. SwitchToPanel then hides the old panel, shows the new one and
 * broadcasts the change. Indexes start at 1, and a current index of 0 means that no panel is
 * current.
 */
#include "LMultiPanelView.h"

#include "LCommander.h"
#include "LStream.h"
#include "UReanimator.h"

LMultiPanelView::LMultiPanelView(const SPaneInfo& pane, const SViewInfo& view, LCommander* commander)
    : LView(pane, view), mCommander(commander) {}

LMultiPanelView::LMultiPanelView(LStream* stream) : LView(stream), mCommander(LCommander::GetDefaultCommander()) {
    SInt16 count = 0;
    *stream >> mSwitchMessage >> count;
    for (SInt16 i = 0; i < count; ++i) {
        ResIDT id = 0;
        *stream >> id;
        // Reading the stream records just the id; the view is built later by MakePanel.
        mPanels.push_back({id, nullptr});
    }
    SInt16 initial = 0;
    *stream >> initial;
    mInitialIndex = static_cast<UInt16>(initial);
}

void LMultiPanelView::FinishCreateSelf() {
    // An initial index of 0 leaves the view with no panel showing.
    if (mInitialIndex > 0) {
        SwitchToPanel(mInitialIndex, false);
    }
}

void LMultiPanelView::AddPanel(ResIDT layoutID, LView* panel) {
    if (panel != nullptr) {
        panel->PutInside(this, false);
        panel->Hide();
    }
    mPanels.push_back({layoutID, panel});
}

// The index is not checked here, so callers must pass 1 to GetPanelCount(). The result is null
// when the layout yields no view.
LView* LMultiPanelView::MakePanel(UInt16 index) {
    Panel& panel = mPanels[index - 1U];
    if (panel.view == nullptr) {
        panel.view = UReanimator::CreateView<LView>(panel.layoutID, this, mCommander);
        if (panel.view != nullptr) {
            panel.view->Hide();
        }
    }
    return panel.view;
}

void LMultiPanelView::CreateAllPanels() {
    for (UInt16 i = 1; i <= GetPanelCount(); ++i) {
        MakePanel(i);
    }
}

LView* LMultiPanelView::GetPanel(UInt16 index) const {
    return index >= 1 && index <= mPanels.size() ? mPanels[index - 1U].view : nullptr;
}

bool LMultiPanelView::SwitchToPanel(UInt16 index, bool refresh) {
    // The range test has to come first, since MakePanel indexes the list directly. A panel that
    // can't be made leaves the current one showing.
    if (index < 1 || index > GetPanelCount() || MakePanel(index) == nullptr) {
        return false;
    }
    if (index == mCurrentIndex) {
        return true;
    }
    // On the first switch the current index is 0, for which GetPanel answers null, so nothing is
    // hidden.
    if (LView* old = GetPanel(mCurrentIndex)) {
        old->Hide();
    }
    mCurrentIndex = index;
    GetPanel(index)->Show();
    if (refresh) {
        Refresh();
    }
    if (mSwitchMessage != msg_Nothing) {
        SInt32 value = index;
        BroadcastMessage(mSwitchMessage, &value);
    }
    return true;
}

void LMultiPanelView::DiscardPanel(UInt16 index) {
    if (index < 1 || index > GetPanelCount()) {
        return;
    }
    LView* panel = mPanels[index - 1U].view;
    mPanels[index - 1U].view = nullptr;
    delete panel;
}

LView* LMultiPanelView::RemovePanel(UInt16 index) {
    if (index < 1 || index > GetPanelCount()) {
        return nullptr;
    }
    LView* panel = mPanels[index - 1U].view;
    // Erasing renumbers the panels behind this one. With panel 3 current, removing panel 1 makes
    // the current index 2, still the same view.
    mPanels.erase(mPanels.begin() + (index - 1));
    if (mCurrentIndex == index) {
        mCurrentIndex = 0;
    } else if (mCurrentIndex > index) {
        --mCurrentIndex;
    }
    if (panel != nullptr) {
        panel->PutInside(nullptr, false);
    }
    return panel;
}

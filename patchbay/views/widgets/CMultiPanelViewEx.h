// A panel switcher that can throw away the panel it leaves, so that the panel is made afresh from its layout when
// it is shown again.
#pragma once

#include "LMultiPanelView.h"

class CMultiPanelViewEx : public LMultiPanelView {
public:
    static constexpr ClassIDT class_ID = 0x4D505678;  // 'MPVx'

    // From a layout: the data of a multi-panel view.
    explicit CMultiPanelViewEx(LStream* stream) : LMultiPanelView(stream) {}
    CMultiPanelViewEx(const SPaneInfo& pane, const SViewInfo& view, LCommander* commander)
        : LMultiPanelView(pane, view, commander) {}

    // Nothing for the current panel or one past the count; 0 hides the current panel and shows none.
    void SwitchToPanel(UInt16 panel, bool discard);
};

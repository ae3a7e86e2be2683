/*
 * Hides the panel being left, discards it on request and leaves showing the new one to the base
 * class.
 */
#include "CMultiPanelViewEx.h"

void CMultiPanelViewEx::SwitchToPanel(UInt16 panel, bool discard) {
    const UInt16 current = GetCurrentIndex();
    if (panel > GetPanelCount() || panel == current) {
        return;
    }
    if (LView* old = GetCurrentPanel()) {
        old->Hide();
        if (discard) {
            DiscardPanel(current);
        }
    }
    // With no current panel recorded, the base switch has no old one to deal with.
    SetCurrentIndex(0);
    if (panel != 0) {
        LMultiPanelView::SwitchToPanel(panel, true);
    } else {
        Refresh();
    }
}

// A person's clicks on the main window's panes and the boxes of a graphic panel, offscreen: the studio runs share
// them.
#pragma once

#include <cstdint>
#include <map>

#include <gtest/gtest.h>

#include "CCustomList.h"
#include "CGUIConnectionView.h"
#include "CNodeView.h"
#include "LWindow.h"
#include "PPTestSupport.h"
#include "TarnAudioNode.h"
#include "UMouseTracking.h"

namespace document_test {

inline Point Centre(const LPane* pane) {
    Rect frame;
    pane->CalcPortFrameRect(frame);
    return Point{static_cast<SInt16>((frame.top + frame.bottom) / 2), static_cast<SInt16>((frame.left + frame.right) / 2)};
}

// A single click at a port point, counted as the window's events count a single press. A window behind others of
// its layer takes a first click to come to the front, as a person sees it (floating windows never stand in the
// way of a document's click).
inline void Click(LWindow* window, Point at, EventModifiers modifiers = 0) {
    // A click nothing tracked leaves its release queued; every click starts from the mouse it makes itself.
    TarnPPForgetQueuedMouse();
    if (!window->IsSelectedInLayer()) {
        LPane::sClickCount = 1;
        pptest::ClickAt(window, at.h, at.v);
        TarnPPForgetQueuedMouse();
    }
    LPane::sClickCount = 1;
    pptest::ClickAt(window, at.h, at.v, modifiers);
}

inline void ClickOn(LWindow* window, const LPane* pane, EventModifiers modifiers = 0) {
    Click(window, Centre(pane), modifiers);
}

// Clicks a row of a list, scrolled into view first.
inline void ClickRow(LWindow* window, CCustomList* list, TableIndexT row) {
    const STableCell cell(row, 1);
    list->ScrollCellIntoFrame(cell);
    Rect rect;
    ASSERT_TRUE(list->GetLocalCellRect(cell, rect));
    Point at{static_cast<SInt16>((rect.top + rect.bottom) / 2), static_cast<SInt16>(rect.left + 8)};
    list->LocalToPortPoint(at);
    Click(window, at);
}

// The node views of a panel by the GUID of the device each stands for.
inline std::map<std::uint64_t, CNodeView*> Boxes(LView* panel) {
    std::map<std::uint64_t, CNodeView*> boxes;
    for (LPane* pane : panel->GetSubPanes()) {
        auto* view = dynamic_cast<CNodeView*>(pane);
        if (view == nullptr || view->GetNode() == nullptr) continue;
        CTarnAudioNode* audio = CGUIConnectionView::PickOutAudioNode(view->GetNode());
        if (audio != nullptr) boxes[audio->GetGuid()] = view;
    }
    return boxes;
}

}  // namespace document_test

// The main window's panels in their two forms: the audio and MIDI panels are either graphic panels or lists,
// switched by control 1018; the word-clock panel is always graphic.
#include <algorithm>
#include <vector>

#include "CConnectionView.h"
#include "CListConnectionView.h"
#include "CRoutaMainWind.h"
#include "CCustomList.h"
#include "CToolTip.h"
#include "LException.h"
#include "LMultiPanelView.h"
#include "MainWindowLayouts.h"
#include "PatchbayResourceIds.h"
#include "UReanimator.h"

namespace {

// Where a panel of each form comes from.
ResIDT PanelLayout(SInt16 panel, bool lists) {
    const PatchbayResourceIds& ids = PatchbayResources();
    switch (panel) {
        case kAudioPanel: return lists ? static_cast<ResIDT>(ids.PPob_mListAudioView) : PPob_AudioPanel;
        case kMIDIPanel: return lists ? static_cast<ResIDT>(ids.PPob_mListMIDIView) : PPob_MIDIPanel;
        default: return PPob_WordClockPanel;
    }
}

void EnablePane(LPane* pane, bool enable) {
    if (pane == nullptr) return;
    if (enable) {
        pane->Enable();
    } else {
        pane->Disable();
    }
}

}  // namespace

void CRoutaMainWind::AttachPanels() {
    CConnectionView** views[] = {&m_pAudioView, &m_pMIDIView, &m_pWClkView};
    for (SInt16 panel = kAudioPanel; panel <= kWordClockPanel; ++panel) {
        LView* holder = m_pMultiPanelView->GetPanel(static_cast<UInt16>(panel));
        auto* view = holder != nullptr ? dynamic_cast<CConnectionView*>(holder->FindPaneByID(panel)) : nullptr;
        *views[panel - 1] = view;
        if (view == nullptr) continue;
        view->SetMainWindow(this);
        if (auto* list = dynamic_cast<CListConnectionView*>(view)) {
            list->SetNodeManager(m_pNodeManager);
        } else if (auto* broadcaster = dynamic_cast<LBroadcaster*>(view)) {
            broadcaster->AddListener(this);
        }
    }
}

void CRoutaMainWind::EnablePanelControls() {
    const UInt16 shown = m_pMultiPanelView != nullptr ? m_pMultiPanelView->GetCurrentIndex() : 0;
    EnablePane(FindPaneByID(kMainListSwitch), shown == kAudioPanel || shown == kMIDIPanel);
    EnablePane(FindPaneByID(kMainWordClockSelector), !m_listPanels);
}

void CRoutaMainWind::ShowListPanels(bool lists) {
    if (m_pMultiPanelView == nullptr || lists == m_listPanels) return;
    if (CToolTipWindow::sToolTipWin != nullptr) CToolTipWindow::sToolTipWin->DoClose();
    // The new forms are made before anything is taken apart: a panel that cannot be made leaves the window as it
    // was, the switch turned back.
    const SInt16 count = std::min<SInt16>(static_cast<SInt16>(m_pMultiPanelView->GetPanelCount()), kMIDIPanel);
    std::vector<LView*> made;
    try {
        for (SInt16 panel = kAudioPanel; panel <= count; ++panel) {
            made.push_back(MakePanelForm(panel, lists));
        }
    } catch (...) {
        for (LView* view : made) delete view;
        if (LPane* control = FindPaneByID(kMainListSwitch)) control->SetValue(m_listPanels ? 1 : 0);
        throw;
    }
    // The graphic panels' selector windows go with their panels.
    CloseAllSelectorWind();
    m_listPanels = lists;
    const UInt16 shown = m_pMultiPanelView->GetCurrentIndex();
    // The multi-panel view only appends: every panel is taken out, the audio and MIDI ones are replaced by their
    // other form, and all go back in their order.
    // Taking a panel out and putting it back loses its frame's place, so each goes back to where the panel it
    // stands for was.
    struct Entry {
        ResIDT layout;
        LView* view;
        SPoint32 at;
    };
    std::vector<Entry> entries;
    for (UInt16 panel = m_pMultiPanelView->GetPanelCount(); panel >= 1; --panel) {
        Entry entry{PanelLayout(static_cast<SInt16>(panel), lists), m_pMultiPanelView->GetPanel(panel), {0, 0}};
        if (entry.view != nullptr) entry.view->GetFrameLocation(entry.at);
        m_pMultiPanelView->RemovePanel(panel);
        entries.insert(entries.begin(), entry);
    }
    m_pAudioView = m_pMIDIView = nullptr;
    for (std::size_t i = 0; i < made.size(); ++i) {
        delete entries[i].view;
        entries[i].view = made[i];
        made[i]->GetFrameLocation(entries[i].at);
    }
    for (const Entry& entry : entries) {
        m_pMultiPanelView->AddPanel(entry.layout, entry.view);
        if (entry.view == nullptr) continue;
        // Only the panel's own frame lost its place; its image and sub-panes kept theirs.
        SPoint32 now;
        entry.view->GetFrameLocation(now);
        entry.view->LPane::MoveBy(entry.at.h - now.h, entry.at.v - now.v, false);
    }
    if (shown != 0) m_pMultiPanelView->SwitchToPanel(shown, false);
    AttachPanels();
    // A list shown in place of a graphic panel takes the keyboard at its output list, as when it was made.
    if (auto* list = dynamic_cast<CListConnectionView*>(GetConnectionView(static_cast<SInt16>(shown)))) {
        if (list->GetOutputList() != nullptr) LCommander::SwitchTarget(list->GetOutputList());
    }
    EnablePanelControls();
    RebuildPanels();
}

LView* CRoutaMainWind::MakePanelForm(SInt16 panel, bool lists) {
    LView* view = UReanimator::CreateView<LView>(PanelLayout(panel, lists), m_pMultiPanelView, this);
    if (view == nullptr) Throw_(err_NilPointer);
    if (auto* list = dynamic_cast<CListConnectionView*>(view)) list->SetPaneID(panel);
    // Both forms' layouts are drawn at their own size, the window's perhaps not: here each fills the panel as the
    // form it replaces did, and follows the window.
    SDimension16 frame;
    SDimension16 own;
    m_pMultiPanelView->GetFrameSize(frame);
    view->GetFrameSize(own);
    view->ResizeFrameBy(static_cast<SInt16>(frame.width - own.width), static_cast<SInt16>(frame.height - own.height),
                        false);
    view->SetFrameBinding(SBooleanRect{true, true, true, true});
    return view;
}

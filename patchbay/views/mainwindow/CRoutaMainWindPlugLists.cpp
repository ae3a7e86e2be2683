// The connected-plug list windows: at most one is open; the main window fills it for the current node, refreshes
// it with the panels and forgets it when it goes.
#include <vector>

#include "CConnectedPlugListWindow.h"
#include "CConnectionView.h"
#include "CNodeAdapter.h"
#include "CNodeManager.h"
#include "CRoutaMainWind.h"
#include "LMultiPanelView.h"
#include "TarnAppMgr.h"
#include "TarnAudioNode.h"
#include "TarnMIDINode.h"

namespace {

// The device's two sides and the page to show for a node of any panel.
struct PlugListPage {
    CTarnAudioNode* audio = nullptr;
    CTarnMIDINode* midi = nullptr;
    bool audioPage = true;
    bool known = false;
};

PlugListPage PageFor(CNodeManager& manager, CTarnBaseNode* node) {
    PlugListPage page;
    if (auto* audio = dynamic_cast<CTarnAudioNode*>(node)) {
        page.audio = audio;
        page.midi = dynamic_cast<CTarnMIDINode*>(manager.GetSameNode(audio));
        page.known = true;
    } else if (auto* midi = dynamic_cast<CTarnMIDINode*>(node)) {
        page.midi = midi;
        page.audio = dynamic_cast<CTarnAudioNode*>(manager.GetSameNode(midi));
        page.audioPage = false;
        page.known = true;
    } else if (auto* adapter = dynamic_cast<CNodeAdapter*>(node)) {
        // The word-clock panel's node stands for its device: the audio page of the device.
        page.audio = adapter->GetAudioNode();
        page.midi = page.audio != nullptr ? dynamic_cast<CTarnMIDINode*>(manager.GetSameNode(page.audio)) : nullptr;
        page.known = true;
    }
    return page;
}

}  // namespace

void CRoutaMainWind::ShowConnectedPlugList(CTarnBaseNode* node, bool refreshOnly) {
    if (m_pNodeManager == nullptr || node == nullptr) return;
    const PlugListPage page = PageFor(*m_pNodeManager, node);
    if (!page.known) return;
    CConnectedPlugListWindow* window = m_connectedPlugWindows.GetCount() > 0 ? m_connectedPlugWindows[1] : nullptr;
    const bool open = window != nullptr;
    if (!open) {
        if (refreshOnly) return;
        window = dynamic_cast<CConnectedPlugListWindow*>(CConnectedPlugListWindow::CreateWindow(GetSuperCommander()));
        if (window == nullptr) return;
        window->AddListener(this);
    }
    window->SetAudioNode(page.audio);
    window->SetMIDINode(page.midi);
    window->SetNodeManager(m_pNodeManager);
    window->SetAudioFlag(page.audioPage);
    window->RefreshContents();
    if (!open) m_connectedPlugWindows.AddItem(window);
    // Windows come from their layouts hidden: a new list is shown as the person asked for it.
    if (!open) window->Show();
    if (!refreshOnly) window->Select();
}

void CRoutaMainWind::RefreshConnectedPlugLists() {
    // The nodes a window listed may have gone with a rebuild of the document's nodes (a merge frees them): it is
    // given its device's nodes as the model holds them now, found by the GUID it kept, and the side it shows. A
    // window whose device has gone closes.
    std::vector<CConnectedPlugListWindow*> gone;
    for (CConnectedPlugListWindow* window : m_connectedPlugWindows) {
        CTarnBaseNode* node = nullptr;
        if (m_pAppMgr != nullptr) {
            node = m_pAppMgr->SearchAudioNode(window->GetDeviceGuid());
            if (node == nullptr) node = m_pAppMgr->SearchMIDINode(window->GetDeviceGuid());
        }
        const PlugListPage page = node != nullptr && m_pNodeManager != nullptr ? PageFor(*m_pNodeManager, node)
                                                                               : PlugListPage{};
        if (!page.known) {
            gone.push_back(window);
            continue;
        }
        const bool audioSide = window->IsAudio();
        window->SetAudioNode(page.audio);
        window->SetMIDINode(page.midi);
        window->SetAudioFlag(audioSide ? page.audio != nullptr : page.midi == nullptr);
        window->SetNodeManager(m_pNodeManager);
        window->RefreshContents();
    }
    for (CConnectedPlugListWindow* window : gone) delete window;
}

void CRoutaMainWind::CloseConnectedPlugListWindow() {
    if (m_connectedPlugWindows.GetCount() == 0) return;
    CConnectedPlugListWindow* window = m_connectedPlugWindows[1];
    m_connectedPlugWindows.RemoveItemsAt(1, 1);
    delete window;
}

void CRoutaMainWind::ForgetConnectedPlugListWindow(void* broadcaster) {
    for (SInt32 i = m_connectedPlugWindows.GetCount(); i >= 1; --i) {
        if (static_cast<LBroadcaster*>(m_connectedPlugWindows[i]) == broadcaster) {
            m_connectedPlugWindows.RemoveItemsAt(1, i);
        }
    }
}

void CRoutaMainWind::PlugListClosing(void* param) {
    // The list window sends itself.
    auto* window = static_cast<CConnectedPlugListWindow*>(param);
    if (window == nullptr || m_pMultiPanelView == nullptr) return;
    const SInt16 panel = static_cast<SInt16>(m_pMultiPanelView->GetCurrentIndex());
    CTarnBaseNode* node = panel == kMIDIPanel ? static_cast<CTarnBaseNode*>(window->GetMIDINode())
                                               : static_cast<CTarnBaseNode*>(window->GetAudioNode());
    CConnectionView* view = GetConnectionView(panel);
    if (node == nullptr || view == nullptr) return;
    if (view->SetSaveTarget(node->GetGuid())) {
        Deactivate();
        Activate();
    }
}

void CRoutaMainWind::DeleteConnectedPlugListWindows() {
    for (SInt32 i = m_connectedPlugWindows.GetCount(); i >= 1; --i) delete m_connectedPlugWindows[i];
    m_connectedPlugWindows.RemoveAllItemsAfter(0);
}

// The document on a simulated studio in the patchbay's own main window, not the recording one: the program's
// resources registered, the port names left unchecked, the window shown in front and given an idle pass (it
// builds the hit-test map of its panel when shown); what its word-clock panel shows, and Make Only Master as the
// panels ask for it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "CConnection.h"
#include "CGUIConnectionView.h"
#include "CNodeAdapter.h"
#include "CNodeManager.h"
#include "CNodeView.h"
#include "CRoutaGUI.h"
#include "CRoutaMainWind.h"
#include "DocumentStudio.h"
#include "LPeriodical.h"
#include "LString.h"
#include "NodeViewIds.h"
#include "RoutaProgramParts.h"
#include "RoutaResources.h"
#include "TarnAppMgr.h"
#include "TarnAudioNode.h"
#include "TarnModelWalk.h"
#include "TarnNodeList.h"
#include "TarnWClkNode.h"
#include "TarnWClkPlug.h"

namespace document_test {

class MainWindowStudio : public DocumentStudio {
protected:
    void SetUp() override {
        DocumentStudio::SetUp();
        ASSERT_TRUE(RegisterRoutaResources());
        CRoutaGUI::Initialize();
        UseRoutaMainWindow();
        CRoutaDoc::SetPortNameCheck([] {});
    }
    // The network's document (or the file's) opened in the main window, shown in front; a failure when the window
    // is not the patchbay's main window. With resetNetwork and no file, the document File > New makes; asTemplate opens
    // the file as File > Open Template... does.
    void OpenInMainWindow(FSSpec* file = nullptr, bool resetNetwork = false, bool asTemplate = false) {
        document = Open(file, asTemplate, resetNetwork);
        ASSERT_NE(document, nullptr);
        window = dynamic_cast<CRoutaMainWind*>(document->GetWindow());
        ASSERT_NE(window, nullptr);
        window->Show();
        window->Select();
        Idle();
    }
    // An idle pass and a periodical pass (drops).
    static void Idle() {
        EventRecord idle{};
        LPeriodical::DevoteTimeToIdlers(idle);
        LPeriodical::DevoteTimeToRepeaters(idle);
    }

    // The word-clock panel's boxes as a person reads them: the clock caption of each box ("MASTER-1"), and its rate
    // caption (" 48 kHz"), by the device's GUID.
    std::map<std::uint64_t, std::string> ClockCaptions() const { return Captions(nodeview::kClockCaption); }
    std::map<std::uint64_t, std::string> RateCaptions() const { return Captions(nodeview::kRateCaption); }
    std::map<std::uint64_t, std::string> Captions(PaneIDT captionId) const {
        std::map<std::uint64_t, std::string> captions;
        LView* panel = dynamic_cast<LView*>(window->GetConnectionView(kWordClockPanel));
        if (panel == nullptr) return captions;
        for (LPane* pane : panel->GetSubPanes()) {
            auto* box = dynamic_cast<CNodeView*>(pane);
            auto* adapter = box != nullptr ? dynamic_cast<CNodeAdapter*>(box->GetNode()) : nullptr;
            LPane* caption = box != nullptr ? box->FindPaneByID(captionId) : nullptr;
            if (adapter == nullptr || caption == nullptr) continue;
            Str255 text;
            caption->GetDescriptor(text);
            captions[adapter->GetGuid()] = std::string(reinterpret_cast<const char*>(text + 1), text[0]);
        }
        return captions;
    }
    // The devices whose box says it is a word-clock master.
    std::vector<std::uint64_t> MasterBoxes() const {
        std::vector<std::uint64_t> masters;
        for (const auto& [guid, caption] : ClockCaptions()) {
            if (caption.rfind("MASTER", 0) == 0) masters.push_back(guid);
        }
        return masters;
    }
    // The word-clock panel's box of the device: the node it stands for there.
    CTarnBaseNode* ClockBox(std::uint64_t guid) const {
        LView* panel = dynamic_cast<LView*>(window->GetConnectionView(kWordClockPanel));
        if (panel == nullptr) return nullptr;
        for (LPane* pane : panel->GetSubPanes()) {
            auto* box = dynamic_cast<CNodeView*>(pane);
            auto* adapter = box != nullptr ? dynamic_cast<CNodeAdapter*>(box->GetNode()) : nullptr;
            if (adapter != nullptr && adapter->GetGuid() == guid) return adapter;
        }
        return nullptr;
    }
    // The devices the document's model holds as word-clock masters, in GUID order.
    std::vector<std::uint64_t> ModelMasters() const {
        std::vector<std::uint64_t> masters;
        TarnVisitBuses(document->GetManager(), [&](CTarnInterfaceList&, CTarnBusList& bus) {
            for (const CTarnNodeList* list = bus.GetRootNode(); list != nullptr; list = list->GetNextNode()) {
                const CTarnAudioNode* audio = list->GetAudioNode();
                if (audio != nullptr && audio->GetWClkNode()->IsMasterNode() != 0) masters.push_back(audio->GetGuid());
            }
            return false;
        });
        std::sort(masters.begin(), masters.end());
        return masters;
    }
    void MakeOnlyMaster(std::uint64_t guid) {
        auto* panel = dynamic_cast<CGUIConnectionView*>(window->GetConnectionView(kAudioPanel));
        ASSERT_NE(panel, nullptr);
        panel->SetOneMaster(document->GetManager().SearchAudioNode(guid));
    }
    // The word-clock cables the panel draws, each as the GUIDs of its output's and its input's device.
    std::set<std::pair<std::uint64_t, std::uint64_t>> ClockCables() const {
        std::set<std::pair<std::uint64_t, std::uint64_t>> drawn;
        std::vector<CConnection*> cables;
        window->GetNodeManager()->GetWClkConnections(cables);
        const auto deviceOf = [](const CTarnBasePlug* plug) {
            const auto* adapter = dynamic_cast<const CPlugAdapter*>(plug);
            const CTarnWClkPlug* clock = adapter != nullptr ? adapter->m_pWClkPlug : nullptr;
            const CTarnAudioNode* node = clock != nullptr && clock->GetOwner() != nullptr ? clock->GetOwner()->GetOwner()
                                                                                           : nullptr;
            return node != nullptr ? node->GetGuid() : kTarnUnsetID;
        };
        for (const CConnection* cable : cables) {
            for (std::size_t i = 0; i < cable->m_OutputPlugs.size(); ++i) {
                drawn.emplace(deviceOf(cable->m_OutputPlugs[i]), deviceOf(cable->m_InputPlugs[i]));
            }
        }
        return drawn;
    }

    CRoutaDoc* document = nullptr;
    CRoutaMainWind* window = nullptr;
};

}  // namespace document_test

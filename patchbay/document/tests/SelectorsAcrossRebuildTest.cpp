// The plug selectors and the connected-plug list across a rebuild of the document's nodes, on a studio of two
// ZK16 cards, two KSVs, a WV9 and a VTR08: Apply's read-back replaces every device's nodes, and what a closed
// selector or an open list window showed before must not be read afterwards.
#include <algorithm>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "CConnectedPlugListWindow.h"
#include "CGUIConnectionView.h"
#include "CListPanels.h"
#include "CNodeView.h"
#include "CPlugItem.h"
#include "CPlugSelectorWind.h"
#include "CRoutaMainWind.h"
#include "FileText.h"
#include "MainWindowStudio.h"
#include "NodeViewIds.h"
#include "PanelClicks.h"
#include "PlugSelectorIds.h"
#include "RoutaCommandRecords.h"
#include "TarnAppMgr.h"
#include "TarnAudioNode.h"
#include "TarnPlug.h"
#include "detail/KeyDispatch.h"

namespace document_test {
namespace {

constexpr std::uint64_t kFirstZK16 = 0x4C7E15000C120001;
constexpr std::uint64_t kSecondZK16 = 0x4C7E15000C120002;
constexpr std::uint64_t kKSV = 0x4C7E15F0000C0102;

class SelectorsAcrossRebuild : public MainWindowStudio {
protected:
    void StartStudio() override { start(fwsim::SimNetwork::fromScenarioText(fileText(TARN_PAIRS_STUDIO_SCENARIO))); }
    void SetUp() override {
        MainWindowStudio::SetUp();
        OpenInMainWindow();
        // Room for every box of the studio in view.
        window->ResizeWindowTo(1400, 1000);
        Idle();
    }
    CGUIConnectionView* Audio() const {
        return dynamic_cast<CGUIConnectionView*>(window->GetConnectionView(kAudioPanel));
    }
    CNodeView* Box(std::uint64_t guid) {
        std::map<std::uint64_t, CNodeView*> boxes = Boxes(Audio());
        return boxes.count(guid) != 0 ? boxes[guid] : nullptr;
    }
    static LPane* Row(CPlugSelectorWind* selector, TableIndexT r) {
        auto* cell = dynamic_cast<LView*>(selector->GetTable()->GetCellPane(STableCell(r, 1)));
        return cell != nullptr ? cell->FindPaneByID(plugselector::kRowMarker) : nullptr;
    }
    // The audio nodes the model holds now.
    std::vector<CTarnBaseNode*> ModelNodes() const {
        std::vector<CTarnBaseNode*> nodes;
        for (const strNodeInfo& info : *window->GetNodeList(kAudioPanel)) nodes.push_back(info.node);
        return nodes;
    }
    // The person's steps before the Apply: the first ZK16's output 1 to the second's input 1 through the
    // selectors, both closed with Escape, the first card made the only word-clock master from its box.
    void ConnectCloseAndMakeMaster() {
        ClickOn(window, Box(kFirstZK16)->FindPaneByID(nodeview::kOutputArea));
        CPlugSelectorWind* outputs = Audio()->GetOutputSelector();
        ASSERT_TRUE(outputs->IsVisible());
        ClickOn(outputs, Row(outputs, 1));
        ClickOn(window, Box(kSecondZK16)->FindPaneByID(nodeview::kInputArea));
        CPlugSelectorWind* inputs = Audio()->GetInputSelector();
        ASSERT_TRUE(inputs->IsVisible());
        ClickOn(inputs, Row(inputs, 1));
        Idle();
        CTarnAppMgr& manager = document->GetManager();
        ASSERT_EQ(manager.SearchAudioNode(kSecondZK16)->GetAudioIn(0)->GetNumberOfConnection(), 1u);
        for (int escape = 0; escape < 2; ++escape) detail::DispatchKey(pptest::KeyEvent(char_Escape), window);
        ASSERT_FALSE(outputs->IsVisible());
        ASSERT_FALSE(inputs->IsVisible());
        // The first card's box chosen by a click on its body, then Device > Make Only Master.
        ClickOn(window, Box(kFirstZK16)->FindPaneByID(nodeview::kBody));
        ASSERT_TRUE(LCommander::GetTarget()->ProcessCommand(nodeview::cmd_Master, nullptr));
        ASSERT_TRUE(manager.SearchAudioNode(kFirstZK16)->GetWClkNode()->IsMasterNode());
    }
    // Apply, which the network takes: its read-back replaces every device's nodes. The cable the person made
    // (the first card's output 1 to the second card's input 1) is on the network and back in the document.
    void Apply() {
        ClickOn(window, window->FindPaneByID(kMainCommandButton));
        ASSERT_EQ(Alerts(), std::vector<std::string>{});
        ASSERT_FALSE(window->FindPaneByID(kMainCommandButton)->IsEnabled());
        const ModelLink cable{kFirstZK16, 0, kSecondZK16, 0};
        EXPECT_EQ(AudioLinks(*document).count(cable), 1u) << "the read-back lost the cable";
        std::set<std::pair<UInt64, UInt64>> audio;
        for (const auto& [from, output, to, input, type] : connections()) {
            if (type == VelmorTarn::kPlugTypeAudio) audio.emplace(from, to);
        }
        EXPECT_EQ(audio.count({kFirstZK16, kSecondZK16}), 1u) << "the network does not carry the cable";
    }
};

// After Apply a click on a box's OUT opens its selector with that device's outputs; the selectors list only nodes
// the model holds now, before and after the click.
TEST_F(SelectorsAcrossRebuild, AnOUTClickAfterApplyOpensTheSelectorOfTheDevicesPresentNodes) {
    ASSERT_NO_FATAL_FAILURE(ConnectCloseAndMakeMaster());
    ASSERT_NO_FATAL_FAILURE(Apply());
    const std::vector<CTarnBaseNode*> model = ModelNodes();
    const auto heldNow = [&](CPlugSelectorWind* selector) {
        return selector->GetNode() == nullptr ||
               std::find(model.begin(), model.end(), selector->GetNode()) != model.end();
    };
    CPlugSelectorWind* outputs = Audio()->GetOutputSelector();
    CPlugSelectorWind* inputs = Audio()->GetInputSelector();
    EXPECT_TRUE(heldNow(outputs)) << "the closed output selector holds a node the Apply replaced";
    EXPECT_TRUE(heldNow(inputs)) << "the closed input selector holds a node the Apply replaced";

    CNodeView* ksv = Box(kKSV);
    ASSERT_NE(ksv, nullptr);
    ClickOn(window, ksv->FindPaneByID(nodeview::kOutputArea));
    ASSERT_TRUE(outputs->IsVisible());
    EXPECT_EQ(outputs->GetNode(), document->GetManager().SearchAudioNode(kKSV));
    EXPECT_EQ(outputs->GetPlugNum(), document->GetManager().SearchAudioNode(kKSV)->GetOutPlugNum());
    EXPECT_TRUE(heldNow(inputs));
    // A connection made now joins the devices the person sees.
    ClickOn(outputs, Row(outputs, 1));
    ClickOn(window, Box(kFirstZK16)->FindPaneByID(nodeview::kInputArea));
    ASSERT_TRUE(inputs->IsVisible());
    ClickOn(inputs, Row(inputs, 2));
    Idle();
    EXPECT_EQ(document->GetManager().SearchAudioNode(kFirstZK16)->GetAudioIn(1)->GetNumberOfConnection(), 1u);
}

// Selectors left open across an edit that rebuilds the panels keep listing their devices' plugs; across Reload,
// which reads every device anew, they close.
TEST_F(SelectorsAcrossRebuild, OpenSelectorsFollowTheirDevicesOrClose) {
    ClickOn(window, Box(kFirstZK16)->FindPaneByID(nodeview::kOutputArea));
    CPlugSelectorWind* outputs = Audio()->GetOutputSelector();
    ClickOn(outputs, Row(outputs, 1));
    ClickOn(window, Box(kSecondZK16)->FindPaneByID(nodeview::kInputArea));
    CPlugSelectorWind* inputs = Audio()->GetInputSelector();
    ClickOn(inputs, Row(inputs, 1));
    Idle();
    // The connection rebuilt the panels; the selectors stay with the two cards.
    ASSERT_TRUE(outputs->IsVisible());
    ASSERT_TRUE(inputs->IsVisible());
    CTarnAppMgr& manager = document->GetManager();
    EXPECT_EQ(outputs->GetNode(), manager.SearchAudioNode(kFirstZK16));
    EXPECT_EQ(inputs->GetNode(), manager.SearchAudioNode(kSecondZK16));
    window->ProcessCommand(cmd_RoutaReload, nullptr);
    EXPECT_FALSE(outputs->IsVisible());
    EXPECT_FALSE(inputs->IsVisible());
    EXPECT_EQ(outputs->GetNode(), nullptr);
    EXPECT_EQ(inputs->GetNode(), nullptr);
}

// The connected-plug list window left open across Apply goes on showing the device it was opened for, from the
// device's present nodes. It is opened from the audio panel's lists, whose chosen row goes with the rebuild.
TEST_F(SelectorsAcrossRebuild, TheConnectedPlugListFollowsItsDeviceAcrossApply) {
    ASSERT_NO_FATAL_FAILURE(ConnectCloseAndMakeMaster());
    ClickOn(window, window->FindPaneByID(kMainListSwitch));
    auto* lists = dynamic_cast<CListAudioView*>(window->GetConnectionView(kAudioPanel));
    ASSERT_NE(lists, nullptr);
    CTarnAudioNode* card = document->GetManager().SearchAudioNode(kSecondZK16);
    const std::vector<CListConnectionView::CBasePlugInfo>& inputs = lists->GetInputRecords();
    const auto row = std::find_if(inputs.begin(), inputs.end(),
                                  [&](const CListConnectionView::CBasePlugInfo& r) { return r.plug == card->GetAudioIn(0); });
    ASSERT_NE(row, inputs.end());
    ClickRow(window, lists->GetInputList(), static_cast<TableIndexT>(row - inputs.begin() + 1));
    ASSERT_EQ(window->GetCurrentNode(), card);
    ASSERT_TRUE(window->ProcessCommand(cmd_RoutaShowPlugList, nullptr));
    ASSERT_EQ(window->GetConnectedPlugListWindows().GetCount(), 1u);
    CConnectedPlugListWindow* list = window->GetConnectedPlugListWindows()[1];
    ASSERT_EQ(list->GetAudioNode(), card);
    ASSERT_NO_FATAL_FAILURE(Apply());
    ASSERT_EQ(window->GetConnectedPlugListWindows().GetCount(), 1u);
    EXPECT_EQ(list->GetAudioNode(), document->GetManager().SearchAudioNode(kSecondZK16));
    EXPECT_EQ(list->GetMIDINode(), document->GetManager().SearchMIDINode(kSecondZK16));
}

// The connected-plug list open while the device at the other end of its cable gets fewer outputs in its
// attributes (which rebuilds that device's plugs): its rows name the plugs the model holds now.
TEST_F(SelectorsAcrossRebuild, TheConnectedPlugListFollowsAPlugRebuild) {
    ASSERT_NO_FATAL_FAILURE(ConnectCloseAndMakeMaster());
    ASSERT_TRUE(LCommander::GetTarget()->ProcessCommand(cmd_RoutaShowPlugList, nullptr));
    ASSERT_EQ(window->GetConnectedPlugListWindows().GetCount(), 1u);
    CConnectedPlugListWindow* list = window->GetConnectedPlugListWindows()[1];
    const auto rowPlug = [&] {
        const auto* item = dynamic_cast<const CPlugItem*>(list->GetOutList()->FindItemForRow(1));
        return item != nullptr ? item->GetPlug() : nullptr;
    };
    CTarnAppMgr& manager = document->GetManager();
    ASSERT_EQ(rowPlug(), manager.SearchAudioNode(kSecondZK16)->GetAudioIn(0));
    CTarnAudioNode* card = manager.SearchAudioNode(kSecondZK16);
    SChangeNodeAttrParam record;
    record.node = card;
    record.nickname = card->GetNickname() != nullptr ? card->GetNickname() : "";
    record.colour = card->GetOwner()->GetBackColor();
    record.icon = card->GetOwner()->GetNodeIcon();
    record.sampleRate = card->GetCurrentFs();
    record.inputPlugs = card->GetInPlugNum();
    record.outputPlugs = card->GetOutPlugNum() - 2;
    window->ChangeNodeAttribute(&record);
    ASSERT_EQ(manager.SearchAudioNode(kSecondZK16)->GetOutPlugNum(), record.outputPlugs);
    EXPECT_EQ(rowPlug(), manager.SearchAudioNode(kSecondZK16)->GetAudioIn(0));
}

// The document closed while the connected-plug list is open over the graphic panels: the list goes, and the
// main window it tells reads no model that has gone.
TEST_F(SelectorsAcrossRebuild, ADocumentClosedWithTheConnectedPlugListOpenGoesWhole) {
    ClickOn(window, Box(kSecondZK16)->FindPaneByID(nodeview::kBody));
    ASSERT_TRUE(LCommander::GetTarget()->ProcessCommand(cmd_RoutaShowPlugList, nullptr));
    ASSERT_EQ(window->GetConnectedPlugListWindows().GetCount(), 1u);
    delete document;
    document = nullptr;
    window = nullptr;
    EXPECT_EQ(LDocument::sDocumentList.GetCount(), 0u);
}

}  // namespace
}  // namespace document_test

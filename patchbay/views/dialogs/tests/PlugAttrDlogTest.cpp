// The plug dialogs: one plug's node and nickname and, for an input, where its first connection comes from.
#include <gtest/gtest.h>

#include "AttrDialogSupport.h"
#include "CNodeManager.h"
#include "CPlugAttrDlogs.h"
#include "DialogTestSupport.h"
#include "ModelBuilder.h"
#include "PatchbayResourceIds.h"
#include "RoutaCommandRecords.h"
#include "TarnAudioNode.h"
#include "TarnMIDINode.h"
#include "TarnNodeList.h"
#include "TarnPCNode.h"

using namespace dialogtest;
using namespace patchbay_test;

namespace {

// Checks the plug dialogs against a small model of three devices. SetUp builds the tree, a test
// may then name plugs or add connection records, and Open creates a dialog from its layout and
// hands it the plug. The tests compare pane texts with the model and read the nickname back
// through GetData. Model changes come before Open, where the dialog receives its plug.
class PlugAttrDlogTest : public DialogTest {
protected:
    // Device 1 ("Console", the source), device 2 ("Recorder", its inputs fed from device 1), the computer.
    void SetUp() override {
        DialogTest::SetUp();
        // Forty characters, so that the expected texts, which hold 30, prove the cut.
        NodeDesc console{.guid = 0x11, .module = "Console", .nickname = std::string(40, 'c')};
        console.audioOut = std::vector<PlugDesc>(2);
        console.midiOut = std::vector<PlugDesc>(1);
        NodeDesc recorder{.guid = 0x22, .module = "Recorder", .nickname = ""};
        recorder.audioIn = std::vector<PlugDesc>(2);
        recorder.midiIn = std::vector<PlugDesc>(1);
        NodeDesc computer{.guid = 0x33, .module = "Streaming Driver", .nickname = "My Mac"};
        computer.audioIn = std::vector<PlugDesc>(1);
        computer.elementType = 0;
        // The tree must exist before the lookups below; NodeListAt's index follows this order: 0
        // console, 1 recorder, 2 computer.
        GiveTree(manager, {{console, recorder, computer}});
        CTarnNodeList* source = NodeListAt(manager, 0);
        source->GetAudioNode()->SetVendorName(Text("Velmor"));
        source->GetAudioNode()->GetAudioOut(0)->SetPlugName(Text("Main L"));
        source->GetAudioNode()->GetAudioOut(1)->SetPlugName(Text("Main R"));
        source->GetAudioNode()->GetAudioOut(1)->SetNickname(Text("Right"));
        source->GetMIDINode()->GetMIDIOut(0)->SetPlugName(Text("Console MIDI"));
        CTarnNodeList* recorderList = NodeListAt(manager, 1);
        recorderList->GetAudioNode()->SetVendorName(Text("Tapeworks"));
        input = recorderList->GetAudioNode()->GetAudioIn(0);
        input->SetPlugName(Text("Track 1"));
        // Output 1 is recorded before output 0, so a dialog that took the last or the
        // lowest-numbered record would show "Main L" instead of "Right".
        AddRecord(*input, 0x11, 1);
        AddRecord(*input, 0x11, 0);
        NodeListAt(manager, 2)->SetPCNode(new CTarnPCNode);
        nodes.SetAppMgr(&manager);
    }

    // The cast gives null when the layout holds another class. ASSERT needs a function returning
    // void, so EXPECT is used here and the null reaches the test, which must stop itself with
    // ASSERT_NE.
    template <class Dlog>
    Dlog* Open(ResIDT layout, CTarnBasePlug* plug, bool audio) {
        handler = std::make_unique<StDialogHandler>(layout, &owner);
        auto* dialog = dynamic_cast<Dlog*>(handler->GetDialog());
        EXPECT_NE(dialog, nullptr);
        if (dialog != nullptr) dialog->SetData(plug, audio);
        return dialog;
    }

    // Members are destroyed in reverse order, so the handler goes before the manager whose plugs
    // the dialog was given.
    CTarnAppMgr manager;
    CNodeManager nodes;
    CTarnAudioPlug* input = nullptr;
    std::unique_ptr<StDialogHandler> handler;
};

TEST_F(PlugAttrDlogTest, AnInputNamesItsNodeAndTheSourceOfItsFirstConnection) {
    auto* dialog = Open<CInputPlugDlog>(PatchbayResources().PPob_AudioInputDlg, input, true);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(attrdialog::PaneText(dialog, kPlugDlogVendor), "Tapeworks");
    EXPECT_EQ(attrdialog::PaneText(dialog, kPlugDlogNodeName), "Recorder") << "no nickname: the module name";
    // The first record names device 0x11, output 1: the device's nickname cut to 30, then the
    // plug's nickname, which wins over "Main R".
    EXPECT_EQ(attrdialog::PaneText(dialog, kPlugDlogSource), std::string(30, 'c') + " : Right");
    EXPECT_EQ(attrdialog::PaneText(dialog, kPlugDlogNickname), "Track 1") << "no nickname: the plug name";

    // The click only returns its message; the dialog stays alive for GetData.
    EXPECT_EQ(ClickAndRun(*handler, msg_OK), msg_OK);
    SChangePlugAttrParam record;
    dialog->GetData(record);
    EXPECT_EQ(record.nickname, "Track 1");
    EXPECT_EQ(record.plug, nullptr) << "the plug is the caller's";
}

TEST_F(PlugAttrDlogTest, AnOutputShowsItsNodeCutToThirtyCharacters) {
    CTarnAudioPlug* output = NodeListAt(manager, 0)->GetAudioNode()->GetAudioOut(1);
    auto* dialog = Open<COutputPlugDlog>(PatchbayResources().PPob_AudioOutputDlg, output, true);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(attrdialog::PaneText(dialog, kPlugDlogVendor), "Velmor");
    EXPECT_EQ(attrdialog::PaneText(dialog, kPlugDlogNodeName), std::string(30, 'c'));
    EXPECT_EQ(dialog->FindPaneByID(kPlugDlogSource), nullptr);
    Type(dialog, kPlugDlogNickname, "Right main");
    EXPECT_EQ(ClickAndRun(*handler, msg_Cancel), msg_Cancel);
    SChangePlugAttrParam record;
    // GetData returns the typed text after Cancel as well, so dropping it is up to the caller, who
    // has the message.
    dialog->GetData(record);
    EXPECT_EQ(record.nickname, "Right main");
}

TEST_F(PlugAttrDlogTest, TheComputersNodeShowsItsModuleNameDespiteItsNickname) {
    CTarnAudioPlug* plug = NodeListAt(manager, 2)->GetAudioNode()->GetAudioIn(0);
    plug->SetNickname(Text("Return"));
    auto* dialog = Open<CInputPlugDlog>(PatchbayResources().PPob_AudioInputDlg, plug, true);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(attrdialog::PaneText(dialog, kPlugDlogNodeName), "Streaming Driver");
    EXPECT_EQ(attrdialog::PaneText(dialog, kPlugDlogNickname), "Return");
    EXPECT_EQ(attrdialog::PaneText(dialog, kPlugDlogSource), "") << "unconnected: as laid out";
}

TEST_F(PlugAttrDlogTest, MIDIPlugsResolveTheirSourceAmongMIDIPlugs) {
    CTarnMIDIPlug* midiInput = NodeListAt(manager, 1)->GetMIDINode()->GetMIDIIn(0);
    midiInput->SetPlugName(Text("Recorder MIDI"));
    // GUID 0x11 with number 0 fits both an audio output, "Main L", and a MIDI output; the false
    // given to Open picks the MIDI one.
    AddRecord(*midiInput, 0x11, 0);
    auto* dialog = Open<CInputPlugDlog>(PatchbayResources().PPob_MIDIInputDlg, midiInput, false);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(attrdialog::PaneText(dialog, kPlugDlogSource), std::string(30, 'c') + " : Console MIDI");
}

TEST_F(PlugAttrDlogTest, ARecordNamingNoPlugLeavesTheSourceAsLaidOut) {
    CTarnAudioPlug* plug = NodeListAt(manager, 1)->GetAudioNode()->GetAudioIn(1);
    // Input 1 has no records from SetUp, so this one is its first; no device in the tree has GUID
    // 0x99.
    AddRecord(*plug, 0x99, 0);
    auto* dialog = Open<CInputPlugDlog>(PatchbayResources().PPob_AudioInputDlg, plug, true);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(attrdialog::PaneText(dialog, kPlugDlogSource), "");
}

}  // namespace

// The MIDI node attribute dialog run as the main window runs it, over nodes built in code.
#include <gtest/gtest.h>

#include "Answerer.h"
#include "AttrDialogSupport.h"
#include "CMIDIAttrDlog.h"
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
using D = CMIDIAttrDlog;

namespace {

class MIDIAttrDlogTest : public DialogTest {
protected:
    // Two inputs and three outputs, each with its own name and nickname, let a mixed-up order or
    // count show. The node returned is part of manager's tree, and another Build gives the manager
    // a new tree.
    CTarnMIDINode* Build(const std::string& module, std::uint32_t elementType = 2) {
        NodeDesc desc;
        desc.guid = 0x0000000100000002ULL;
        desc.module = module;
        desc.nickname = "Synth rack";
        desc.midiIn = std::vector<PlugDesc>(2);
        desc.midiOut = std::vector<PlugDesc>(3);
        desc.elementType = elementType;
        GiveTree(manager, {{desc}});
        CTarnNodeList* list = NodeListAt(manager, 0);
        list->SetBackColor(COLORREF{0xFF, 0x00, 0x40});
        // Differs from the 48000 that the record is expected to carry, so a dialog copying the
        // audio rate would be caught.
        list->GetAudioNode()->SetCurrentFs(96000);
        CTarnMIDINode* node = list->GetMIDINode();
        node->SetVendorName(Text("Velmor"));
        node->SetVersion(Text("2.1"));
        for (std::uint32_t i = 0; i < 2; ++i) {
            node->GetMIDIIn(i)->SetPlugName(Text("MIDI In " + std::to_string(i + 1)));
            node->GetMIDIIn(i)->SetNickname(Text("Keys " + std::to_string(i + 1)));
        }
        for (std::uint32_t i = 0; i < 3; ++i) {
            node->GetMIDIOut(i)->SetPlugName(Text("MIDI Out " + std::to_string(i + 1)));
            node->GetMIDIOut(i)->SetNickname(Text("Module " + std::to_string(i + 1)));
            // The IDs 10, 11 and 12 are unlike the outputs' indexes 0, 1 and 2, so a test can tell
            // which of the two the dialog's plug number is made from.
            node->GetMIDIOut(i)->SetPlugID(10 + i);
        }
        return node;
    }

    // Fills the dialog at once, so a test starts from what SetData put in the panes. EXPECT does
    // not stop the test, so a wrong dialog comes back as null and the tests assert the pointer
    // before using it.
    D* Open(CTarnMIDINode* node) {
        handler = std::make_unique<StDialogHandler>(PatchbayResources().PPob_MIDIAttributesDlg, &owner);
        auto* dialog = dynamic_cast<D*>(handler->GetDialog());
        EXPECT_NE(dialog, nullptr);
        if (dialog != nullptr) dialog->SetData(node, &manager);
        return dialog;
    }

    std::string TextOf(D* dialog, PaneIDT id) { return attrdialog::PaneText(dialog, id); }

    // Declared before handler, so the dialog is destroyed before the model whose node it shows;
    // owner, a member of the base class, outlives both.
    CTarnAppMgr manager;
    std::unique_ptr<StDialogHandler> handler;
};

TEST_F(MIDIAttrDlogTest, TheFourthItemIsTheSecondOutputAndItsEditedNicknameComesBackFourth) {
    CTarnMIDINode* node = Build("WV9");
    D* dialog = Open(node);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(TextOf(dialog, D::kModel), "WV9");
    EXPECT_EQ(TextOf(dialog, D::kNickname), "Synth rack");
    // The 64-bit GUID is shown as two groups of eight hexadecimal digits, the high half first.
    EXPECT_EQ(TextOf(dialog, D::kGuid), "00000001 00000002");
    EXPECT_EQ(TextOf(dialog, D::kInputCount), "2");
    EXPECT_EQ(TextOf(dialog, D::kOutputCount), "3");
    EXPECT_EQ(Items(attrdialog::PopupOf(dialog, D::kPlugChooser)),
              (std::vector<std::string>{"MIDI In 1", "MIDI In 2", "MIDI Out 1", "MIDI Out 2", "MIDI Out 3"}));
    EXPECT_EQ(TextOf(dialog, D::kPlugNickname), "Keys 1");

    Choose(dialog, D::kPlugChooser, 4);
    // Items count from 1 with the inputs first: item 4 is index 3, and less the 2 inputs that is
    // output 1. Its ID is 10 + 1 = 11, and the dialog shows one more, 12.
    EXPECT_EQ(TextOf(dialog, D::kPlugNumber), "12");
    EXPECT_EQ(TextOf(dialog, D::kPlugNickname), "Module 2");
    Type(dialog, D::kPlugNickname, "Drum machine");
    Type(dialog, D::kNickname, "Rack B");

    EXPECT_EQ(ClickAndRun(*handler, msg_OK), msg_OK);
    SChangeNodeAttrParam record;
    dialog->GetData(record);
    EXPECT_EQ(record.node, node);
    EXPECT_EQ(record.nickname, "Rack B");
    EXPECT_EQ(record.colour, (COLORREF{0xFF, 0x00, 0x40}));
    EXPECT_EQ(record.sampleRate, 48000u) << "whatever the device's audio rate";
    ASSERT_EQ(record.plugs.size(), 5u);
    const std::vector<std::string> nicknames{"Keys 1", "Keys 2", "Module 1", "Drum machine", "Module 3"};
    // The record keeps the chooser's order, so the edit made at item 4 comes back at index 3, and
    // the plugs that were not touched keep the nicknames Build gave them.
    for (std::size_t i = 0; i < nicknames.size(); ++i) EXPECT_EQ(record.plugs[i].nickname, nicknames[i]) << i;
    EXPECT_EQ(record.plugs[3].plug, node->GetMIDIOut(1));
    EXPECT_EQ(record.plugs[1].plug, node->GetMIDIIn(1));
}

TEST_F(MIDIAttrDlogTest, PlugNicknamesAreCutToTheListsSize) {
    D* dialog = Open(Build("WV9"));
    ASSERT_NE(dialog, nullptr);
    // No plug has been chosen, so the typing goes to the first one and comes back in plugs[0]. The
    // 80 bytes are cut to 63 rather than refused: OK still ends the dialog.
    Type(dialog, D::kPlugNickname, std::string(80, 'n'));
    EXPECT_EQ(ClickAndRun(*handler, msg_OK), msg_OK);
    SChangeNodeAttrParam record;
    dialog->GetData(record);
    EXPECT_EQ(record.plugs[0].nickname, std::string(63, 'n'));
}

TEST_F(MIDIAttrDlogTest, TheZK16CardsModeFollowsItsAudioSide) {
    CTarnMIDINode* node = Build("ZK16-Tarn");
    // Both values go to the audio node before the dialog opens, replacing the 96000 from Build;
    // the MIDI dialog then adds the mode to the model's name.
    node->GetOwner()->GetAudioNode()->SetCurrentFs(48000);
    node->GetOwner()->GetAudioNode()->SetMaxOutPlugNum(8);
    D* dialog = Open(node);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(TextOf(dialog, D::kModel), "ZK16-Tarn (ZC2 mode)");
}

TEST_F(MIDIAttrDlogTest, TheComputersNodeHidesItsNicknameAndGuid) {
    // The case combines the driver's name, element type 0 and a PC node on the owning list. The
    // version pane stays visible, which shows that the dialog does not simply hide all its panes.
    CTarnMIDINode* node = Build("Streaming Driver", 0);
    node->GetOwner()->SetPCNode(new CTarnPCNode);
    D* dialog = Open(node);
    ASSERT_NE(dialog, nullptr);
    for (PaneIDT hidden : {D::kNickname, D::kNicknameLabel, D::kGuid, D::kGuidLabel}) {
        EXPECT_FALSE(dialog->FindPaneByID(hidden)->IsVisible()) << hidden;
    }
    EXPECT_TRUE(dialog->FindPaneByID(D::kVersion)->IsVisible());
}

// A device keeps a nickname only in a name register of its family's; one that has none (a test node) is offered no
// nickname field, as the computer's node is not, but a line in its place says why, and OK gives back the name it
// has, whatever the hidden field holds. A device with a register (an RJ6, a VTR08) keeps its field.
TEST_F(MIDIAttrDlogTest, ADeviceWithNoNameRegisterIsOfferedNoNicknameField) {
    struct Case {
        const char* what;
        const char* vendorID;
        const char* modelID;
        bool offered;
    };
    const Case cases[] = {
        {"a test node", "5013013", "61695", false},
        {"an RJ6", "5013013", "230", true},
        {"a VTR08", "8007688", "8", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CTarnMIDINode* node = Build("Tarn Test Node");
        node->GetOwner()->SetVendorID(Text(c.vendorID));
        node->GetOwner()->SetModelID(Text(c.modelID));
        D* dialog = Open(node);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->FindPaneByID(D::kNickname)->IsVisible(), c.offered);
        EXPECT_TRUE(dialog->FindPaneByID(D::kNicknameLabel)->IsVisible());
        LPane* none = dialog->FindPaneByID(D::kNoNickname);
        ASSERT_NE(none, nullptr);
        EXPECT_EQ(none->IsVisible(), !c.offered);
        EXPECT_EQ(TextOf(dialog, D::kNoNickname), "None: this device keeps no name of its own.");
        // Typing works on a hidden field too, since the pane is still found by its ID. The 20
        // bytes raise no alert for any case; the test node's record has to ignore them and keep
        // the "Synth rack" from Build.
        Type(dialog, D::kNickname, std::string(20, 'n'));
        platform::answerer::reset();
        EXPECT_EQ(ClickAndRun(*handler, msg_OK), msg_OK);
        EXPECT_TRUE(platform::answerer::asked().empty());
        SChangeNodeAttrParam record;
        dialog->GetData(record);
        EXPECT_EQ(record.nickname, c.offered ? std::string(20, 'n') : std::string("Synth rack"));
        // The dialog goes before the next round's Build gives the manager another tree, and before
        // Open makes the next handler.
        handler.reset();
    }
}

TEST_F(MIDIAttrDlogTest, CancelEndsTheLoopWithCancel) {
    D* dialog = Open(Build("WV9"));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(ClickAndRun(*handler, msg_Cancel), msg_Cancel);
    // An ended dialog is hidden, not destroyed: handler still owns it, so the pointer can be used
    // here.
    EXPECT_FALSE(dialog->IsVisible());
}

}  // namespace

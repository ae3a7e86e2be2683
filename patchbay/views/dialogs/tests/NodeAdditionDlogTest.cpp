// The node addition dialog over device tables written for the test: the models it offers, what a model and a
// rate fill in, and the record of the device to add.
#include <gtest/gtest.h>

#include "Answerer.h"
#include "AttrDialogSupport.h"
#include "CColorView.h"
#include "CNodeAdditionDlog.h"
#include "DialogTestSupport.h"
#include "PatchbayResourceIds.h"
#include "TarnAppMgr.h"

using namespace dialogtest;
using D = CNodeAdditionDlog;

namespace {

// "Mixer 24": 24 outputs at 44100, 8 at 48000, and too many MIDI inputs. "Fixed16": a card that fixes its
// output count. "ZK16-Tarn ZC2 mode": the ZK16 card in one of its modes. The computer's own driver, an entry
// that is no dictionary and one without a model are never offered.
const char kTable[] =
    "<dict><key>model</key><string>Streaming Driver</string><key>nodeType</key><string>PC</string></dict>"
    "<string>not a device</string>"
    "<dict><key>vendor</key><string>Nobody</string></dict>"
    "<dict><key>model</key><string>Mixer 24</string><key>submodel</key><string>MX24</string>"
    "<key>modelID</key><string>300</string><key>vendor</key><string>Velmor</string>"
    "<key>vendorID</key><string>5013013</string><key>nodeType</key><string>Mixer</string>"
    "<key>MIDIIn</key><string>24</string><key>MIDIOut</key><string>3</string>"
    "<key>MasterFS</key><string>6</string><key>SlaveFS</key><string>2</string>"
    "<key>44100</key><dict><key>AudioIn</key><string>40</string><key>AudioOut</key><string>24</string></dict>"
    "<key>48000</key><dict><key>AudioIn</key><string>8</string><key>AudioOut</key><string>8</string></dict>"
    "<key>192000</key><dict><key>AudioIn</key><string>2</string></dict></dict>"
    "<dict><key>model</key><string>Fixed16</string><key>modelID</key><string>1048591</string>"
    "<key>vendor</key><string>Velmor</string><key>nodeType</key><string>Gadget</string>"
    "<key>48000</key><dict><key>AudioIn</key><string>16</string><key>AudioOut</key><string>16</string></dict></dict>"
    "<dict><key>model</key><string>ZK16-Tarn ZC2 mode</string><key>submodel</key><string>ZK16-Tarn</string>"
    "<key>modelID</key><string>1179648</string><key>nodeType</key><string>IO</string>"
    "<key>44100</key><dict><key>AudioIn</key><string>8</string><key>AudioOut</key><string>8</string></dict></dict>";

class NodeAdditionDlogTest : public DialogTest {
protected:
    // Gives the dialog its table first and then a colour, which the record carries unless a test
    // chooses another. A wrong dialog is reported here and comes back as null, so the tests assert
    // the pointer.
    D* Open(const char* table = kTable) {
        handler = std::make_unique<StDialogHandler>(PatchbayResources().PPob_NodeAdditionDlg, &owner);
        auto* dialog = dynamic_cast<D*>(handler->GetDialog());
        EXPECT_NE(dialog, nullptr);
        if (dialog != nullptr) {
            dialog->SetData(LoadDevices(table));
            dialog->SetColor(COLORREF{0x20, 0x40, 0x60});
        }
        return dialog;
    }
    LPopupButton* Popup(D* dialog, PaneIDT id) { return attrdialog::PopupOf(dialog, id); }
    std::string TextOf(D* dialog, PaneIDT id) { return attrdialog::PaneText(dialog, id); }

    std::unique_ptr<StDialogHandler> handler;
};

TEST_F(NodeAdditionDlogTest, OffersTheTablesModelsButNeverTheComputersDriver) {
    D* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->GetPaneID(), PatchbayResources().PPob_NodeAdditionDlg);
    // Three of the table's six entries are offered, in table order, so an item's number is not its
    // place in the table: item 1, "Mixer 24", is the fourth entry.
    EXPECT_EQ(Items(Popup(dialog, D::kModel)), (std::vector<std::string>{"Mixer 24", "Fixed16", "ZK16-Tarn ZC2 mode"}));
}

// A model named beyond Mac Roman shows whole in the menu, and choosing it fills the dialog from its own entry.
TEST_F(NodeAdditionDlogTest, AModelNamedBeyondMacRomanShowsWholeAndIsFound) {
    // The literals are split before the d because a hexadecimal escape takes in all the
    // hexadecimal digits that follow: \xBC directly before d would be read as \xBCd, which does
    // not fit a char.
    D* dialog = Open(
        "<dict><key>model</key><string>Rack</string><key>vendor</key><string>Velmor</string></dict>"
        "<dict><key>model</key><string>Pult Sal\xC4\x83 \xE2\x80\x93 S\xC3\xBC" "d</string>"
        "<key>vendor</key><string>Sal\xC4\x83 Werke</string></dict>");
    ASSERT_NE(dialog, nullptr);
    const std::vector<std::string> models{"Rack", "Pult Sal\xC4\x83 \xE2\x80\x93 S\xC3\xBC" "d"};
    EXPECT_EQ(Items(Popup(dialog, D::kModel)), models);
    EXPECT_EQ(PoppedUpItems(Popup(dialog, D::kModel)), models);
    Choose(dialog, D::kModel, 2);
    EXPECT_EQ(TextOf(dialog, D::kVendor), "Sal\xC4\x83 Werke");
}

TEST_F(NodeAdditionDlogTest, TheFirstModelFillsTheDialogAndCountsAreCut) {
    D* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(TextOf(dialog, D::kVendor), "Velmor");
    // The table says 24 MIDI inputs, and 40 audio inputs at 44100; the dialog shows 16 and 32, the
    // most it allows. The 3 MIDI outputs pass unchanged.
    EXPECT_EQ(TextOf(dialog, D::kMIDIInputs), "16");
    EXPECT_EQ(TextOf(dialog, D::kMIDIOutputs), "3");
    EXPECT_EQ(Popup(dialog, D::kIcon)->GetCurrentMenuItem(), 3) << "a mixer";
    EXPECT_EQ(Items(Popup(dialog, D::kRate)), (std::vector<std::string>{" 44.1 kHz", " 48   kHz", "192   kHz"}));
    EXPECT_EQ(TextOf(dialog, D::kAudioInputs), "32");
    // Outputs are offered in pairs: 24 channels make 24 / 2 = 12 items, item n standing for 2n
    // channels.
    EXPECT_EQ(Popup(dialog, D::kAudioOutputs)->GetMaxValue(), 12);
    EXPECT_EQ(Popup(dialog, D::kAudioOutputs)->GetCurrentMenuItem(), 12) << "the largest count";
    // The capability marks follow "MasterFS" (44100, 48000) and "SlaveFS" (44100), not the rate keys.
    for (PaneIDT id = 1; id <= 12; ++id) {
        // A master rate's bit b is shown at pane b + 1 and a slave rate's at pane b + 7.
        // "MasterFS" 6 has bits 1 and 2 set, hence panes 2 and 3; "SlaveFS" 2 has bit 1 set, hence
        // pane 8.
        const bool capable = id == 2 || id == 3 || id == 8;
        EXPECT_EQ(dialog->FindPaneByID(id)->IsEnabled(), capable) << "rate pane " << id;
    }
}

TEST_F(NodeAdditionDlogTest, ANewRateKeepsTheChosenOutputItemWhereItStillExistsElseTheLast) {
    D* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    // Item 3 exists both among the 12 items of 44100 and the 8 / 2 = 4 items of 48000, so it
    // survives the change of rate.
    Choose(dialog, D::kAudioOutputs, 3);
    Choose(dialog, D::kRate, 2);  // 48000: 4 items
    EXPECT_EQ(Popup(dialog, D::kAudioOutputs)->GetMaxValue(), 4);
    EXPECT_EQ(Popup(dialog, D::kAudioOutputs)->GetCurrentMenuItem(), 3);
    EXPECT_EQ(TextOf(dialog, D::kAudioInputs), "8");
    Choose(dialog, D::kAudioOutputs, 4);
    Choose(dialog, D::kRate, 1);  // back to 44100: item 4 of 12 stays
    EXPECT_EQ(Popup(dialog, D::kAudioOutputs)->GetCurrentMenuItem(), 4);
    // Item 12 has no counterpart at 48000, so the choice falls back to the last item there, 4,
    // instead of keeping a value beyond the menu's end.
    Choose(dialog, D::kAudioOutputs, 12);
    Choose(dialog, D::kRate, 2);  // 48000 has 4 items: the last
    EXPECT_EQ(Popup(dialog, D::kAudioOutputs)->GetCurrentMenuItem(), 4);
    // 192000 has no output count: the menu stays empty, the inputs change.
    Choose(dialog, D::kRate, 3);
    EXPECT_EQ(Popup(dialog, D::kAudioOutputs)->GetMaxValue(), 0);
    EXPECT_EQ(TextOf(dialog, D::kAudioInputs), "2");
}

TEST_F(NodeAdditionDlogTest, ANewModelRefillsEverythingAndChoosesTheLargestCount) {
    D* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    // A new model, unlike a new rate, drops the choice made before: when the test comes back to
    // "Mixer 24", item 12 is current, not this item 2.
    Choose(dialog, D::kAudioOutputs, 2);
    Choose(dialog, D::kModel, 2);
    EXPECT_EQ(Items(Popup(dialog, D::kRate)), (std::vector<std::string>{" 48   kHz"}));
    // A card with a fixed output count offers that count alone: 16 channels make one item here,
    // not eight pairs.
    EXPECT_EQ(Items(Popup(dialog, D::kAudioOutputs)), (std::vector<std::string>{" 16 CH"}));
    EXPECT_EQ(Popup(dialog, D::kIcon)->GetCurrentMenuItem(), 1) << "an unknown node type";
    // A model without "MasterFS" and "SlaveFS" keeps the masks read last.
    for (PaneIDT id = 1; id <= 12; ++id) {
        EXPECT_EQ(dialog->FindPaneByID(id)->IsEnabled(), id == 2 || id == 3 || id == 8) << "rate pane " << id;
    }
    Choose(dialog, D::kModel, 1);
    EXPECT_EQ(Popup(dialog, D::kAudioOutputs)->GetCurrentMenuItem(), 12);
}

TEST_F(NodeAdditionDlogTest, OKWithoutANicknameKeepsTheDialogOpen) {
    D* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    // The passes run out without OK or Cancel, so ClickAndRun gives msg_Nothing. The same handler
    // and dialog then go on, and a single letter is enough for OK to be taken.
    EXPECT_EQ(ClickAndRun(*handler, msg_OK), msg_Nothing);
    EXPECT_TRUE(dialog->IsVisible());
    Type(dialog, D::kNickname, "B");
    EXPECT_EQ(ClickAndRun(*handler, msg_OK), msg_OK);
    EXPECT_FALSE(dialog->IsVisible());
}

// The nickname the new device is given is weighed as a typed one is: a name longer than the device keeps (a KSV
// device's 31 bytes) is refused with an alert, and the dialog waits for a shorter one.
TEST_F(NodeAdditionDlogTest, OKWithANicknameTheDeviceCannotKeepKeepsTheDialogOpen) {
    D* dialog = Open(
        "<dict><key>model</key><string>KSV Device</string><key>modelID</key><string>15728647</string>"
        "<key>vendor</key><string>Velmor</string><key>vendorID</key><string>5013013</string>"
        "<key>44100</key><dict><key>AudioIn</key><string>8</string><key>AudioOut</key><string>8</string></dict></dict>");
    ASSERT_NE(dialog, nullptr);
    // The limit counts bytes, not letters: the text has 30 characters, but each of its two umlauts
    // takes two bytes in UTF-8, which makes 32, one more than the device keeps.
    Type(dialog, D::kNickname, "B\xC3\xBChne S\xC3\xBC" "d, Empore links 123456");  // 32 bytes
    platform::answerer::reset();
    EXPECT_EQ(ClickAndRun(*handler, msg_OK), msg_Nothing);
    EXPECT_TRUE(dialog->IsVisible());
    EXPECT_EQ(platform::answerer::asked().size(), 1u);
    Type(dialog, D::kNickname, "B\xC3\xBChne S\xC3\xBC" "d");
    EXPECT_EQ(ClickAndRun(*handler, msg_OK), msg_OK);
    SNodeAdditionParam record;
    dialog->GetData(record);
    EXPECT_EQ(record.nickname, "B\xC3\xBChne S\xC3\xBC" "d");
}

TEST_F(NodeAdditionDlogTest, TheRecordDescribesTheChosenModelRateAndCount) {
    D* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    Type(dialog, D::kNickname, "FOH");
    // Item 5 stands for 5 * 2 = 10 outputs, which the record gives as audioOuts; audioOutChannels
    // remains the 24 that the table lists for the rate.
    Choose(dialog, D::kAudioOutputs, 5);
    // The icon menu counts from 1 and the record from 0, so item 5 comes back as icon 4.
    Choose(dialog, D::kIcon, 5);
    // The answer is queued before Press, because the press is what asks for the colour. The record
    // keeps the high byte of each 16-bit part: 0x9900 becomes 0x99.
    platform::answerer::queue(platform::Answer::colourOf({0x9900, 0x8800, 0x7700}));
    Press(dialog, D::msg_ChooseColour);
    ASSERT_EQ(ClickAndRun(*handler, msg_OK), msg_OK);
    SNodeAdditionParam record;
    // Set beforehand to tell a field that GetData leaves alone from one that it writes.
    record.mode = 7;
    dialog->GetData(record);
    EXPECT_EQ(record.vendorName, "Velmor");
    EXPECT_EQ(record.vendorID, "5013013");
    EXPECT_EQ(record.moduleName, "MX24") << "the submodel when there is one";
    EXPECT_EQ(record.modelID, "300");
    EXPECT_EQ(record.nickname, "FOH");
    EXPECT_EQ(record.currentRate, 44100u);
    EXPECT_EQ(record.masterRates, 6u);
    EXPECT_EQ(record.slaveRates, 2u);
    EXPECT_EQ(record.audioOutChannels, 24u);
    EXPECT_EQ(record.audioInChannels, 32u);
    EXPECT_EQ(record.audioOuts, 10u);
    EXPECT_EQ(record.audioIns, 32u);
    EXPECT_EQ(record.midiOuts, 3u);
    EXPECT_EQ(record.midiIns, 16u);
    EXPECT_EQ(record.icon, 4u);
    EXPECT_EQ(record.colour[0], 0x99);
    EXPECT_EQ(record.colour[2], 0x77);
    EXPECT_EQ(record.mode, 7u) << "not a ZK16 card: left as the caller set it";
}

TEST_F(NodeAdditionDlogTest, AFixedCardReportsItsMaximumAndTheZK16ItsMode) {
    D* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    Choose(dialog, D::kModel, 2);
    // GetData also works while the dialog is open, with no OK and no nickname, so one dialog can
    // be read for two models in turn.
    SNodeAdditionParam fixed;
    dialog->GetData(fixed);
    EXPECT_EQ(fixed.moduleName, "Fixed16");
    // The one item of a fixed card stands for all 16 outputs; the rule of two channels per item
    // would give 2 here.
    EXPECT_EQ(fixed.audioOuts, 16u);
    EXPECT_EQ(fixed.currentRate, 48000u);
    Choose(dialog, D::kModel, 3);
    SNodeAdditionParam card;
    card.mode = 7;
    // For the ZK16 the 7 is overwritten with 1, the mode of the chosen "ZC2 mode" entry, and the
    // module name is the submodel without the mode's words.
    dialog->GetData(card);
    EXPECT_EQ(card.moduleName, "ZK16-Tarn");
    EXPECT_EQ(card.mode, 1u);
    EXPECT_EQ(card.colour[0], 0x20) << "the colour the main window gave";
}

TEST_F(NodeAdditionDlogTest, AnEmptyTableGivesEmptyMenus) {
    // With no entries the fixture still writes a property list holding an empty array, so the
    // dialog is filled from a table without devices, not from a missing one.
    D* dialog = Open("");
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(Items(Popup(dialog, D::kModel)).empty());
    EXPECT_TRUE(Items(Popup(dialog, D::kRate)).empty());
    SNodeAdditionParam record;
    // With no rate to choose, GetData leaves currentRate as the caller set it, so a caller has to
    // give the record sensible values first.
    record.currentRate = 5;
    dialog->GetData(record);
    EXPECT_EQ(record.moduleName, "");
    EXPECT_EQ(record.currentRate, 5u);
    EXPECT_EQ(record.midiIns, 0u);
}

}  // namespace

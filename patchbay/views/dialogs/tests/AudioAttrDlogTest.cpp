// The audio node attribute dialog run as the main window runs it, over nodes built in code and a device table
// written for the test.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <Qt>

#include "Answerer.h"
#include "AttrDialogSupport.h"
#include "BidiIsolation.h"
#include "CAudioAttrDlog.h"
#include "CColorView.h"
#include "CSingleByteTextEdit.h"
#include "DialogTestSupport.h"
#include "ModelBuilder.h"
#include "PatchbayMessages.h"
#include "PatchbayResourceIds.h"
#include "Processes.h"
#include "RoutaCommandRecords.h"
#include "TarnAudioNode.h"
#include "TarnNodeList.h"
#include "TarnPCNode.h"
#include "detail/WindowWidget.h"

using namespace dialogtest;
using namespace patchbay_test;
using D = CAudioAttrDlog;

namespace {

constexpr std::uint32_t k44100 = 1u << 1, k48000 = 1u << 2, k88200 = 1u << 3, k96000 = 1u << 4;

// "Wide": 40 channels each way at 44100 (more than the patchbay takes), 8 at 48000. "Fixed": an output count
// the card decides. The ZK16 card with one entry per mode. A dictionary-less entry and one without a model are
// skipped.
const char kTable[] =
    "<string>not a device</string>"
    "<dict><key>vendor</key><string>Nobody</string></dict>"
    "<dict><key>model</key><string>Wide</string><key>modelID</key><string>100</string>"
    "<key>44100</key><dict><key>AudioIn</key><string>40</string><key>AudioOut</key><string>40</string></dict>"
    "<key>48000</key><dict><key>AudioIn</key><string>8</string><key>AudioOut</key><string>8</string></dict></dict>"
    "<dict><key>model</key><string>Fixed</string><key>modelID</key><string>1048591</string>"
    "<key>48000</key><dict><key>AudioIn</key><string>16</string><key>AudioOut</key><string>16</string></dict></dict>"
    "<dict><key>model</key><string>ZK16-Tarn Other mode</string><key>submodel</key><string>ZK16-Tarn</string>"
    "<key>modelID</key><string>1048585</string>"
    "<key>96000</key><dict><key>AudioIn</key><string>4</string><key>AudioOut</key><string>4</string></dict></dict>"
    "<dict><key>model</key><string>ZK16-Tarn ZC2 mode</string><key>submodel</key><string>ZK16-Tarn</string>"
    "<key>modelID</key><string>1048585</string>"
    "<key>44100</key><dict><key>AudioIn</key><string>8</string><key>AudioOut</key><string>8</string></dict></dict>";

struct NodeSetup {
    std::string module = "Wide";
    std::string modelID = "100";
    std::uint32_t rate = 44100;
    bool master = true;
    std::uint32_t masterMask = k44100 | k48000;
    std::uint32_t slaveMask = k44100 | k48000;
    std::size_t inputs = 2;
    std::size_t outputs = 4;
    std::uint32_t maxOutputs = 0;
    std::uint32_t elementType = 2;
};

class AudioAttrDlogTest : public DialogTest {
protected:
    CTarnAudioNode* Build(const NodeSetup& setup) {
        NodeDesc desc;
        desc.guid = 0x0012345600abcdefULL;
        desc.module = setup.module;
        desc.nickname = "Stage box";
        desc.audioIn = std::vector<PlugDesc>(setup.inputs);
        desc.audioOut = std::vector<PlugDesc>(setup.outputs);
        desc.elementType = setup.elementType;
        GiveTree(manager, {{desc}});
        CTarnNodeList* list = NodeListAt(manager, 0);
        list->SetModelID(Text(setup.modelID));
        list->SetVendorName(Text("Velmor"));
        list->SetBackColor(COLORREF{0x12, 0x80, 0xFE});
        list->SetNodeIcon(2);
        CTarnAudioNode* node = list->GetAudioNode();
        node->SetVendorName(Text("Velmor"));
        node->SetVersion(Text("1.0.4"));
        node->SetCurrentFs(setup.rate);
        node->GetWClkNode()->SetMaster(setup.master);
        node->SetMasterFs(setup.masterMask);
        node->SetSlaveFs(setup.slaveMask);
        node->SetMaxOutPlugNum(setup.maxOutputs);
        node->SetActualNumberOfAvailIsochID(true, 2);
        for (std::uint32_t i = 0; i < setup.inputs; ++i) {
            node->GetAudioIn(i)->SetPlugName(Text("In " + std::to_string(i + 1)));
            node->GetAudioIn(i)->SetNickname(Text("Mic " + std::to_string(i + 1)));
        }
        for (std::uint32_t i = 0; i < setup.outputs; ++i) {
            node->GetAudioOut(i)->SetPlugName(Text("Out " + std::to_string(i + 1)));
            node->GetAudioOut(i)->SetNickname(Text("Bus " + std::to_string(i + 1)));
        }
        return node;
    }

    // Makes the dialog under its handler and fills it, as the main window does.
    D* Open(CTarnAudioNode* node) {
        handler = std::make_unique<StDialogHandler>(PatchbayResources().PPob_AudioAttributesDlg, &owner);
        auto* dialog = dynamic_cast<D*>(handler->GetDialog());
        EXPECT_NE(dialog, nullptr);
        if (dialog != nullptr) dialog->SetData(node, &manager, LoadDevices(kTable));
        return dialog;
    }

    LPopupButton* Popup(D* dialog, PaneIDT id) { return attrdialog::PopupOf(dialog, id); }
    std::string TextOf(D* dialog, PaneIDT id) { return attrdialog::PaneText(dialog, id); }
    SChangeNodeAttrParam Confirm(D* dialog) {
        EXPECT_EQ(ClickAndRun(*handler, msg_OK), msg_OK);
        SChangeNodeAttrParam record;
        dialog->GetData(record);
        return record;
    }

    CTarnAppMgr manager;
    std::unique_ptr<StDialogHandler> handler;
};

TEST_F(AudioAttrDlogTest, ShowsTheNodeAndItsPlugsAndHearsTheLayoutsControls) {
    CTarnAudioNode* node = Build({});
    D* dialog = Open(node);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->GetPaneID(), PatchbayResources().PPob_AudioAttributesDlg);
    EXPECT_EQ(TextOf(dialog, D::kVendor), "Velmor");
    EXPECT_EQ(TextOf(dialog, D::kModel), "Wide");
    for (PaneIDT field : {D::kNickname, D::kPlugNickname}) {
        auto* edit = dynamic_cast<CSingleByteTextEdit*>(dialog->FindPaneByID(field));
        ASSERT_NE(edit, nullptr) << field;
        EXPECT_EQ(edit->GetMaxChars(), 63);
    }
    EXPECT_EQ(TextOf(dialog, D::kNickname), "Stage box");
    EXPECT_EQ(TextOf(dialog, D::kGuid), "00123456 00abcdef");
    EXPECT_EQ(TextOf(dialog, D::kVersion), "1.0.4");
    EXPECT_EQ(TextOf(dialog, D::kInputStreams), "2");
    EXPECT_EQ(Items(Popup(dialog, D::kPlugChooser)),
              (std::vector<std::string>{"In 1", "In 2", "Out 1", "Out 2", "Out 3", "Out 4"}));
    EXPECT_EQ(TextOf(dialog, D::kPlugNumber), "1");
    EXPECT_EQ(TextOf(dialog, D::kPlugNickname), "Mic 1");
    EXPECT_EQ(Popup(dialog, D::kIcon)->GetCurrentMenuItem(), 3);
    RGBColor fore{}, back{};
    dynamic_cast<CColorView*>(dialog->FindPaneByID(D::kColour))->GetForeAndBackColors(&fore, &back);
    EXPECT_EQ(back.red, 0x1212);
    EXPECT_EQ(back.blue, 0xFEFE);
    EXPECT_EQ(fore.green, 0x8080);
    EXPECT_FALSE(dialog->FindPaneByID(D::kComputerOutputChannels)->IsVisible());
    // Rates 44100 and 48000 at both ends; the others as laid out (off).
    for (PaneIDT id = 1; id <= 12; ++id) {
        const bool capable = id == 2 || id == 3 || id == 8 || id == 9;
        EXPECT_EQ(dialog->FindPaneByID(id)->IsEnabled(), capable) << "rate pane " << id;
    }
    // The plug nickname field is wired by the dialog's listener list: choosing and typing reach the lists.
    Choose(dialog, D::kPlugChooser, 4);
    EXPECT_EQ(TextOf(dialog, D::kPlugNumber), "2");
    EXPECT_EQ(TextOf(dialog, D::kPlugNickname), "Bus 2");
    Type(dialog, D::kPlugNickname, "Monitors");
    Choose(dialog, D::kPlugChooser, 1);
    EXPECT_EQ(TextOf(dialog, D::kPlugNickname), "Mic 1");
    Choose(dialog, D::kPlugChooser, 4);
    EXPECT_EQ(TextOf(dialog, D::kPlugNickname), "Monitors");

    const SChangeNodeAttrParam record = Confirm(dialog);
    EXPECT_FALSE(dialog->IsVisible()) << "OK closes the window; the dialog stays for GetData";
    EXPECT_EQ(record.node, node);
    EXPECT_EQ(record.nickname, "Stage box");
    EXPECT_EQ(record.icon, 2u);
    EXPECT_EQ(record.colour, (COLORREF{0x12, 0x80, 0xFE}));
    EXPECT_EQ(record.sampleRate, 44100u);
    ASSERT_EQ(record.plugs.size(), 6u);
    EXPECT_EQ(record.plugs[0].plug, node->GetAudioIn(0));
    EXPECT_EQ(record.plugs[0].nickname, "Mic 1");
    EXPECT_EQ(record.plugs[3].plug, node->GetAudioOut(1));
    EXPECT_EQ(record.plugs[3].nickname, "Monitors");
    EXPECT_EQ(record.plugs[5].nickname, "Bus 4");
    EXPECT_EQ(node->GetAudioOut(1)->GetNickname(), std::string("Bus 2")) << "the dialog leaves the plugs alone";
}

TEST_F(AudioAttrDlogTest, CancelEndsTheLoopWithCancel) {
    D* dialog = Open(Build({}));
    ASSERT_NE(dialog, nullptr);
    Type(dialog, D::kNickname, "Other");
    EXPECT_EQ(ClickAndRun(*handler, msg_Cancel), msg_Cancel);
    EXPECT_FALSE(dialog->IsVisible());
    EXPECT_EQ(NodeListAt(manager, 0)->GetNickname(), std::string("Stage box"));
}

// The nickname field shows every mark of a name: those stacked above a capital (Vietnamese "Ẫ", "Ặ", "Ǻ") reach
// above the line the font's ascent gives, and the field holds them, as it does a Thai consonant's vowel and tone
// mark in a Thai font. Every row of ink the text has drawn on a line of ample height is in the field's line edit.
TEST_F(AudioAttrDlogTest, TheNicknameFieldShowsTheMarksStackedAboveItsLetters) {
    D* dialog = Open(Build({}));
    ASSERT_NE(dialog, nullptr);
    const std::string name = "\xE1\xBA\xAA \xE1\xBA\xB6 \xC7\xBA";  // "Ẫ Ặ Ǻ"
    Type(dialog, D::kNickname, name);
    ASSERT_EQ(TextOf(dialog, D::kNickname), name);
    Rect frame;
    dialog->FindPaneByID(D::kNickname)->CalcPortFrameRect(frame);
    const QPoint inside = dialog->GetWidget()->ContentOffset() +
                          QPoint((frame.left + frame.right) / 2, (frame.top + frame.bottom) / 2);
    QLineEdit* shown = nullptr;
    for (QLineEdit* edit : dialog->GetWidget()->findChildren<QLineEdit*>())
        if (edit->isVisible() && edit->geometry().contains(inside)) shown = edit;
    ASSERT_NE(shown, nullptr);
    ASSERT_EQ(shown->text().toStdString(), name);
    // Rows of the picture holding ink of the text (its cursor hidden).
    const auto inkRows = [](QLineEdit& edit) {
        edit.setCursorPosition(0);
        edit.clearFocus();
        const QImage image = edit.grab().toImage();
        int rows = 0;
        for (int y = 0; y < image.height(); ++y) {
            bool ink = false;
            for (int x = 4; x < image.width() && !ink; ++x) ink = qGray(image.pixel(x, y)) < 128;
            rows += ink ? 1 : 0;
        }
        return rows;
    };
    QLineEdit ample;
    ample.setFrame(false);
    ample.setFont(shown->font());
    ample.setText(shown->text());
    ample.resize(shown->width(), 3 * shown->height());
    EXPECT_EQ(inkRows(*shown), inkRows(ample));
}

// Tab moves the keyboard between the dialog's two fields, the node's nickname and the plug's, and shift-Tab back,
// as a person presses it in the field that has the keyboard.
TEST_F(AudioAttrDlogTest, TabMovesTheKeyboardBetweenTheNicknameFields) {
    D* dialog = Open(Build({}));
    ASSERT_NE(dialog, nullptr);
    const auto field = [&](PaneIDT id) { return dynamic_cast<LCommander*>(dialog->FindPaneByID(id)); };
    Rect frame;
    dialog->FindPaneByID(D::kNickname)->CalcPortFrameRect(frame);
    pptest::PostClick(dialog, static_cast<SInt16>(frame.left + 5), static_cast<SInt16>(frame.top + 5));
    handler->DoDialog();
    ASSERT_EQ(LCommander::GetTarget(), field(D::kNickname));
    const struct {
        Qt::KeyboardModifiers modifiers;
        PaneIDT field;
    } steps[] = {{Qt::NoModifier, D::kPlugNickname}, {Qt::NoModifier, D::kNickname}, {Qt::ShiftModifier, D::kPlugNickname}};
    for (const auto& step : steps) {
        // To the widget with Qt's keyboard focus, as the window system delivers a key.
        QWidget* focus = QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : dialog->GetWidget();
        QCoreApplication::postEvent(focus, new QKeyEvent(QEvent::KeyPress, step.modifiers == Qt::NoModifier
                                                                                ? Qt::Key_Tab
                                                                                : Qt::Key_Backtab,
                                                         step.modifiers, QStringLiteral("\t")));
        EXPECT_EQ(handler->DoDialog(), msg_Nothing);
        EXPECT_EQ(LCommander::GetTarget(), field(step.field)) << step.field;
    }
    EXPECT_EQ(TextOf(dialog, D::kNickname), "Stage box");
    EXPECT_EQ(TextOf(dialog, D::kPlugNickname), "Mic 1");
}

// Escape in the dialog is its Cancel button, also while the nickname field has the keyboard.
TEST_F(AudioAttrDlogTest, EscapeInTheNicknameFieldCancels) {
    D* dialog = Open(Build({}));
    ASSERT_NE(dialog, nullptr);
    Rect frame;
    dialog->FindPaneByID(D::kNickname)->CalcPortFrameRect(frame);
    pptest::PostClick(dialog, static_cast<SInt16>(frame.left + 5), static_cast<SInt16>(frame.top + 5));
    handler->DoDialog();
    ASSERT_EQ(LCommander::GetTarget(), dynamic_cast<LCommander*>(dialog->FindPaneByID(D::kNickname)));
    pptest::PostKey(dialog, Qt::Key_Escape);
    MessageT message = msg_Nothing;
    for (int pass = 0; pass < 4 && message == msg_Nothing; ++pass) message = handler->DoDialog();
    EXPECT_EQ(message, msg_Cancel);
}

TEST_F(AudioAttrDlogTest, TableCountsAboveThirtyTwoAreCutAndTheMaximumStoredInTheNode) {
    CTarnAudioNode* node = Build({});
    D* dialog = Open(node);
    ASSERT_NE(dialog, nullptr);
    std::vector<std::string> expected;
    for (std::uint32_t e = 0; e < 16; ++e) expected.push_back(attrdialog::ChannelCountText(e));
    EXPECT_EQ(expected.front(), "  2 CH");
    EXPECT_EQ(expected.back(), " 32 CH");
    EXPECT_EQ(Items(Popup(dialog, D::kOutputChannels)), expected);
    EXPECT_EQ(node->GetMaxOutPlugNum(), 32u);
    EXPECT_EQ(TextOf(dialog, D::kInputChannels), "32 CH");
    EXPECT_EQ(Popup(dialog, D::kOutputChannels)->GetCurrentMenuItem(), 2) << "4 outputs are item 2";

    Choose(dialog, D::kOutputChannels, 16);
    const SChangeNodeAttrParam record = Confirm(dialog);
    EXPECT_EQ(record.inputPlugs, 32u);
    EXPECT_EQ(record.outputPlugs, 32u);
}

TEST_F(AudioAttrDlogTest, ANewRateRefillsTheChannelsAndKeepsTheChosenItemNumber) {
    CTarnAudioNode* node = Build({});
    D* dialog = Open(node);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(Items(Popup(dialog, D::kRate)), (std::vector<std::string>{" 44.1 kHz", " 48   kHz"}));
    Choose(dialog, D::kOutputChannels, 3);
    Choose(dialog, D::kRate, 2);
    EXPECT_EQ(Popup(dialog, D::kOutputChannels)->GetMaxValue(), 4);
    EXPECT_EQ(Popup(dialog, D::kOutputChannels)->GetCurrentMenuItem(), 3);
    EXPECT_EQ(TextOf(dialog, D::kInputChannels), "8 CH");
    EXPECT_EQ(node->GetMaxOutPlugNum(), 8u);
    const SChangeNodeAttrParam record = Confirm(dialog);
    EXPECT_EQ(record.sampleRate, 48000u);
    EXPECT_EQ(record.inputPlugs, 8u);
    EXPECT_EQ(record.outputPlugs, 6u);
}

// A device on the network that tells its plugs shows its own at the chosen rate, whatever its model's entry lists:
// "Wide", telling one input and four outputs at 44.1 kHz, shows one channel in and offers two and four out. At
// 48 kHz, where the entry lists other plugs than at 44.1 (another plug layout), the entry's count shows.
TEST_F(AudioAttrDlogTest, ADeviceThatTellsItsPlugsShowsItsOwnChannelsAtItsLayoutsRates) {
    CTarnAudioNode* node = Build({});
    node->GetOwner()->SetDeviceSays({true, 44100, {1, 4, 1, 4}, 0, 0});
    D* dialog = Open(node);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(TextOf(dialog, D::kInputChannels), "1 CH");
    EXPECT_EQ(Items(Popup(dialog, D::kOutputChannels)), (std::vector<std::string>{"  2 CH", "  4 CH"}));
    EXPECT_EQ(Popup(dialog, D::kOutputChannels)->GetCurrentMenuItem(), 2) << "4 outputs are item 2";
    EXPECT_EQ(node->GetMaxOutPlugNum(), 4u);
    SChangeNodeAttrParam record = Confirm(dialog);
    EXPECT_EQ(record.inputPlugs, 1u);
    EXPECT_EQ(record.outputPlugs, 4u);

    dialog = Open(node);
    ASSERT_NE(dialog, nullptr);
    Choose(dialog, D::kRate, 2);
    EXPECT_EQ(TextOf(dialog, D::kInputChannels), "8 CH");
    EXPECT_EQ(node->GetMaxOutPlugNum(), 8u);
    record = Confirm(dialog);
    EXPECT_EQ(record.sampleRate, 48000u);
    EXPECT_EQ(record.inputPlugs, 8u);
}

struct RateCase {
    std::string name;
    NodeSetup setup;
    std::vector<std::string> menu;
    SInt32 chosen;
    std::uint32_t reported;
};

class AudioAttrRates : public AudioAttrDlogTest, public ::testing::WithParamInterface<RateCase> {};

TEST_P(AudioAttrRates, MenuAndReportedRate) {
    D* dialog = Open(Build(GetParam().setup));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(Items(Popup(dialog, D::kRate)), GetParam().menu);
    EXPECT_EQ(Popup(dialog, D::kRate)->GetCurrentMenuItem(), GetParam().chosen);
    EXPECT_EQ(Confirm(dialog).sampleRate, GetParam().reported);
}

NodeSetup Rate(std::uint32_t rate, bool master, std::uint32_t mask) {
    NodeSetup setup;
    setup.rate = rate;
    setup.master = master;
    setup.masterMask = mask;
    return setup;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AudioAttrRates,
    ::testing::Values(
        RateCase{"SlaveAt32000HasNoItemsAndKeepsItsRate", Rate(32000, false, k44100 | k48000), {}, 0, 32000},
        RateCase{"SlaveShowsOnlyItsRate", Rate(88200, false, k44100 | k88200), {" 88.2 kHz"}, 1, 88200},
        RateCase{"MasterWithout44100Offers48000First",
                 Rate(48000, true, k48000 | k96000),
                 {" 48   kHz", " 96   kHz"},
                 1,
                 48000},
        RateCase{
            "MasterChoosesItsCurrentRate", Rate(96000, true, k48000 | k96000), {" 48   kHz", " 96   kHz"}, 2, 96000},
        RateCase{"MasterAt192000StartsAtItemOne",
                 Rate(192000, true, k44100 | k96000 | (1u << 5)),
                 {" 44.1 kHz", " 96   kHz"},
                 1,
                 44100},
        // A master that can lead at no rate behaves as a slave; its own rate is reported, never 0.
        RateCase{"MasterWithAnEmptyMenuReportsItsOwnRate", Rate(32000, true, 0), {}, 0, 32000}),
    CaseName<RateCase>);

TEST_F(AudioAttrDlogTest, AFixedOutputCardOffersOneItemAndReportsItsMaximum) {
    NodeSetup setup;
    setup.module = "Fixed";
    setup.modelID = "1048591";
    setup.rate = 48000;
    setup.outputs = 6;
    D* dialog = Open(Build(setup));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(Items(Popup(dialog, D::kOutputChannels)), (std::vector<std::string>{" 16 CH"}));
    EXPECT_EQ(Popup(dialog, D::kOutputChannels)->GetCurrentMenuItem(), 1);
    EXPECT_EQ(Confirm(dialog).outputPlugs, 16u);
}

struct ModeCase {
    std::string name;
    std::uint32_t rate;
    std::uint32_t maxOutputs;
    std::string model;
    std::string inputs;
};

class AudioAttrZK16Modes : public AudioAttrDlogTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(AudioAttrZK16Modes, ModelTextNamesTheModeAndFindsItsEntry) {
    NodeSetup setup;
    setup.module = "ZK16-Tarn";
    setup.modelID = "1048585";
    setup.rate = GetParam().rate;
    setup.master = false;
    setup.maxOutputs = GetParam().maxOutputs;
    D* dialog = Open(Build(setup));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(TextOf(dialog, D::kModel), GetParam().model);
    EXPECT_EQ(TextOf(dialog, D::kInputChannels), GetParam().inputs);
}

INSTANTIATE_TEST_SUITE_P(Cases, AudioAttrZK16Modes,
                         ::testing::Values(ModeCase{"At44100With8OutputsIsZC2", 44100, 8, "ZK16-Tarn (ZC2 mode)",
                                                    "8 CH"},
                                           ModeCase{"At96000IsOther", 96000, 8, "ZK16-Tarn (Other mode)", "4 CH"},
                                           ModeCase{"MoreOutputsIsOther", 44100, 16, "ZK16-Tarn (Other mode)", "2 CH"}),
                         CaseName<ModeCase>);

// A card that names itself "ZK16" is known by the card's model ID, and its model text names its mode too.
TEST_F(AudioAttrDlogTest, ACardNamedZK16IsKnownByItsModelID) {
    NodeSetup setup;
    setup.module = "ZK16";
    setup.modelID = "1179648";
    setup.rate = 44100;
    setup.master = false;
    setup.maxOutputs = 8;
    D* dialog = Open(Build(setup));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(TextOf(dialog, D::kModel), "ZK16 (ZC2 mode)");
}

TEST_F(AudioAttrDlogTest, AModelMissingFromTheTableLeavesTheOutputMenuEmpty) {
    NodeSetup setup;
    setup.module = "Unknown";
    CTarnAudioNode* node = Build(setup);
    D* dialog = Open(node);
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(Items(Popup(dialog, D::kOutputChannels)).empty());
    EXPECT_EQ(TextOf(dialog, D::kInputChannels), "2 CH");
    EXPECT_EQ(node->GetMaxOutPlugNum(), 0u);
    const SChangeNodeAttrParam record = Confirm(dialog);
    EXPECT_EQ(record.inputPlugs, 2u);
    EXPECT_EQ(record.outputPlugs, 0u);
}

TEST_F(AudioAttrDlogTest, AnOfflineDeviceShowsTheMessageListsTextForItsGuid) {
    CTarnAudioNode* node = Build({});
    node->SetGuidStr(Text("ffffffffffffff"));
    D* dialog = Open(node);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(TextOf(dialog, D::kGuid), PatchbayMessageTexts()[54]);
    EXPECT_FALSE(PatchbayMessageTexts()[54].empty());
}

TEST_F(AudioAttrDlogTest, TheComputersNodeHidesItsNameAndGuidAndLaunchesItsSetupProgram) {
    NodeSetup setup;
    setup.module = "Streaming Driver";
    setup.elementType = 0;
    setup.outputs = 6;
    CTarnAudioNode* node = Build(setup);
    NodeListAt(manager, 0)->SetPCNode(new CTarnPCNode);
    root.makeFolder("/Library/Control Panels/Tarn Driver Setup");
    D* dialog = Open(node);
    ASSERT_NE(dialog, nullptr);
    for (PaneIDT hidden : {D::kNickname, D::kNicknameLabel, D::kGuid, D::kGuidLabel, D::kOutputChannels}) {
        EXPECT_FALSE(dialog->FindPaneByID(hidden)->IsVisible()) << hidden;
    }
    EXPECT_EQ(TextOf(dialog, D::kComputerOutputChannels), "6 CH");
    Choose(dialog, D::kOutputChannels, 1);

    Press(dialog, D::msg_DeviceSetup);
    const auto launches = TarnLaunchedApplications();
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_EQ(launches[0].path, root.hostPath("/Library/Control Panels/Tarn Driver Setup"));
    EXPECT_EQ(launches[0].flags, launchContinue | launchNoFileFlags);
    EXPECT_EQ(Confirm(dialog).outputPlugs, 6u);
}

// The computer's channels are those its node holds, which a configuration of the menu application may make more than
// its entry lists: a new rate keeps them, so that confirming the dialog removes none of them.
TEST_F(AudioAttrDlogTest, TheComputersChannelsStayThoseItHoldsAtANewRate) {
    NodeSetup setup;
    setup.elementType = 0;
    setup.inputs = 40;
    setup.outputs = 34;
    CTarnAudioNode* node = Build(setup);
    NodeListAt(manager, 0)->SetPCNode(new CTarnPCNode);
    D* dialog = Open(node);
    ASSERT_NE(dialog, nullptr);
    Choose(dialog, D::kRate, 2);
    EXPECT_EQ(TextOf(dialog, D::kInputChannels), "40 CH");
    EXPECT_EQ(TextOf(dialog, D::kComputerOutputChannels), "34 CH");
    const SChangeNodeAttrParam record = Confirm(dialog);
    EXPECT_EQ(record.sampleRate, 48000u);
    EXPECT_EQ(record.inputPlugs, 40u);
    EXPECT_EQ(record.outputPlugs, 34u);
}

TEST_F(AudioAttrDlogTest, SetupOfAComputerWithoutTheProgramDoesNothing) {
    NodeSetup setup;
    setup.elementType = 0;
    CTarnAudioNode* node = Build(setup);
    NodeListAt(manager, 0)->SetPCNode(new CTarnPCNode);
    D* dialog = Open(node);
    ASSERT_NE(dialog, nullptr);
    Press(dialog, D::msg_DeviceSetup);
    EXPECT_TRUE(TarnLaunchedApplications().empty());
}

TEST_F(AudioAttrDlogTest, AConfirmedColourIsShownAndReportedACancelledOneChangesNothing) {
    D* dialog = Open(Build({}));
    ASSERT_NE(dialog, nullptr);
    platform::answerer::queue(platform::Answer::cancelled());
    Press(dialog, D::msg_ChooseColour);
    platform::answerer::queue(platform::Answer::colourOf({0xA0A0, 0x0101, 0x3344}));
    Press(dialog, D::msg_ChooseColour);
    const auto& asked = platform::answerer::asked();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].kind, platform::QuestionKind::Color);
    EXPECT_EQ(asked[0].text, "Choose a color:");
    EXPECT_EQ(asked[0].colour, (platform::RGB16{0x1212, 0x8080, 0xFEFE}));
    RGBColor fore{}, back{};
    dynamic_cast<CColorView*>(dialog->FindPaneByID(D::kColour))->GetForeAndBackColors(&fore, &back);
    EXPECT_EQ(back.red, 0xA0A0);
    EXPECT_EQ(Confirm(dialog).colour, (COLORREF{0xA0, 0x01, 0x33}));
}

// A nickname Mac Roman cannot show whole ("ă") stands in the Nickname field as it is, and OK gives it back as it
// came, so that looking at a device's attributes never renames it. Plug names show whole in the plug menu, those of
// Mac Roman letters and those beyond alike.
TEST_F(AudioAttrDlogTest, ANicknameBeyondMacRomanShowsAndComesBackWhole) {
    CTarnAudioNode* node = Build({});
    node->GetOwner()->SetNickname(Text("Sal\xC4\x83 Mare"));
    node->GetAudioIn(0)->SetPlugName(Text("Sal\xC4\x83 In"));
    node->GetAudioOut(0)->SetPlugName(Text("B\xC3\xBChne S\xC3\xBC" "d \xE2\x80\x93 Ost"));
    D* dialog = Open(node);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(TextOf(dialog, D::kNickname), "Sal\xC4\x83 Mare");
    const std::vector<std::string> plugs{"Sal\xC4\x83 In", "In 2", "B\xC3\xBChne S\xC3\xBC" "d \xE2\x80\x93 Ost",
                                         "Out 2", "Out 3", "Out 4"};
    EXPECT_EQ(Items(Popup(dialog, D::kPlugChooser)), plugs);
    EXPECT_EQ(PoppedUpItems(Popup(dialog, D::kPlugChooser)), plugs);
    EXPECT_EQ(Confirm(dialog).nickname, "Sal\xC4\x83 Mare");
}

// A typed nickname is weighed against what the device keeps (an RJ6's 31 bytes of UTF-8) before the dialog ends: a
// longer one is refused with the counts, the dialog stays open with the name as typed, and a shorter one goes
// through. A name the device or a file gave, however long, is not weighed. (What each device keeps is judged in
// its memory: patchbay/document/tests/PatchbayNicknameLimitsTest.cpp.)
TEST_F(AudioAttrDlogTest, ATypedNicknameTheDeviceCannotKeepIsRefusedBeforeAnythingChanges) {
    CTarnAudioNode* rj6 = Build({.modelID = "230"});
    rj6->GetOwner()->SetVendorID(Text("5013013"));
    D* dialog = Open(rj6);
    ASSERT_NE(dialog, nullptr);
    const std::string tooLong = "Orgel \xE2\x80\x93 Empore, linke Seite 12";  // 32 bytes
    Type(dialog, D::kNickname, tooLong);
    platform::answerer::reset();
    EXPECT_EQ(ClickAndRun(*handler, msg_OK), msg_Nothing);
    EXPECT_TRUE(dialog->IsVisible());
    ASSERT_EQ(platform::answerer::asked().size(), 1u);
    // The name isolated in its line, so that it reads in its own direction whatever script it is in.
    const std::string said = "The nickname \"" + platform::IsolatedName(tooLong) + "\" takes 32 bytes";
    EXPECT_EQ(platform::answerer::asked()[0].text.rfind(said, 0), 0u)
        << platform::answerer::asked()[0].text;
    EXPECT_EQ(TextOf(dialog, D::kNickname), tooLong);
    Type(dialog, D::kNickname, "Orgel \xE2\x80\x93 Empore");
    EXPECT_EQ(Confirm(dialog).nickname, "Orgel \xE2\x80\x93 Empore");
}

TEST_F(AudioAttrDlogTest, ALongNicknameTheDeviceGaveIsNotWeighed) {
    CTarnAudioNode* node = Build({});
    node->GetOwner()->SetNickname(Text(std::string(40, 'n')));
    D* dialog = Open(node);
    ASSERT_NE(dialog, nullptr);
    platform::answerer::reset();
    EXPECT_EQ(Confirm(dialog).nickname, std::string(40, 'n'));
    EXPECT_TRUE(platform::answerer::asked().empty());
}

TEST_F(AudioAttrDlogTest, ANullNodeLeavesTheLayoutAsItIs) {
    D* dialog = Open(nullptr);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(TextOf(dialog, D::kVendor), "");
    EXPECT_EQ(Items(Popup(dialog, D::kIcon)).size(), 5u);
    Choose(dialog, D::kPlugChooser, 1);  // nothing to show, nothing breaks
    EXPECT_EQ(ClickAndRun(*handler, msg_OK), msg_OK);
}

}  // namespace

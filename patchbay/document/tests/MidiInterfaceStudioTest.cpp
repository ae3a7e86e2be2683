// The patchbay in its own main window on the ten-device studio kept as a case of the generated studios: a KSV in its
// MIDI-interface layout, "Keys Rack" (one audio and one MIDI input, four audio and four MIDI outputs, 44.1 and
// 48 kHz only, as its plug-in tells), beside the studio KSV "Vocal Booth", both ZK16 modes, two test devices and an
// S200 VTR08 at the end of the chain. The selectors offer a device's own plugs, also once it follows a master; Make
// Only Master at 96 kHz leaves Keys Rack at its own rate and names it as its box does; its attribute dialog shows
// its own rates and channels; Apply says which connection it could not make and why, refuses a document that gives
// Keys Rack a rate it cannot run at before anything on the network changes, and names a device that refuses the
// load by its box's name.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "AttrDialogSupport.h"
#include "AttributeDialogRate.h"
#include "CAudioAttrDlog.h"
#include "CPlugSelectorWind.h"
#include "FileText.h"
#include "LPopupButton.h"
#include "MainWindowStudio.h"
#include "NodeViewIds.h"
#include "PanelClicks.h"
#include "PatchbayResourceIds.h"
#include "RoutaAppCommands.h"
#include "TarnAppMgr.h"
#include "TarnAudioNode.h"
#include "TarnBundleTables.h"
#include "TarnDeviceNames.h"
#include "TarnPlug.h"
#include "NetworkOnTheBus.h"
#include "PatchbayMessageNumbers.h"
#include "StDialogHandler.h"
#include "fwsim/testing/SimNetwork.h"

namespace document_test {
namespace {

constexpr std::uint64_t kKeysRack = 0x4C7E15F000077001;
constexpr std::uint64_t kVocalBooth = 0x4C7E15F000077002;
constexpr std::uint64_t kClick = 0x4C7E150000077101;
constexpr std::uint64_t kQD4 = 0x4C7E1500000D7001;
constexpr std::uint64_t kZK8Card = 0x4C7E15000A127002;
constexpr std::uint64_t kVTR08 = 0x7A30080000077001;
constexpr std::uint32_t k44100 = 1u << 1;
constexpr std::uint32_t k48000 = 1u << 2;

class MidiInterfaceStudio : public MainWindowStudio {
protected:
    void StartStudio() override { start(fwsim::SimNetwork::fromScenarioText(fileText(TARN_MIDI_INTERFACE_STUDIO))); }
    void SetUp() override {
        MainWindowStudio::SetUp();
        OpenInMainWindow();
        // Room for every box of the studio in view.
        window->ResizeWindowTo(1600, 1200);
        Idle();
    }
    // The computer's first two outputs connected to Keys Rack, the first to an input it does not have (its box made
    // to show four, as a document made for another layout does), whose name is kept in `input`.
    void ConnectToAnInputKeysRackLacks(std::string& input) {
        CTarnAppMgr& manager = document->GetManager();
        CTarnAudioNode* keys = Audio(kKeysRack);
        CTarnAudioNode* computer = Audio(0);
        ASSERT_EQ(manager.GetAudioPlugInfo(keys, kKeysRack, 0, true, 4, 1), 0);
        ASSERT_EQ(manager.AudioConnect(computer->GetAudioOut(0), keys->GetAudioIn(2)), 0);
        ASSERT_EQ(manager.AudioConnect(computer->GetAudioOut(1), keys->GetAudioIn(0)), 0);
        input = TarnPlugName(keys->GetAudioIn(2));
    }
    CGUIConnectionView* Panel(SInt16 which) const {
        return dynamic_cast<CGUIConnectionView*>(window->GetConnectionView(which));
    }
    CNodeView* Box(SInt16 panel, std::uint64_t guid) {
        std::map<std::uint64_t, CNodeView*> boxes = Boxes(Panel(panel));
        return boxes.count(guid) != 0 ? boxes[guid] : nullptr;
    }
    // The panel scrolled so that the box shows whole, as a person scrolls to it.
    static void ScrollIntoView(CGUIConnectionView* panel, CNodeView* box) {
        constexpr SInt32 kMargin = 16;
        Rect at;
        box->CalcPortFrameRect(at);
        Rect shown;
        panel->CalcPortFrameRect(shown);
        const auto by = [](SInt32 low, SInt32 high, SInt32 shownLow, SInt32 shownHigh) -> SInt32 {
            if (high + kMargin > shownHigh) return high + kMargin - shownHigh;
            if (low - kMargin < shownLow) return low - kMargin - shownLow;
            return 0;
        };
        panel->ScrollPinnedImageBy(by(at.left, at.right, shown.left, shown.right),
                                   by(at.top, at.bottom, shown.top, shown.bottom), true);
        Idle();
    }
    // The plugs the selector a click on the box's IN or OUT opens offers.
    std::uint32_t Offered(SInt16 panel, std::uint64_t guid, bool input) {
        CNodeView* box = Box(panel, guid);
        EXPECT_NE(box, nullptr) << std::hex << guid;
        if (box == nullptr) return 0;
        ScrollIntoView(Panel(panel), box);
        ClickOn(window, box->FindPaneByID(input ? nodeview::kInputArea : nodeview::kOutputArea));
        CPlugSelectorWind* selector = input ? Panel(panel)->GetInputSelector() : Panel(panel)->GetOutputSelector();
        EXPECT_TRUE(selector->IsVisible());
        TableIndexT rows = 0;
        TableIndexT columns = 0;
        selector->GetTable()->GetTableSize(rows, columns);
        EXPECT_EQ(selector->GetPlugNum(), rows);
        return rows;
    }
    // The plugs the network's device has of a kind, each way.
    static std::uint32_t OnTheNetwork(std::uint64_t guid, bool input, UInt32 type) {
        return device(guid)->getNumPlugs(input, type);
    }
    CTarnAudioNode* Audio(std::uint64_t guid) const { return document->GetManager().SearchAudioNode(guid); }
    // Vocal Booth made master at 96 kHz, as its attribute dialog makes it.
    void VocalBoothAt96k() {
        CTarnAppMgr& manager = document->GetManager();
        ASSERT_EQ(manager.SetWordClockMaster(Audio(kVocalBooth), true, 0), 0);
        ASSERT_EQ(manager.SetSampleRate(false, Audio(kVocalBooth), 96000, 0, false), 0);
        ASSERT_EQ(Audio(kVocalBooth)->GetCurrentFs(), 96000u);
    }
    // The alerts that begin with message n.
    static std::vector<std::string> AlertsOf(int n) {
        std::vector<std::string> found;
        for (const std::string& alert : Alerts()) {
            if (alert.rfind(Message(n), 0) == 0) found.push_back(alert);
        }
        return found;
    }
    // The lines of an alert after its first.
    static std::vector<std::string> NamedIn(const std::string& alert) {
        std::vector<std::string> lines;
        std::size_t start = alert.find('\r');
        while (start != std::string::npos) {
            const std::size_t end = alert.find('\r', start + 1);
            lines.push_back(alert.substr(start + 1, end == std::string::npos ? std::string::npos : end - start - 1));
            start = end;
        }
        return lines;
    }
};

// The selectors of Keys Rack's boxes offer the plugs the device has (the device table's entry for its model lists
// four inputs), in the audio and in the MIDI panel, also once it follows Vocal Booth's word clock.
TEST_F(MidiInterfaceStudio, KeysRacksSelectorsOfferItsOwnPlugs) {
    using VelmorTarn::kPlugTypeAudio;
    using VelmorTarn::kPlugTypeMIDI;
    ASSERT_EQ(OnTheNetwork(kKeysRack, true, kPlugTypeAudio), 1u);
    ASSERT_EQ(OnTheNetwork(kKeysRack, false, kPlugTypeAudio), 4u);
    ASSERT_EQ(OnTheNetwork(kKeysRack, true, kPlugTypeMIDI), 1u);
    ASSERT_EQ(OnTheNetwork(kKeysRack, false, kPlugTypeMIDI), 4u);
    EXPECT_EQ(Offered(kAudioPanel, kKeysRack, true), 1u);
    EXPECT_EQ(Offered(kAudioPanel, kKeysRack, false), 4u);
    window->ProcessCommand(cmd_RoutaShowMIDI, nullptr);
    Idle();
    EXPECT_EQ(Offered(kMIDIPanel, kKeysRack, true), 1u);
    EXPECT_EQ(Offered(kMIDIPanel, kKeysRack, false), 4u);

    window->ProcessCommand(cmd_RoutaShowAudio, nullptr);
    Idle();
    platform::answerer::reset();
    MakeOnlyMaster(kVocalBooth);
    EXPECT_EQ(Alerts(), std::vector<std::string>{});
    ASSERT_EQ(Audio(kKeysRack)->GetWClkNode()->GetWClkIn(0)->GetNumberOfConnection(), 1u) << "Keys Rack follows";
    EXPECT_EQ(Offered(kAudioPanel, kKeysRack, true), 1u);
    EXPECT_EQ(Offered(kAudioPanel, kKeysRack, false), 4u);
}

// Vocal Booth, master at 96 kHz, made the only master: Keys Rack, which runs at 44.1 and 48 kHz only as its plug-in
// says, is left out at its own rate, and the message names it as its box does; Apply leaves it at 48 kHz.
TEST_F(MidiInterfaceStudio, MakeOnlyMasterAt96kHzLeavesKeysRackAtItsRateAndNamesIt) {
    EXPECT_EQ(Audio(kKeysRack)->GetMasterFs(), k44100 | k48000);
    EXPECT_EQ(Audio(kKeysRack)->GetSlaveFs(), k44100 | k48000);
    ASSERT_NO_FATAL_FAILURE(VocalBoothAt96k());
    platform::answerer::reset();
    MakeOnlyMaster(kVocalBooth);
    ASSERT_EQ(Alerts().size(), 1u);
    EXPECT_EQ(Alerts()[0].rfind(Message(16), 0), 0u) << Alerts()[0];
    const std::vector<std::string> named = NamedIn(Alerts()[0]);
    EXPECT_EQ(std::count(named.begin(), named.end(), "Keys Rack"), 1) << Alerts()[0];
    for (const std::string& name : named) EXPECT_EQ(name.find("KSV Device"), std::string::npos) << Alerts()[0];
    EXPECT_EQ(Audio(kKeysRack)->GetCurrentFs(), 48000u);
    EXPECT_EQ(Audio(kKeysRack)->GetWClkNode()->GetWClkIn(0)->GetNumberOfConnection(), 0u);

    platform::answerer::reset();
    document->Apply(1000);
    EXPECT_EQ(Alerts(), std::vector<std::string>{});
    EXPECT_EQ(device(kKeysRack)->getSampleRate(), 48000u);
    EXPECT_EQ(device(kVocalBooth)->getSampleRate(), 96000u);
}

// Keys Rack's attribute dialog, as the main window fills it: the rates its plug-in tells, one channel in and up
// to four out.
TEST_F(MidiInterfaceStudio, KeysRacksAttributeDialogShowsItsOwnRatesAndChannels) {
    TarnBundleTable devices("Device");
    ASSERT_NE(devices.Array(), nullptr);
    {
        StDialogHandler handler(PatchbayResources().PPob_AudioAttributesDlg, window);
        auto* dialog = dynamic_cast<CAudioAttrDlog*>(handler.GetDialog());
        ASSERT_NE(dialog, nullptr);
        dialog->SetData(Audio(kKeysRack), &document->GetManager(), devices.Array());
        for (PaneIDT id = 1; id <= 12; ++id) {
            const bool capable = id == 2 || id == 3 || id == 8 || id == 9;
            EXPECT_EQ(dialog->FindPaneByID(id)->IsEnabled(), capable) << "rate pane " << id;
            EXPECT_EQ(dialog->FindPaneByID(id)->GetValue(), capable ? 1 : 0) << "rate pane " << id;
        }
        EXPECT_EQ(attrdialog::PaneText(dialog, CAudioAttrDlog::kInputChannels), "1 CH");
        LPopupButton* outputs = attrdialog::PopupOf(dialog, CAudioAttrDlog::kOutputChannels);
        ASSERT_NE(outputs, nullptr);
        std::vector<std::string> items;
        for (SInt32 i = 1; i <= outputs->GetMaxValue(); ++i) items.push_back(outputs->GetItemText(static_cast<SInt16>(i)));
        EXPECT_EQ(items, (std::vector<std::string>{"  2 CH", "  4 CH"}));
        EXPECT_EQ(outputs->GetCurrentMenuItem(), 2);
    }
}

// A connection drawn to an input Keys Rack does not have (its box showed four, as a document made for another
// layout does): Apply makes the others and says which it could not make and why; the window shows what the
// network holds.
TEST_F(MidiInterfaceStudio, ApplySaysWhichConnectionItCouldNotMakeAndWhy) {
    MakeOnlyMaster(kVocalBooth);
    std::string input;
    ASSERT_NO_FATAL_FAILURE(ConnectToAnInputKeysRackLacks(input));

    platform::answerer::reset();
    document->Apply(1000);
    ASSERT_EQ(Alerts().size(), 1u) << testing::PrintToString(Alerts());
    const std::vector<std::string> lines = NamedIn(Alerts()[0]);
    EXPECT_EQ(Alerts()[0].rfind(Message(103), 0), 0u) << Alerts()[0];
    ASSERT_EQ(lines.size(), 1u) << Alerts()[0];
    EXPECT_NE(lines[0].find("-> Keys Rack " + input + ": "), std::string::npos) << lines[0];
    EXPECT_EQ(lines[0].substr(lines[0].size() - std::string("Keys Rack has no such input.").size()),
              "Keys Rack has no such input.");
    // The other connection is on the network and in the window; Keys Rack shows its one input.
    const CTarnAudioNode* keys = Audio(kKeysRack);
    ASSERT_NE(keys, nullptr);
    EXPECT_EQ(keys->GetInPlugNum(), 1u);
    EXPECT_EQ(keys->GetAudioIn(0)->GetNumberOfConnection(), 1u);
    bool carried = false;
    eachConnection([&](VelmorTarn::ITarnDevice* source, VelmorTarn::ITarnPlug*, VelmorTarn::ITarnPlug* into) {
        carried |= source->isStreamingDriver() && into->getParentDevice() == device(kKeysRack);
    });
    EXPECT_TRUE(carried) << "the network does not carry the computer's output to Keys Rack";
}

// A document the person has not changed since it was saved (the connections come with it, as with a file made for
// another layout, not from an edit of theirs): the network read back after Apply holds it without the connection
// it could not make, so it is no longer as it was, and is marked changed as an edit marks it.
TEST_F(MidiInterfaceStudio, ADocumentTheReadBackAfterApplyChangedIsMarkedChanged) {
    MakeOnlyMaster(kVocalBooth);
    platform::answerer::queue(platform::Answer::file(home() + "/Keys.tnc"));
    document->ObeyCommand(cmd_SaveAs, nullptr);
    std::string input;
    ASSERT_NO_FATAL_FAILURE(ConnectToAnInputKeysRackLacks(input));
    ASSERT_FALSE(document->IsModified());
    ASSERT_FALSE(window->GetModifiedMark());

    platform::answerer::reset();
    window->ProcessCommand(cmd_RoutaApply, nullptr);
    ASSERT_EQ(Alerts().size(), 1u) << testing::PrintToString(Alerts());
    EXPECT_TRUE(document->IsModified());
    EXPECT_TRUE(window->GetModifiedMark()) << "the title is not marked";
    // Quitting asks about the changes (and, answered Cancel, keeps the document).
    platform::answerer::reset();
    EXPECT_FALSE(document->AttemptQuitSelf(kAEAsk));
    ASSERT_EQ(platform::answerer::asked().size(), 1u);
}

// A document that asks the VTR08 for 96 kHz (its rates forced for the case, as an older patchbay asked): the device
// tells no rates it can be set to, so Apply's check leaves it to the load; the network refuses the load, and the
// alert names the device as its box does, with the enabler's words.
TEST_F(MidiInterfaceStudio, ALoadTheDeviceRefusesNamesItAsItsBoxDoes) {
    CTarnAppMgr& manager = document->GetManager();
    ASSERT_NO_FATAL_FAILURE(VocalBoothAt96k());
    MakeOnlyMaster(kVocalBooth);
    CTarnAudioNode* board = Audio(kVTR08);
    board->SetMasterFs(30);
    board->SetSlaveFs(30);
    ASSERT_EQ(manager.WClkConnect(Audio(kVocalBooth)->GetWClkNode()->GetWClkOut(0), board->GetWClkNode()->GetWClkIn(0)),
              0);
    ASSERT_EQ(board->GetCurrentFs(), 96000u);

    platform::answerer::reset();
    document->Apply(1000);
    ASSERT_EQ(Alerts().size(), 1u) << testing::PrintToString(Alerts());
    // The network held no connection before Apply, and holds none after the refused load.
    EXPECT_EQ(Alerts()[0], Message(12) + "\rVTR08: Unsupported sample rate.\r" + Message(120));
}

// A document saved with Keys Rack and the card in its ZK8 position following Vocal Booth at 96 kHz (their rates
// forced for the case, as an older patchbay let them be), opened again, as a configuration and as a template (whose
// places of each model the network's devices of that model cannot all take at their rates: only Vocal Booth and the
// other card run at 96 kHz): Apply refuses it before anything on the network changes, naming each of them with the
// document's rate for it and the rates it tells it runs at. No device receives a write, the resource manager, the
// devices' outputs and rates and the computer's streams stay as they were, and the document is not marked changed.
TEST_F(MidiInterfaceStudio, ADocumentThatGivesDevicesARateTheyCannotRunAtIsRefusedBeforeAnythingChanges) {
    struct Saved {
        const char* name;
        CommandT save;
        bool asTemplate;
    };
    const Saved cases[] = {{"At96k.tnc", cmd_SaveAs, false}, {"At96k.tnx", cmd_TemplateSave, true}};
    // The template's places, given their devices by Apply's look at the network, are named as those devices, and
    // each as its box names it, with its GUID: the card by "ZK16", never by the numbered model name its plugs carry.
    const std::string refusal = Message(tarn_test::kDevicesOffTheRateMessage) +
                                "\rZK16 (GUID 4c7e15000a127002) at 96 kHz: only 44.1 and 48 kHz."
                                "\rKeys Rack (KSV Device, GUID 4c7e15f000077001) at 96 kHz: only 44.1 and 48 kHz.";
    ASSERT_NO_FATAL_FAILURE(VocalBoothAt96k());
    MakeOnlyMaster(kVocalBooth);
    for (std::uint64_t guid : {kKeysRack, kZK8Card}) {
        CTarnAudioNode* slave = Audio(guid);
        slave->SetMasterFs(30);
        slave->SetSlaveFs(30);
        ASSERT_EQ(document->GetManager().WClkConnect(Audio(kVocalBooth)->GetWClkNode()->GetWClkOut(0),
                                                     slave->GetWClkNode()->GetWClkIn(0)),
                  0);
        ASSERT_EQ(slave->GetCurrentFs(), 96000u) << std::hex << guid;
    }
    for (const Saved& saved : cases) {
        platform::answerer::queue(platform::Answer::file(home() + "/" + saved.name));
        document->ObeyCommand(saved.save, nullptr);
    }
    for (const Saved& saved : cases) {
        SCOPED_TRACE(saved.name);
        FSSpec file = SpecOf(home() + "/" + saved.name);
        ASSERT_NO_FATAL_FAILURE(OpenInMainWindow(&file, false, saved.asTemplate));
        // A template's places name no device until Apply finds them.
        for (std::uint64_t guid : {kKeysRack, kZK8Card}) {
            if (saved.asTemplate) continue;
            ASSERT_NE(Audio(guid), nullptr) << std::hex << guid;
            ASSERT_EQ(Audio(guid)->GetCurrentFs(), 96000u) << std::hex << guid;
        }
        ASSERT_FALSE(document->IsModified());
        const tarn_test::studios::NetworkOnTheBus before = tarn_test::studios::readNetworkOnTheBus(net());
        const auto linked = connections();
        for (fwsim::Node* node : net().bus().nodes()) node->clearLog();

        platform::answerer::reset();
        window->ProcessCommand(cmd_RoutaApply, nullptr);
        EXPECT_EQ(Alerts(), std::vector<std::string>{refusal});
        // The devices were read, never written to.
        std::vector<std::string> written;
        for (fwsim::Node* node : net().bus().nodes()) {
            for (const fwsim::LoggedTransaction& sent : node->log()) {
                if (sent.kind != fwsim::TxKind::ReadQuadlet && sent.kind != fwsim::TxKind::ReadBlock)
                    written.push_back(testing::PrintToString(node->guid()) + ": " + sent.describe());
            }
        }
        EXPECT_EQ(written, std::vector<std::string>{});
        const tarn_test::studios::NetworkOnTheBus after = tarn_test::studios::readNetworkOnTheBus(net());
        EXPECT_TRUE(after == before) << tarn_test::studios::NetworkOnTheBus::difference(before, after);
        EXPECT_EQ(connections(), linked);
        EXPECT_FALSE(document->IsModified());
        EXPECT_FALSE(window->GetModifiedMark());
    }
}

// As a person meets it: a document saved at 48 kHz with Click's first output feeding Vocal Booth's fourth input and
// Vocal Booth clocking the studio, opened again, Vocal Booth set to 96 kHz in its attribute dialog (OK).
class MidiInterfaceStudioRateChange : public MidiInterfaceStudio {
protected:
    void SetUp() override {
        MidiInterfaceStudio::SetUp();
        MakeOnlyMaster(kVocalBooth);
        ASSERT_EQ(document->GetManager().AudioConnect(Audio(kClick)->GetAudioOut(0), Audio(kVocalBooth)->GetAudioIn(3)),
                  0);
        removed = "Click " + TarnPlugName(Audio(kClick)->GetAudioOut(0)) + " -> Vocal Booth " +
                  TarnPlugName(Audio(kVocalBooth)->GetAudioIn(3)) + ": Vocal Booth has no such input.";
        platform::answerer::queue(platform::Answer::file(home() + "/session.tnc"));
        document->ObeyCommand(cmd_SaveAs, nullptr);
        FSSpec file = SpecOf(home() + "/session.tnc");
        OpenInMainWindow(&file);
        ASSERT_EQ(Audio(kVocalBooth)->GetCurrentFs(), 48000u);
        ASSERT_EQ(Audio(kVocalBooth)->GetAudioIn(3)->GetNumberOfConnection(), 1u);
        for (std::uint64_t guid : {kKeysRack, kClick}) {
            ASSERT_EQ(Audio(guid)->GetWClkNode()->GetWClkIn(0)->GetNumberOfConnection(), 1u) << "Vocal Booth clocks it";
        }

        platform::answerer::reset();
        ASSERT_NO_FATAL_FAILURE(
            ChooseRateInAttributeDialog(*window, document->GetManager(), *Audio(kVocalBooth), " 96   kHz", 96000));
        ASSERT_EQ(Audio(kVocalBooth)->GetCurrentFs(), 96000u);
    }

    std::string removed;  // the line that names the connection the change removes, and why
};

// Keys Rack and the VTR08 run at 44.1 and 48 kHz only, as does the card in its ZK8 position (which reads like the
// other card): they lose Vocal Booth's word clock and stay at 48 kHz, named together in one message, not one each.
TEST_F(MidiInterfaceStudioRateChange, TheDevicesThatCannotFollowAreNamedInOneMessage) {
    const std::vector<std::string> rate = AlertsOf(16);
    ASSERT_EQ(rate.size(), 1u) << testing::PrintToString(Alerts());
    std::vector<std::string> leftOut = NamedIn(rate[0]);
    std::sort(leftOut.begin(), leftOut.end());
    EXPECT_EQ(leftOut, (std::vector<std::string>{"Keys Rack", "VTR08", "ZK16 (GUID 4c7e15000a127002)"})) << rate[0];
    EXPECT_EQ(Audio(kKeysRack)->GetWClkNode()->GetWClkIn(0)->GetNumberOfConnection(), 0u);
    EXPECT_EQ(Audio(kKeysRack)->GetCurrentFs(), 48000u);
    EXPECT_EQ(Audio(kClick)->GetCurrentFs(), 96000u);
}

// A studio KSV has two inputs at 96 kHz: the connection to Vocal Booth's fourth goes, and one message says which and
// why, in Apply's words.
TEST_F(MidiInterfaceStudioRateChange, TheConnectionsTheChangeRemovesAreNamedWithWhy) {
    EXPECT_EQ(Audio(kVocalBooth)->GetInPlugNum(), 2u);
    EXPECT_EQ(AlertsOf(111), std::vector<std::string>{Message(111) + "\r" + removed});
    EXPECT_EQ(Alerts().size(), 2u) << testing::PrintToString(Alerts());
}

// Vocal Booth, master at 96 kHz, made the only master, or its word clock drawn to the QD4 in the word-clock panel:
// the QD4 follows it to 96 kHz, where its model has ten inputs, not eighteen, and Click's connection to its twelfth
// input goes; one message says which and why.
TEST_F(MidiInterfaceStudio, TheNewRateOfASlaveSaysWhichConnectionsItRemoves) {
    struct Path {
        const char* name;
        std::function<void()> follow;
    };
    const Path paths[] = {
        {"MakeOnlyMaster", [this] { MakeOnlyMaster(kVocalBooth); }},
        {"WordClockCableDrawn",
         [this] {
             window->ProcessCommand(cmd_RoutaShowWordClock, nullptr);
             auto* panel = dynamic_cast<CGUIConnectionView*>(window->GetConnectionView(kWordClockPanel));
             ASSERT_NE(panel, nullptr);
             panel->WCConnect(ClockBox(kVocalBooth), ClockBox(kQD4));
         }},
    };
    for (const Path& path : paths) {
        SCOPED_TRACE(path.name);
        document = Open();
        window = dynamic_cast<CRoutaMainWind*>(document->GetWindow());
        Idle();
        ASSERT_NO_FATAL_FAILURE(VocalBoothAt96k());
        ASSERT_EQ(Audio(kQD4)->GetCurrentFs(), 48000u);
        ASSERT_EQ(Audio(kQD4)->GetInPlugNum(), 18u);
        ASSERT_EQ(document->GetManager().AudioConnect(Audio(kClick)->GetAudioOut(0), Audio(kQD4)->GetAudioIn(11)), 0);
        const std::string removed = "Click " + TarnPlugName(Audio(kClick)->GetAudioOut(0)) + " -> QD4 " +
                                    TarnPlugName(Audio(kQD4)->GetAudioIn(11)) + ": QD4 has no such input.";
        platform::answerer::reset();
        path.follow();
        EXPECT_EQ(Audio(kQD4)->GetCurrentFs(), 96000u);
        EXPECT_EQ(Audio(kQD4)->GetInPlugNum(), 10u);
        EXPECT_EQ(AlertsOf(111), std::vector<std::string>{Message(111) + "\r" + removed});
    }
}

}  // namespace
}  // namespace document_test

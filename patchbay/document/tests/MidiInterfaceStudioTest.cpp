// The patchbay in its own main window on the ten-device studio kept as a case of the generated studios: a KSV in its
// MIDI-interface layout, "Keys Rack" (one audio and one MIDI input, four audio and four MIDI outputs, 44.1 and
// 48 kHz only, as its plug-in tells), beside the studio KSV "Vocal Booth", both ZK16 modes, two test devices and an
// S200 VTR08 at the end of the chain. A load the network refuses names the device as its box does.
#include <algorithm>
#include <string>
#include <vector>

#include "AttrDialogSupport.h"
#include "CAudioAttrDlog.h"
#include "CPlugSelectorWind.h"
#include "FileText.h"
#include "LPopupButton.h"
#include "MainWindowStudio.h"
#include "NodeViewIds.h"
#include "PanelClicks.h"
#include "PatchbayResourceIds.h"
#include "RoutaCommandRecords.h"
#include "TarnAppMgr.h"
#include "TarnAudioNode.h"
#include "TarnBundleTables.h"
#include "TarnDeviceNames.h"
#include "TarnPlug.h"
#include "StDialogHandler.h"

namespace document_test {
namespace {

constexpr std::uint64_t kKeysRack = 0x4C7E15F000077001;
constexpr std::uint64_t kVocalBooth = 0x4C7E15F000077002;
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

// A document that asks Keys Rack for 96 kHz (its rates forced for the case, as an older patchbay asked): the network
// refuses the load, and the alert names the device as its box does, with the enabler's words.
TEST_F(MidiInterfaceStudio, ALoadTheDeviceRefusesNamesItAsItsBoxDoes) {
    CTarnAppMgr& manager = document->GetManager();
    ASSERT_NO_FATAL_FAILURE(VocalBoothAt96k());
    MakeOnlyMaster(kVocalBooth);
    CTarnAudioNode* keys = Audio(kKeysRack);
    keys->SetMasterFs(30);
    keys->SetSlaveFs(30);
    ASSERT_EQ(manager.WClkConnect(Audio(kVocalBooth)->GetWClkNode()->GetWClkOut(0), keys->GetWClkNode()->GetWClkIn(0)),
              0);
    ASSERT_EQ(keys->GetCurrentFs(), 96000u);

    platform::answerer::reset();
    document->Apply(1000);
    ASSERT_EQ(Alerts().size(), 1u) << testing::PrintToString(Alerts());
    EXPECT_EQ(Alerts()[0], Message(12) + "\rKeys Rack: Unsupported sample rate.");
}

}  // namespace
}  // namespace document_test

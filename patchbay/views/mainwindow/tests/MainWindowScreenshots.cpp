// Renders the main window on a studio-like model for the screenshots target: the audio, MIDI and word-clock
// panels as boxes and cables, then the audio and MIDI panels as lists (control 1018 on).
#include <string>
#include <vector>

#include <QDir>

#include "CNodeManager.h"
#include "CRoutaGUI.h"
#include "CRoutaMainWind.h"
#include "LApplication.h"
#include "LPeriodical.h"
#include "ModelBuilder.h"
#include "RoutaResources.h"
#include "ScreenshotProgram.h"
#include "TarnAudioNode.h"
#include "TarnMIDINode.h"
#include "TarnNodeList.h"
#include "TarnPlug.h"
#include "TarnWClkNode.h"

namespace {

using patchbay_test::NodeDesc;
using patchbay_test::PlugDesc;

// Builds a model of five devices, connects it and saves five pictures of one window as commands
// switch its panels. Studio holds the device data, and Render turns it into a node tree, names and
// places the nodes, connects them, attaches the model to the window and calls Save for each view.
// A device's row in Studio is its identity throughout: the same index picks the description, the
// node list and the ends of each connection, so reordering the rows rewires the picture.
struct Device {
    NodeDesc desc;
    const char* vendor;
    std::uint32_t rate;
    COLORREF colour;
    ENodeAreaType area;
    std::int32_t slot;
};

// Each count is used for both directions: audio 8 gives eight inputs and eight outputs. Each
// device also gets one word-clock plug each way.
NodeDesc Desc(std::uint64_t guid, const char* module, const char* nickname, std::size_t audio, std::size_t midi,
              std::uint32_t elementType = 2) {
    NodeDesc desc;
    desc.guid = guid;
    desc.module = module;
    desc.nickname = nickname;
    desc.audioIn = desc.audioOut = std::vector<PlugDesc>(audio);
    desc.midiIn = desc.midiOut = std::vector<PlugDesc>(midi);
    desc.clockIn = desc.clockOut = std::vector<PlugDesc>(1);
    desc.elementType = elementType;
    return desc;
}

// The computer on the left, a stage box and a monitor rack on the right, the mixer above and the recorder
// below: the stage box is the clock master, the mixer and the recorder its slaves.
const std::vector<Device>& Studio() {
    // Built on the first call and kept, so the references Render takes stay valid. The last two
    // numbers of a row are area and slot: the stage box and the monitor rack share area 3 and take
    // slots 0 and 1.
    static const std::vector<Device> devices = {
        {Desc(0x0001, "Tarn PC", "", 8, 2, 0), "Velmor", 48000, {230, 230, 230}, 0, 0},
        {Desc(0x00D4, "QD4", "Stage Box", 8, 2), "Velmor", 48000, {90, 150, 220}, 3, 0},
        {Desc(0x00E6, "RJ6", "Monitor Rack", 4, 1), "Velmor", 48000, {120, 190, 110}, 3, 1},
        {Desc(0x0120, "ZK16", "Mixer", 16, 2), "Velmor", 48000, {220, 90, 80}, 1, 0},
        {Desc(0x7A30, "VTR08", "Recorder", 8, 0), "Velmor", 48000, {230, 180, 80}, 2, 0},
    };
    return devices;
}

template <typename Plug>
void Name(Plug* plug, const char* side, std::uint32_t index) {
    // Plug indexes count from 0 and the names from 1, so side "In" with index 0 becomes "In 1".
    plug->SetPlugName(patchbay_test::Text(std::string(side) + " " + std::to_string(index + 1)));
}

// The window after an idle turn, so the panel on show has its hit map and draws as a person sees it.
bool Save(LWindow* window, const QDir& out, const char* name) {
    EventRecord idle{};
    LPeriodical::DevoteTimeToIdlers(idle);
    window->Refresh();
    return patchbay_test::SaveWindow(window, out, name);
}

bool Render(const QDir& out) {
    if (!RegisterRoutaResources()) return false;
    CRoutaGUI::Initialize();
    LApplication top;

    CTarnAppMgr manager;
    std::vector<NodeDesc> descs;
    for (const Device& device : Studio()) descs.push_back(device.desc);
    // The descriptions go in as one tree in Studio's order, which is what lets the loop below pair
    // row i with node list i.
    patchbay_test::GiveTree(manager, {descs});
    for (std::size_t i = 0; i < Studio().size(); ++i) {
        const Device& device = Studio()[i];
        CTarnNodeList* list = patchbay_test::NodeListAt(manager, i);
        list->SetVendorName(patchbay_test::Text(device.vendor));
        list->SetBackColor(device.colour);
        CTarnAudioNode* audio = list->GetAudioNode();
        audio->SetVendorName(patchbay_test::Text(device.vendor));
        list->GetMIDINode()->SetVendorName(patchbay_test::Text(device.vendor));
        audio->SetMasterFs(0xFFFFFFFFu);
        audio->SetSlaveFs(0xFFFFFFFFu);
        audio->SetCurrentFs(device.rate);
        // The point carries area and slot, not pixels: the monitor rack gets {3, 1}. The MIDI node
        // is given the same pair further down.
        audio->SetPosition(CPoint{device.area, device.slot});
        CTarnMIDINode* midiNode = list->GetMIDINode();
        for (std::uint32_t p = 0; p < audio->GetInPlugNum(); ++p) Name(audio->GetAudioIn(p), "In", p);
        for (std::uint32_t p = 0; p < audio->GetOutPlugNum(); ++p) Name(audio->GetAudioOut(p), "Out", p);
        // The counts come from the node, so the recorder, which has no MIDI plugs, simply skips
        // both MIDI loops.
        for (std::uint32_t p = 0; p < midiNode->GetInPlugNum(); ++p) Name(midiNode->GetMIDIIn(p), "MIDI In", p);
        for (std::uint32_t p = 0; p < midiNode->GetOutPlugNum(); ++p) Name(midiNode->GetMIDIOut(p), "MIDI Out", p);
        list->GetMIDINode()->SetPosition(CPoint{device.area, device.slot});
    }
    // The numbers passed below are Studio's rows: 0 computer, 1 stage box, 2 monitor rack, 3
    // mixer, 4 recorder.
    const auto audio = [&](std::size_t i) { return patchbay_test::NodeListAt(manager, i)->GetAudioNode(); };
    const auto midi = [&](std::size_t i) { return patchbay_test::NodeListAt(manager, i)->GetMIDINode(); };
    // The stage box feeds the mixer's first two inputs, the mixer feeds the recorder, the computer the monitors.
    manager.AudioConnect(audio(1)->GetAudioOut(0), audio(3)->GetAudioIn(0));
    manager.AudioConnect(audio(1)->GetAudioOut(1), audio(3)->GetAudioIn(1));
    manager.AudioConnect(audio(3)->GetAudioOut(0), audio(4)->GetAudioIn(0));
    manager.AudioConnect(audio(0)->GetAudioOut(0), audio(2)->GetAudioIn(0));
    manager.MIDIConnect(midi(0)->GetMIDIOut(0), midi(3)->GetMIDIIn(0));
    audio(1)->GetWClkNode()->SetMaster(true);
    // One clock output feeds two inputs here, while each audio output above goes to a single
    // input.
    manager.WClkConnect(audio(1)->GetWClkNode()->GetWClkOut(0), audio(3)->GetWClkNode()->GetWClkIn(0));
    manager.WClkConnect(audio(1)->GetWClkNode()->GetWClkOut(0), audio(4)->GetWClkNode()->GetWClkIn(0));

    CRoutaMainWind* window = CRoutaMainWind::Instance();
    // A Pascal string: the first byte is the length, 12 for "Studio A.tnc", and must change with
    // the text.
    Str255 title = {12, 'S', 't', 'u', 'd', 'i', 'o', ' ', 'A', '.', 't', 'n', 'c'};
    window->SetDescriptor(title);
    // The node manager and the window each take the model, both before the window is shown and
    // refreshed for the first picture.
    window->GetNodeManager()->SetAppMgr(&manager);
    window->SetTarnAppMgrPtr(&manager);
    window->Show();
    window->RefreshContents();
    bool written = Save(window, out, "audio_panel.png");
    window->ProcessCommand(cmd_RoutaShowMIDI, nullptr);
    // Save stands before the && so that it runs even after an earlier failure; one failed picture
    // still makes the result false.
    written = Save(window, out, "midi_panel.png") && written;
    window->ProcessCommand(cmd_RoutaShowWordClock, nullptr);
    written = Save(window, out, "word_clock_panel.png") && written;
    // Back to audio before the lists are switched on, because the list switch is disabled while
    // the word-clock panel is on show.
    window->ProcessCommand(cmd_RoutaShowAudio, nullptr);
    window->FindPaneByID(kMainListSwitch)->SetValue(1);
    written = Save(window, out, "audio_list.png") && written;
    window->ProcessCommand(cmd_RoutaShowMIDI, nullptr);
    written = Save(window, out, "midi_list.png") && written;
    // The model is a local that outlives the window, but both links are cut before the window is
    // deleted.
    window->GetNodeManager()->SetAppMgr(nullptr);
    window->SetTarnAppMgrPtr(nullptr);
    delete window;
    return written;
}

}  // namespace

int main(int argc, char** argv) { return patchbay_test::RunScreenshots(argc, argv, "patchbay_main_window", Render); }

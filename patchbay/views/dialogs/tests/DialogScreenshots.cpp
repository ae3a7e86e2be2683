// Renders the node, plug and node addition dialogs to PNG files in the folder given as the only argument, each
// filled as the studio's devices fill it: the QD4 interface fed by the RJ6, the WV9 synthesizer's MIDI side, a KSV in
// its MIDI-interface layout (its own plugs and rates, as it tells them), and the device table the application
// bundle carries.
#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>

#include <QDir>

#include "AttributeDialogLayouts.h"
#include "CAudioAttrDlog.h"
#include "CFBundle.h"
#include "CFString.h"
#include "CFURL.h"
#include "CMIDIAttrDlog.h"
#include "CNodeAdditionDlog.h"
#include "CNodeManager.h"
#include "CPlugAttrDlogs.h"
#include "CRoutaGUI.h"
#include "LApplication.h"
#include "ModelBuilder.h"
#include "PatchbayMessages.h"
#include "PatchbayResourceIds.h"
#include "ScreenshotProgram.h"
#include "StDialogHandler.h"
#include "TarnAudioNode.h"
#include "TarnMIDINode.h"
#include "TarnNodeList.h"
#include "UQDGlobals.h"

using namespace patchbay_test;

namespace {

constexpr char kPatchbayApp[] = "/Applications/Tarn Tools/TarnRouta.app";
constexpr std::uint64_t kQD4 = 0x4C7E1500000000D4ULL;
constexpr std::uint64_t kRJ6 = 0x4C7E1500000000E6ULL;
constexpr std::uint64_t kWV9 = 0x4C7E1500000000F9ULL;
constexpr std::uint64_t kKeysRack = 0x4C7E15F000077001ULL;

// An empty nickname is skipped, so the plug keeps whatever nickname it already has.
void NamePlugs(CTarnBasePlug* plug, const std::string& name, const std::string& nickname) {
    plug->SetPlugName(Text(name));
    if (!nickname.empty()) plug->SetNickname(Text(nickname));
}

// The studio's QD4, RJ6 and WV9 as the patchbay's model holds them after reading the network at 48000 Hz.
void BuildStudio(CTarnAppMgr& manager) {
    // The order in which the four descriptions go to GiveTree fixes their indexes: 0 is the QD4, 1
    // the RJ6, 2 the WV9 and 3 the KSV. The code below and Render find a device by that index, so
    // a new device belongs at the end.
    NodeDesc qd4{.guid = kQD4, .module = "QD4", .nickname = "Control room"};
    qd4.audioIn = std::vector<PlugDesc>(18);
    qd4.audioOut = std::vector<PlugDesc>(24);
    qd4.midiIn = std::vector<PlugDesc>(5);
    qd4.midiOut = std::vector<PlugDesc>(5);
    NodeDesc rj6{.guid = kRJ6, .module = "RJ6", .nickname = "Drum booth"};
    rj6.audioOut = std::vector<PlugDesc>(8);
    NodeDesc wv9{.guid = kWV9, .module = "WV9", .nickname = "Synth rack"};
    wv9.midiIn = std::vector<PlugDesc>(4);
    wv9.midiOut = std::vector<PlugDesc>(4);
    NodeDesc keys{.guid = kKeysRack, .module = "KSV Device", .nickname = "Keys Rack"};
    keys.audioIn = std::vector<PlugDesc>(1);
    keys.audioOut = std::vector<PlugDesc>(4);
    keys.midiIn = std::vector<PlugDesc>(1);
    keys.midiOut = std::vector<PlugDesc>(4);
    GiveTree(manager, {{qd4, rj6, wv9, keys}});
    const COLORREF colours[] = {{0x4A, 0x90, 0xD9}, {0xD9, 0x8A, 0x3A}, {0x6B, 0xB3, 0x5A}, {0xB5, 0x6B, 0xC9}};
    // Runs parallel to colours and to the tree: models[2], "249", goes to the WV9 at index 2. The
    // loop takes its length from this array, so colours and the tree need at least as many
    // entries.
    const char* models[] = {"212", "230", "249", "15728647"};
    for (std::size_t i = 0; i < std::size(models); ++i) {
        CTarnNodeList* list = NodeListAt(manager, i);
        list->SetModelID(Text(models[i]));
        list->SetBackColor(colours[i]);
        list->SetNodeIcon(4);
        // The casts give both pointers one base type, which the braced list needs for its element
        // type to be deduced.
        for (CTarnBaseNode* node : {static_cast<CTarnBaseNode*>(list->GetAudioNode()),
                                    static_cast<CTarnBaseNode*>(list->GetMIDINode())}) {
            node->SetVendorName(Text("Velmor"));
            node->SetVersion(Text("V2.03"));
            node->SetActualNumberOfAvailIsochID(true, 1);
        }
        CTarnAudioNode* audio = list->GetAudioNode();
        audio->SetCurrentFs(48000);
        // 30 is binary 11110, bits 1 to 4. The KSV's mask below uses bit 1 for 44.1 kHz and bit 2
        // for 48 kHz, so both rates are included here.
        audio->SetMasterFs(30);
        audio->SetSlaveFs(30);
        audio->GetWClkNode()->SetMaster(i == 0);
        for (std::uint32_t p = 0; p < audio->GetInPlugNum(); ++p)
            NamePlugs(audio->GetAudioIn(p), "Analog In " + std::to_string(p + 1), p < 2 ? "Vocal mic" : "");
        for (std::uint32_t p = 0; p < audio->GetOutPlugNum(); ++p)
            NamePlugs(audio->GetAudioOut(p), "Analog Out " + std::to_string(p + 1), p == 0 ? "Kick" : "");
        CTarnMIDINode* midi = list->GetMIDINode();
        for (std::uint32_t p = 0; p < midi->GetInPlugNum(); ++p)
            NamePlugs(midi->GetMIDIIn(p), "MIDI In " + std::to_string(p + 1), p == 0 ? "Keyboard" : "");
        for (std::uint32_t p = 0; p < midi->GetOutPlugNum(); ++p)
            NamePlugs(midi->GetMIDIOut(p), "MIDI Out " + std::to_string(p + 1), "");
    }
    // The KSV follows the QD4 at the rates it tells: 44.1 and 48 kHz.
    constexpr std::uint32_t k44And48 = (1u << 1) | (1u << 2);
    // Has to follow the loop, which gives each device the mask 30; set any earlier, the KSV's
    // narrower masks would be overwritten.
    CTarnNodeList* ksv = NodeListAt(manager, 3);
    // The 1, 4, 1, 4 repeat the plug counts of the KSV's description above, audio in and out, then
    // MIDI in and out; the mask is 2 + 4 = 6. A change to one place has to be made in the other.
    ksv->SetDeviceSays({true, 48000, {1, 4, 1, 4}, k44And48, 0});
    ksv->GetAudioNode()->SetMasterFs(k44And48);
    ksv->GetAudioNode()->SetSlaveFs(k44And48);
    // The QD4's first input is fed by the RJ6's first output.
    AddRecord(*NodeListAt(manager, 0)->GetAudioNode()->GetAudioIn(0), kRJ6, 0);
}

// Gives back null when the layout's dialog is not of the type asked for, which is why callers test
// the result. The pointer belongs to handler and dangles after the next Open or the final reset.
template <class Dialog>
Dialog* Open(std::unique_ptr<StDialogHandler>& handler, ResIDT layout, LCommander* super) {
    // One dialog at a time: a handler gives the target back to what was there before it.
    handler.reset();
    // Assigning alone would not be enough: make_unique builds the new handler before the
    // assignment destroys the old one, so two dialogs would overlap without the reset.
    handler = std::make_unique<StDialogHandler>(layout, super);
    return dynamic_cast<Dialog*>(handler->GetDialog());
}

// Prepares classes, layouts and bundle, builds the model, then opens, fills and saves one dialog
// after another. It returns false at once when the messages cannot be registered or the table
// cannot be read, and at the end when a picture could not be saved.
bool Render(const QDir& out) {
    if (!RegisterPatchbayMessages()) return false;
    CRoutaGUI::Initialize();
    RegisterAttributeDialogLayouts();
    CFURLRef app = CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const UInt8*>(kPatchbayApp),
                                                           static_cast<CFIndex>(std::strlen(kPatchbayApp)), true);
    // Comes before the table is loaded: LoadDeviceListTable is given just a name and an extension,
    // so the main bundle set here decides which table it finds.
    TarnCFBundleSetMainBundleURL(app);
    CFRelease(app);
    CFPropertyListRef table = nullptr;
    if (!CTarnAppMgr::LoadDeviceListTable(CFSTR("Device"), CFSTR("plist"), &table) || table == nullptr) {
        std::fprintf(stderr, "patchbay_dialogs_screenshots: the bundle's device table could not be read\n");
        return false;
    }
    const auto devices = static_cast<CFArrayRef>(table);
    // top is the commander above each dialog, and manager holds the nodes they show. Both are
    // declared before handler, so they are destroyed after it.
    LApplication top;
    CTarnAppMgr manager;
    BuildStudio(manager);
    CNodeManager nodes;
    nodes.SetAppMgr(&manager);
    CTarnAudioNode* qd4 = NodeListAt(manager, 0)->GetAudioNode();
    const PatchbayResourceIds& ids = PatchbayResources();
    std::unique_ptr<StDialogHandler> handler;
    // Results are gathered with &=, which does not short-circuit: a picture that fails to save
    // turns the answer false, and the later ones are still drawn.
    bool written = true;

    if (auto* audio = Open<CAudioAttrDlog>(handler, ids.PPob_AudioAttributesDlg, &top)) {
        audio->SetData(qd4, &manager, devices);
        written &= patchbay_test::SaveWindow(audio, out, "AudioAttributes-QD4.png");
    }
    if (auto* audio = Open<CAudioAttrDlog>(handler, ids.PPob_AudioAttributesDlg, &top)) {
        audio->SetData(NodeListAt(manager, 3)->GetAudioNode(), &manager, devices);
        written &= patchbay_test::SaveWindow(audio, out, "AudioAttributes-KSVMidiInterface.png");
    }
    if (auto* midi = Open<CMIDIAttrDlog>(handler, ids.PPob_MIDIAttributesDlg, &top)) {
        midi->SetData(NodeListAt(manager, 2)->GetMIDINode(), &manager);
        written &= patchbay_test::SaveWindow(midi, out, "MIDIAttributes-WV9.png");
    }
    if (auto* input = Open<CInputPlugDlog>(handler, ids.PPob_AudioInputDlg, &top)) {
        // The plug dialog classes serve audio and MIDI alike: the layout differs, and the second
        // argument is true for an audio plug and false for a MIDI one. Input 0 is the plug
        // BuildStudio connects to the RJ6.
        input->SetData(qd4->GetAudioIn(0), true);
        written &= patchbay_test::SaveWindow(input, out, "AudioInputPlug-QD4.png");
    }
    if (auto* output = Open<COutputPlugDlog>(handler, ids.PPob_AudioOutputDlg, &top)) {
        output->SetData(qd4->GetAudioOut(0), true);
        written &= patchbay_test::SaveWindow(output, out, "AudioOutputPlug-QD4.png");
    }
    if (auto* midiInput = Open<CInputPlugDlog>(handler, ids.PPob_MIDIInputDlg, &top)) {
        midiInput->SetData(NodeListAt(manager, 2)->GetMIDINode()->GetMIDIIn(0), false);
        written &= patchbay_test::SaveWindow(midiInput, out, "MIDIInputPlug-WV9.png");
    }
    if (auto* midiOutput = Open<COutputPlugDlog>(handler, ids.PPob_MIDIOutputDlg, &top)) {
        midiOutput->SetData(NodeListAt(manager, 2)->GetMIDINode()->GetMIDIOut(1), false);
        written &= patchbay_test::SaveWindow(midiOutput, out, "MIDIOutputPlug-WV9.png");
    }
    if (auto* addition = Open<CNodeAdditionDlog>(handler, ids.PPob_NodeAdditionDlg, &top)) {
        addition->SetData(devices);
        addition->SetColor(nodes.GetNewColor(true));
        written &= patchbay_test::SaveWindow(addition, out, "NodeAddition.png");
    }
    // The last dialog was filled from the table, so it is closed before the table's reference is
    // given up.
    handler.reset();
    CFRelease(table);
    return written;
}

}  // namespace

int main(int argc, char** argv) { return patchbay_test::RunScreenshots(argc, argv, "patchbay_dialogs_screenshots", Render); }

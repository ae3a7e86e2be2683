// Renders the audio and MIDI list panels for the screenshots target: three devices with connections, named in
// Japanese, Greek and Cyrillic with a combining acute, an output row and an input row selected, and the output list
// sorted by its plug column.
#include <cstdio>
#include <string>
#include <vector>

#include <QDir>

#include "CCustomList.h"
#include "CListPanels.h"
#include "CRoutaGUI.h"
#include "LControl.h"
#include "ListModel.h"
#include "LWindow.h"
#include "PatchbayResourceIds.h"
#include "RoutaResources.h"
#include "ScreenshotProgram.h"
#include "TarnQuickDrawQt.h"
#include "UControlRegistry.h"
#include "UQDGlobals.h"
#include "UReanimator.h"

namespace {

// The panel's size in the main window.
constexpr SInt16 kMainPanelWidth = 800;
constexpr SInt16 kMainPanelHeight = 664;

class Top : public LCommander {
public:
    Top() : LCommander(nullptr) {}
    bool ObeyCommand(CommandT, void*) override { return true; }
};

template <class Panel>
bool RenderPanel(ResIDT layout, bool audio, const char* name, const QDir& folder) {
    using namespace listtest;
    // A radio-drama studio's devices, named in Japanese, Greek and Cyrillic with a combining acute: each name shows
    // whole in its column, the acute over its letter.
    ListModel model({Device(1, "\xE9\x8C\xB2\xE9\x9F\xB3\xE3\x83\x96\xE3\x83\xBC\xE3\x82\xB9\xE7\xAC\xAC\xE4\xB8\x80"
                                  "\xE3\x82\xB9\xE3\x82\xBF\xE3\x82\xB8\xE3\x82\xAA",  // "録音ブース第一スタジオ"
                            "Mixer"),
                     Device(2, "\xCE\x91\xCF\x86\xCE\xB7\xCE\xB3\xCE\xB7\xCF\x84\xCE\xAE\xCF\x82 "
                               "\xCE\x94\xCF\x81\xCE\xAC\xCE\xBC\xCE\xB1\xCF\x84\xCE\xBF\xCF\x82",  // "Αφηγητής Δράματος"
                            "Interface"),
                     Device(3, "\xD0\xA0\xD0\xB5\xCC\x81\xD0\xB6\xD0\xB8\xD1\x81\xD0\xB5\xD1\x80", "Monitor")});  // "Ре́жисер"
    const char* names[] = {"Desk", "Rack", "Amp"};
    // Studio-like devices: a vendor, a running rate (the rack at 44.1 kHz), IEC 60958 and raw-audio plugs.
    const std::uint32_t rates[] = {48000, 44100, 96000};
    for (std::size_t n = 0; n < 3; ++n) {
        model.At(n)->SetVendorName(patchbay_test::Text("Velmor"));
        model.Audio(n)->SetVendorName(patchbay_test::Text("Velmor"));
        model.MIDI(n)->SetVendorName(patchbay_test::Text("Velmor"));
        model.Audio(n)->SetCurrentFs(rates[n]);
        for (std::uint32_t p = 0; p < 2; ++p) {
            const std::uint32_t format = p == 0 ? model.nodes.GetIEC60958DataCode() : model.nodes.GetRawAudioDataCode();
            model.AudioIn(n, p)->SetDataType(format);
            model.AudioOut(n, p)->SetDataType(format);
        }
    }
    for (std::size_t n = 0; n < 3; ++n) {
        for (std::uint32_t p = 0; p < 2; ++p) {
            const std::string suffix = std::string(names[n]) + " " + std::to_string(p + 1);
            Nickname(model.AudioIn(n, p), "In " + suffix);
            Nickname(model.AudioOut(n, p), "Out " + suffix);
            Nickname(model.MIDIIn(n, p), "MIDI In " + suffix);
            Nickname(model.MIDIOut(n, p), "MIDI Out " + suffix);
            model.AudioIn(n, p)->SetFsParam(48000, 0);
            model.AudioOut(n, p)->SetFsParam(48000, 0);
        }
    }
    const auto guid = [&](std::size_t n) { return model.Audio(n)->GetGuid(); };
    patchbay_test::AddRecord(*model.AudioOut(0, 0), guid(1), 0);
    patchbay_test::AddRecord(*model.AudioOut(0, 0), guid(2), 1);
    patchbay_test::AddRecord(*model.AudioOut(2, 0), guid(0), 0);
    patchbay_test::AddRecord(*model.MIDIOut(0, 0), guid(1), 0);
    std::vector<strNodeInfo> nodes;
    for (std::size_t n = 0; n < 3; ++n) {
        strNodeInfo info;
        info.node = audio ? static_cast<CTarnBaseNode*>(model.Audio(n)) : model.MIDI(n);
        nodes.push_back(info);
    }
    Top top;
    SWindowInfo info;
    info.title = name;
    info.bounds = {60, 60, 60 + kMainPanelHeight, 60 + kMainPanelWidth};
    auto* window = new LWindow(info, &top);
    auto* panel = UReanimator::CreateView<Panel>(layout, window, window);
    if (panel == nullptr) {
        delete window;
        return false;
    }
    window->Show();
    // The size the panel has in the main window.
    panel->ResizeFrameBy(kMainPanelWidth - 640, kMainPanelHeight - 420, false);
    panel->SetNodeManager(&model.nodes);
    panel->SetNodeList(&nodes);
    panel->GetOutputList()->SelectCell(STableCell(1, 1));
    panel->GetInputList()->SelectCell(STableCell(4, 1));
    if (auto* sort = dynamic_cast<LControl*>(panel->FindPaneByID(audio ? 602 : 601))) sort->SetValue(1);
    window->Refresh();
    window->UpdatePort();
    const bool saved = tarn_shots::SaveWidget(folder, QString::fromLatin1(name) + ".png", window->GetWidget());
    delete window;
    return saved;
}

bool Render(const QDir& folder) {
    UControlRegistry::RegisterClasses();
    CRoutaGUI::Initialize();
    if (!RegisterRoutaResources()) std::fprintf(stderr, "patchbay_list_panels: some resources are missing\n");
    const PatchbayResourceIds& ids = PatchbayResources();
    bool saved = RenderPanel<CListAudioView>(ids.PPob_mListAudioView, true, "audio_list", folder);
    saved = RenderPanel<CListMIDIView>(ids.PPob_mListMIDIView, false, "midi_list", folder) && saved;
    return saved;
}

}  // namespace

int main(int argc, char** argv) { return patchbay_test::RunScreenshots(argc, argv, "patchbay_list_panels", Render); }

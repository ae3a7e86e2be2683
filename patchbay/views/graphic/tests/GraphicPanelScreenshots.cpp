// Renders each graphic panel twice for the screenshots target: with a selected cable, and with the drop zones of
// a dragged box outlined. Boxes come from the sample layouts; cables are laid by hand between them.
#include <cstdio>
#include <memory>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QImage>

#include "Answerer.h"
#include "Display.h"
#include "CNodeAdapter.h"
#include "CRoutaGUI.h"
#include "GraphicPanelSample.h"
#include "LWindow.h"
#include "TarnAudioNode.h"
#include "TarnMIDINode.h"
#include "TarnQuickDrawQt.h"
#include "UQDGlobals.h"
#include "UControlRegistry.h"
#include "UReanimator.h"

namespace {

class Top : public LCommander {
public:
    Top() : LCommander(nullptr) {}
    bool ObeyCommand(CommandT, void*) override { return true; }
};

struct Scene {
    std::vector<std::unique_ptr<CTarnNodeList>> devices;
    std::vector<strNodeInfo> records;
    std::vector<std::unique_ptr<CConnection>> cables;
    std::vector<CConnection*> list;
};

CConnection* Lay(Scene& scene, CTarnAudioNode* from, CTarnAudioNode* to, std::vector<CPoint> route,
                 std::uint32_t pairs) {
    auto cable = std::make_unique<CConnection>();
    for (std::uint32_t i = 0; i < pairs; ++i) {
        cable->m_OutputPlugs.push_back(from->GetAudioOut(i));
        cable->m_InputPlugs.push_back(to->GetAudioIn(i));
    }
    cable->m_Points = std::move(route);
    scene.cables.push_back(std::move(cable));
    scene.list.push_back(scene.cables.back().get());
    return scene.cables.back().get();
}

bool Save(LWindow* window, const QDir& folder, const char* name) {
    return TarnQDPortImage(window->GetMacPort()).save(folder.filePath(QString::fromLatin1(name)));
}

bool RenderPanel(ResIDT layout, const char* kind, const QDir& folder) {
    Top top;
    SWindowInfo info;
    info.title = kind;
    info.bounds = {60, 60, static_cast<SInt16>(60 + graphictest::kPanelHeight),
                   static_cast<SInt16>(60 + graphictest::kPanelWidth)};
    auto* window = new LWindow(info, &top);
    auto* panel = UReanimator::CreateView<CGUIConnectionView>(layout, window, window);
    graphictest::LayOutSampleAreas(panel);

    Scene scene;
    const COLORREF colours[] = {{0xD0, 0x40, 0x40}, {0x40, 0x90, 0xD0}, {0x50, 0xB0, 0x50}};
    for (std::uint64_t i = 0; i < 3; ++i) {
        scene.devices.push_back(graphictest::MakeDevice(0x100 + i, 4, 4));
        scene.devices.back()->GetAudioNode()->SetBackColor(colours[i]);
    }
    CTarnAudioNode* a = scene.devices[0]->GetAudioNode();
    CTarnAudioNode* b = scene.devices[1]->GetAudioNode();
    CTarnAudioNode* c = scene.devices[2]->GetAudioNode();
    // Each panel shows its own side of the devices: audio nodes, MIDI nodes, or adapters of the word-clock nodes.
    std::vector<std::unique_ptr<CNodeAdapter>> adapters;
    auto shown = [&](CTarnNodeList& device) -> CTarnBaseNode* {
        if (layout == graphictest::kMIDIPanelLayout) return device.GetMIDINode();
        if (layout != graphictest::kWordClockPanelLayout) return device.GetAudioNode();
        adapters.push_back(std::make_unique<CNodeAdapter>());
        adapters.back()->m_pWClkNode = device.GetAudioNode()->GetWClkNode();
        return adapters.back().get();
    };
    scene.records = {graphictest::Record(shown(*scene.devices[0]), 1, 200, 10),
                     graphictest::Record(shown(*scene.devices[1]), 0, 5, 160),
                     graphictest::Record(shown(*scene.devices[2]), 3, 505, 200)};
    panel->SetNodeList(&scene.records);
    Lay(scene, a, b, {{250, 122}, {250, 180}, {135, 180}}, 1);
    Lay(scene, b, c, {{135, 220}, {300, 220}, {300, 260}, {490, 260}}, 3);
    Lay(scene, c, a, {{490, 230}, {420, 230}, {420, 150}, {280, 150}, {280, 122}}, 2);
    panel->SetConnectionList(&scene.list);
    CConnectionMap map(CPoint{graphictest::kPanelWidth, graphictest::kPanelHeight}, scene.list);
    panel->SetConnectionsMap(&map);
    window->Show();

    // Select the middle cable with a press on it.
    EventRecord press{};
    press.what = mouseDown;
    Point where{220, 200};
    window->PortToGlobalPoint(where);
    press.where = where;
    window->ClickInContent(press);
    window->Refresh();
    window->UpdatePort();
    const std::string selected = std::string(kind) + "_panel_selected_cable.png";
    bool saved = Save(window, folder, selected.c_str());

    panel->ListenToMessage(FOUR_CHAR_CODE("swDA"), scene.records[0].node);
    window->Refresh();
    window->UpdatePort();
    panel->ShowDropArea(scene.records[0].node);
    const std::string zones = std::string(kind) + "_panel_drop_zones.png";
    saved = Save(window, folder, zones.c_str()) && saved;
    delete window;
    return saved;
}

}  // namespace

int main(int argc, char** argv) {
    if (!platform::HasDisplay()) {
        std::fprintf(stderr, "patchbay_graphic_panels: no display (set DISPLAY, or QT_QPA_PLATFORM=offscreen)\n");
        return platform::kNoDisplayExitStatus;
    }
    if (argc < 2) {
        std::fprintf(stderr, "usage: patchbay_graphic_panels <folder>\n");
        return 2;
    }
    QApplication qt(argc, argv);
    UQDGlobals::InitializeToolbox();
    platform::answerer::setMode(platform::answerer::Mode::Scripted);
    UControlRegistry::RegisterClasses();
    CRoutaGUI::Initialize();
    if (!graphictest::RegisterSampleResources()) std::fprintf(stderr, "patchbay_graphic_panels: some resources are missing\n");
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    bool saved = RenderPanel(graphictest::kAudioPanelLayout, "audio", folder);
    saved = RenderPanel(graphictest::kMIDIPanelLayout, "midi", folder) && saved;
    saved = RenderPanel(graphictest::kWordClockPanelLayout, "word_clock", folder) && saved;
    return saved ? 0 : 1;
}

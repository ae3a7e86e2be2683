// Renders each graphic panel twice for the screenshots target: with a selected cable, and with the drop zones of
// a dragged box outlined. Boxes come from the sample layouts; cables are laid by hand between them.
#include <cstdio>
#include <memory>
#include <vector>

#include <QDir>
#include <QImage>

#include "CNodeAdapter.h"
#include "CRoutaGUI.h"
#include "GraphicPanelSample.h"
#include "LWindow.h"
#include "ScreenshotProgram.h"
#include "TarnAudioNode.h"
#include "TarnMIDINode.h"
#include "TarnNodeList.h"
#include "TarnQuickDrawQt.h"
#include "TarnText.h"
#include "TarnWClkNode.h"
#include "UControlRegistry.h"
#include "UQDGlobals.h"
#include "UReanimator.h"

namespace {

// Ends the commander chain above the window. Answering true to each command means that whatever
// the panel posts during rendering counts as handled and changes nothing.
class Top : public LCommander {
public:
    Top() : LCommander(nullptr) {}
    bool ObeyCommand(CommandT, void*) override { return true; }
};

// Owns the devices and cables; the records and the list only point to things owned elsewhere. It
// has to live until the window is deleted, since the panel is given the addresses of records and
// list.
struct Scene {
    std::vector<std::unique_ptr<CTarnNodeList>> devices;
    std::vector<strNodeInfo> records;
    std::vector<std::unique_ptr<CConnection>> cables;
    std::vector<CConnection*> list;
};

// Joins the first plugs of two nodes pairwise, output i to input i, so pairs must not exceed the
// plug count of either node. The returned pointer stays valid as more cables are laid, because
// growing the vector moves the unique_ptr and not the cable.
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
    return tarn_shots::SaveWidget(folder, QString::fromLatin1(name), window->GetWidget());
}

bool RenderPanel(ResIDT layout, const char* kind, const QDir& folder) {
    Top top;
    SWindowInfo info;
    info.title = kind;
    // Bounds run top, left, bottom, right: 60, 60, 540, 700, which leaves a content of 640 x 480
    // for the panel to fill.
    info.bounds = {60, 60, static_cast<SInt16>(60 + graphictest::kPanelHeight),
                   static_cast<SInt16>(60 + graphictest::kPanelWidth)};
    auto* window = new LWindow(info, &top);
    auto* panel = UReanimator::CreateView<CGUIConnectionView>(layout, window, window);
    graphictest::LayOutSampleAreas(panel);

    Scene scene;
    // Studio-like boxes: named devices at a running rate, the mixer the clock master.
    const COLORREF colours[] = {{0xD0, 0x40, 0x40}, {0x40, 0x90, 0xD0}, {0x50, 0xB0, 0x50}};
    const char* names[] = {"Mixer", "Stage Box", "Recorder"};
    const std::uint32_t rates[] = {48000, 48000, 44100};
    for (std::uint64_t i = 0; i < 3; ++i) {
        // Four audio plugs each way are enough for the widest cable below, which takes three
        // pairs.
        scene.devices.push_back(graphictest::MakeDevice(0x100 + i, 4, 4, 1, 1));
        CTarnNodeList& device = *scene.devices.back();
        device.SetNickname(DupXMLstr(names[i]));
        device.SetElementType(2);
        device.GetAudioNode()->SetBackColor(colours[i]);
        device.GetAudioNode()->SetCurrentFs(rates[i]);
    }
    scene.devices[0]->GetAudioNode()->GetWClkNode()->SetMaster(true);
    CTarnAudioNode* a = scene.devices[0]->GetAudioNode();
    CTarnAudioNode* b = scene.devices[1]->GetAudioNode();
    CTarnAudioNode* c = scene.devices[2]->GetAudioNode();
    // Each panel shows its own side of the devices: audio nodes, MIDI nodes, or adapters of the word-clock nodes.
    std::vector<std::unique_ptr<CNodeAdapter>> adapters;
    // The adapters are kept in a vector outside the lambda because the records hold only bare
    // pointers to them. The return type is spelled out since the three branches give pointers to
    // different node classes.
    auto shown = [&](CTarnNodeList& device) -> CTarnBaseNode* {
        if (layout == graphictest::kMIDIPanelLayout) return device.GetMIDINode();
        if (layout != graphictest::kWordClockPanelLayout) return device.GetAudioNode();
        adapters.push_back(std::make_unique<CNodeAdapter>());
        adapters.back()->m_pWClkNode = device.GetAudioNode()->GetWClkNode();
        return adapters.back().get();
    };
    // The plug points at each box's strip edge, where the cables end: inputs, then outputs, along the strip.
    const auto points = [](std::int32_t fixed, std::int32_t from, std::int32_t step, bool column) {
        std::vector<CPoint> along;
        for (std::int32_t i = 0; i < 4; ++i) {
            // In a column h stays fixed and v advances; in a row it is the other way round. So
            // (135, 168, 8, true) gives (135, 168), (135, 176), (135, 184), (135, 192).
            along.push_back(column ? CPoint{fixed, from + step * i} : CPoint{from + step * i, fixed});
        }
        return along;
    };
    scene.records = {graphictest::Record(shown(*scene.devices[0]), 1, 200, 10),
                     graphictest::Record(shown(*scene.devices[1]), 0, 5, 160),
                     graphictest::Record(shown(*scene.devices[2]), 3, 505, 200)};
    scene.records[0].inputPoints = points(122, 210, 10, false);
    scene.records[0].outputPoints = points(122, 260, 10, false);
    scene.records[1].inputPoints = points(135, 168, 8, true);
    scene.records[1].outputPoints = points(135, 209, 8, true);
    scene.records[2].inputPoints = points(491, 208, 8, true);
    scene.records[2].outputPoints = points(491, 249, 8, true);
    panel->SetNodeList(&scene.records);
    // Each route starts at the first output point of one box and ends at the first input point of
    // the next. This one leaves the mixer at (260, 122) and arrives at the stage box at (135,
    // 168), so a change to the points above needs the same change here.
    Lay(scene, a, b, {{260, 122}, {260, 168}, {135, 168}}, 1);
    Lay(scene, b, c, {{135, 209}, {320, 209}, {320, 208}, {491, 208}}, 3);
    Lay(scene, c, a, {{491, 249}, {420, 249}, {420, 150}, {210, 150}, {210, 122}}, 2);
    panel->SetConnectionList(&scene.list);
    // The map is built from the finished list, after the cables have their routes. It is a local
    // of this function and so is still alive when the window is deleted.
    CConnectionMap map(CPoint{graphictest::kPanelWidth, graphictest::kPanelHeight}, scene.list);
    panel->SetConnectionsMap(&map);
    window->Show();

    // Select the middle cable with a press on it.
    EventRecord press{};
    press.what = mouseDown;
    // Point takes v before h, unlike CPoint. This is h 220, v 209, on the first run of the middle
    // cable, which goes from h 135 to h 320 at v 209.
    Point where{209, 220};
    // An event carries its position in global coordinates, so the port position is converted
    // before it goes into the record.
    window->PortToGlobalPoint(where);
    press.where = where;
    window->ClickInContent(press);
    // Refresh only marks the content for redrawing; UpdatePort then draws it at once, as no event
    // loop runs here to do so before the picture is saved.
    window->Refresh();
    window->UpdatePort();
    const std::string selected = std::string(kind) + "_panel_selected_cable.png";
    bool saved = Save(window, folder, selected.c_str());

    panel->ListenToMessage(FOUR_CHAR_CODE("swDA"), scene.records[0].node);
    window->Refresh();
    window->UpdatePort();
    // The zones are shown after the last redraw and the picture is taken straight away, so nothing
    // paints over them in between.
    panel->ShowDropArea(scene.records[0].node);
    const std::string zones = std::string(kind) + "_panel_drop_zones.png";
    // Save stands on the left so that the second picture is written even when the first one
    // failed, and the result still reports either failure.
    saved = Save(window, folder, zones.c_str()) && saved;
    delete window;
    return saved;
}

// Registration comes before the first panel is created. A missing resource is only reported and
// rendering goes on, so the return value speaks for the pictures alone.
bool Render(const QDir& folder) {
    UControlRegistry::RegisterClasses();
    CRoutaGUI::Initialize();
    if (!graphictest::RegisterSampleResources()) std::fprintf(stderr, "patchbay_graphic_panels: some resources are missing\n");
    bool saved = RenderPanel(graphictest::kAudioPanelLayout, "audio", folder);
    saved = RenderPanel(graphictest::kMIDIPanelLayout, "midi", folder) && saved;
    saved = RenderPanel(graphictest::kWordClockPanelLayout, "word_clock", folder) && saved;
    return saved;
}

}  // namespace

int main(int argc, char** argv) { return patchbay_test::RunScreenshots(argc, argv, "patchbay_graphic_panels", Render); }

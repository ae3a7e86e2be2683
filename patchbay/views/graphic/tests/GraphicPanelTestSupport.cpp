/*
 * Gives the panel tests a window with one panel in it and a commander above that remembers what
 * the panel posts. SetUp builds these from the top down, commands travel up the chain into
 * ObeyCommand, and tests then read the recorded entries. TearDown takes the pieces apart in the
 * opposite order. The fixture's template members are defined here, so a further panel class needs
 * its own instantiation at the end.
 */
#include "GraphicPanelTestSupport.h"

#include "TarnQuickDrawQt.h"
#include "UReanimator.h"

namespace graphictest {

// The command tells which type the untyped parameter has, so each known one is copied into its own
// member. For other commands only the address is kept, which is good for comparing but may no
// longer point to a live object.
bool RecordingCommander::ObeyCommand(CommandT command, void* param) {
    Posted entry;
    entry.command = command;
    entry.param = param;
    if (param != nullptr) {
        switch (command) {
            case cmd_RoutaConnect: entry.connect = *static_cast<SConnectParams*>(param); break;
            case cmd_RoutaDisconnect: entry.disconnect = *static_cast<SDisconnectParams*>(param); break;
            case cmd_RoutaMoveNode: entry.move = *static_cast<SMoveNodeParam*>(param); break;
            case cmd_RoutaSetWordClockMaster: entry.master = *static_cast<SSetWordClockMasterParam*>(param); break;
            case cmd_RoutaWCConnect: entry.wcConnect = *static_cast<SWCConnectionParam*>(param); break;
            case cmd_RoutaSetOneMaster: entry.oneMaster = *static_cast<SSetOneMasterParam*>(param); break;
            case cmd_RoutaWCDisconnect: entry.wcDisconnect = *static_cast<SWCDisconnectParam*>(param); break;
            default: break;
        }
    }
    posted.push_back(std::move(entry));
    return true;
}

std::vector<CommandT> RecordingCommander::Commands() const {
    std::vector<CommandT> out;
    for (const Posted& entry : posted) out.push_back(entry.command);
    return out;
}

// The mask drops the alpha byte, so 0xFF204060 becomes 0x204060.
unsigned Pixel(const QImage& image, int h, int v) { return image.pixel(h, v) & 0xFFFFFFu; }

template <class Panel>
void PanelFixture<Panel>::SetUp() {
    PPTest::SetUp();
    ASSERT_TRUE(RegisterSampleResources());
    recorder = std::make_unique<RecordingCommander>();
    window = pptest::MakeWindow(kPanelWidth, kPanelHeight, recorder.get());
    ResIDT layout = kAudioPanelLayout;
    if constexpr (std::is_same_v<Panel, CGUIMIDIView>) layout = kMIDIPanelLayout;
    if constexpr (std::is_same_v<Panel, CGUIWCView>) layout = kWordClockPanelLayout;
    panel = UReanimator::CreateView<Panel>(layout, window, window);
    ASSERT_NE(panel, nullptr);
    LCommander::SwitchTarget(panel);
}

template <class Panel>
void PanelFixture<Panel>::TearDown() {
    // The target is cleared first because it may still be the panel, which goes away with the
    // window. The recorder is released last, as the window has it as its super commander.
    LCommander::sTarget = nullptr;
    delete window;
    window = nullptr;
    recorder.reset();
    PPTest::TearDown();
}

template <class Panel>
QImage PanelFixture<Panel>::Render() {
    window->Refresh();
    window->UpdatePort();
    // The deep copy separates the picture from the port, so later drawing or the end of the window
    // does not change it.
    return TarnQDPortImage(window->GetMacPort()).copy();
}

template <class Panel>
void PanelFixture<Panel>::LayOutAreas() {
    LayOutSampleAreas(panel);
}

template class PanelFixture<CGUIAudioView>;
template class PanelFixture<CGUIMIDIView>;
template class PanelFixture<CGUIWCView>;

}  // namespace graphictest

// Renders the node boxes and the plug selectors to PNG files in the folder given as the only argument: boxes of
// each kind in each strip, absent, present, disabled and highlighted for a drop, and both selectors.
#include <cstdio>

#include <QDir>

#include "CAudioNode.h"
#include "CConnection.h"
#include "CMIDINode.h"
#include "CNodeAdapter.h"
#include "CPlugSelectorWind.h"
#include "CRoutaGUI.h"
#include "CWCNode.h"
#include "LApplication.h"
#include "ModelBuilder.h"
#include "NodeViewIds.h"
#include "NodeViewResources.h"
#include "PatchbayMessages.h"
#include "PlugSelectorIds.h"
#include "ScreenshotProgram.h"
#include "UQDGlobals.h"
#include "UReanimator.h"
#include "URegistrar.h"

using namespace nodeview;
using patchbay_test::NodeDesc;
using patchbay_test::PlugDesc;

namespace {

// A box whose node the model would report disabled (the model itself keeps no such state).
class DisabledAudioNode : public CAudioNode {
public:
    // TRegistrar creates an object by passing the layout's stream to its constructor, so a class
    // registered through it must offer this one.
    explicit DisabledAudioNode(LStream* stream) : CAudioNode(stream) {}
    bool IsDisableNode() override { return true; }
};

template <class T>
void Register() {
    // The box kinds here share this one class ID, so the latest call decides what the next view
    // made from a layout is. Register a class just before placing its boxes, with the same type in
    // both calls.
    URegistrar::RegisterClass(0x434E6F64 /* 'CNod' */, &TRegistrar<T>::CreateFromStream);
}

std::vector<PlugDesc> Plugs(std::size_t n) { return std::vector<PlugDesc>(n); }

// Plug points along the box's strip, 9 pixels apart, at the edge of its plug strip that faces the panel.
strNodeInfo Record(CTarnBaseNode* node, ENodeAreaType area, CPoint at, std::uint32_t ins, std::uint32_t outs) {
    strNodeInfo record;
    record.node = node;
    record.area = area;
    record.sizeClass = 1;
    record.position = at;
    // Slot k sits 6 + 9k pixels along the strip. For a left box at (5, 10) the points share x = 5
    // + 130 = 135, and slot 0 is at y = 16, slot 1 at y = 25.
    auto point = [&](std::uint32_t k) {
        const std::int32_t along = 6 + 9 * static_cast<std::int32_t>(k);
        switch (area) {
            case kAreaTop: return CPoint{at.x + along, at.y + 112};
            case kAreaBottom: return CPoint{at.x + along, at.y};
            case kAreaRight: return CPoint{at.x, at.y + along};
            default: return CPoint{at.x + 130, at.y + along};
        }
    };
    // Inputs take the first slots and outputs go on from there. With 6 inputs and 2 outputs at (5,
    // 10), the last input is at y = 10 + 6 + 45 = 61 and the outputs follow at y = 70 and y = 79.
    for (std::uint32_t i = 0; i < ins; ++i) record.inputPoints.push_back(point(i));
    for (std::uint32_t i = 0; i < outs; ++i) record.outputPoints.push_back(point(ins + i));
    return record;
}

template <class Box>
Box* Place(LView* panel, LCommander* commander, const strNodeInfo& record, std::vector<CConnection*>* cables) {
    // The layout depends on the strip and the size class, while the class of the object comes from
    // the registration in force, so Box must be the type last given to Register.
    auto* box = UReanimator::CreateView<Box>(NodeViewLayoutFor(record.area, record.sizeClass), panel, commander);
    box->SetPosition(record.position, false);
    box->SetNode(record, cables);
    return box;
}

bool Render(const QDir& out) {
    // Without the messages and resources no picture can be made, so a failure ends the run here,
    // before any window exists.
    if (!RegisterPatchbayMessages() || !RegisterNodeViewResources()) return false;
    RegisterNodeViewLayouts();
    CRoutaGUI::Initialize();
    // Super commander of the windows below. It is declared before them, so it is destroyed after
    // them.
    LApplication top;
    bool written = true;

    // Devices: a mixer with a connected input group (its name Cyrillic with a combining acute, drawn over its
    // letter), a synthesizer, an interface, a clock master and an absent device (status 0).
    std::unique_ptr<CTarnNodeList> mixer(patchbay_test::MakeNode(
        {.guid = 1, .module = "Mixer 8", .nickname = "\xD0\xA0\xD0\xB5\xCC\x81\xD0\xB6\xD0\xB8\xD1\x81\xD0\xB5\xD1\x80", .audioIn = Plugs(6), .audioOut = Plugs(2),
         .midiIn = Plugs(1), .midiOut = Plugs(1), .clockIn = Plugs(1)}));
    std::unique_ptr<CTarnNodeList> synth(patchbay_test::MakeNode(
        {.guid = 2, .module = "Synthesizer", .audioOut = Plugs(4), .midiIn = Plugs(2), .midiOut = Plugs(1)}));
    std::unique_ptr<CTarnNodeList> io(patchbay_test::MakeNode(
        {.guid = 3, .module = "Interface 16", .nickname = "Rack interface with a long name", .audioIn = Plugs(4),
         .audioOut = Plugs(4), .clockIn = Plugs(1), .clockOut = Plugs(1)}));
    // No status is set for this one below, which is what makes its box look absent beside the
    // three that get status 1.
    std::unique_ptr<CTarnNodeList> gone(patchbay_test::MakeNode({.guid = 4, .module = "Recorder", .audioIn = Plugs(2)}));
    mixer->SetStatus(1);
    synth->SetStatus(1);
    io->SetStatus(1);
    mixer->SetBackColor({60, 110, 170});
    mixer->SetNodeIcon(2);
    synth->SetBackColor({230, 200, 90});
    synth->SetNodeIcon(3);
    io->SetBackColor({120, 180, 120});
    io->SetNodeIcon(4);
    gone->SetBackColor({200, 120, 160});
    CTarnAudioNode* m = mixer->GetAudioNode();
    m->SetCurrentFs(48000);
    m->GetWClkNode()->SetWClockNo(1);
    io->GetAudioNode()->SetCurrentFs(44100);
    io->GetAudioNode()->GetWClkNode()->SetMaster(true);
    // Plug indexes start at 0, so this joins synthesizer outputs 0, 1 and 2 to mixer inputs 1, 2
    // and 3. Group and connection counts are set by hand here and must agree with the cable built
    // from the same plugs below.
    for (std::uint32_t i = 1; i <= 3; ++i) {
        m->GetAudioIn(i)->SetGroupID(4);
        m->GetAudioIn(i)->SetNumberOfConnection(1);
        synth->GetAudioNode()->GetAudioOut(i - 1)->SetNumberOfConnection(1);
    }
    m->GetAudioIn(5)->SetNumberOfConnection(1);
    std::vector<CConnection*> cables;
    CConnection group;
    group.m_OutputPlugs = {synth->GetAudioNode()->GetAudioOut(0), synth->GetAudioNode()->GetAudioOut(1),
                           synth->GetAudioNode()->GetAudioOut(2)};
    group.m_InputPlugs = {m->GetAudioIn(1), m->GetAudioIn(2), m->GetAudioIn(3)};
    CConnection single;
    single.m_OutputPlugs = {io->GetAudioNode()->GetAudioOut(0)};
    single.m_InputPlugs = {m->GetAudioIn(5)};
    // The list holds addresses of the two local cables, so it must not be used beyond this
    // function.
    cables = {&group, &single};

    SWindowInfo info;
    info.title = "Node boxes";
    // The order is top, left, bottom, right: the window is 760 wide and 470 high, the same size as
    // the panel that fills it.
    info.bounds = {60, 40, 60 + 470, 40 + 760};
    LWindow boxes(info, &top);
    // Declared after the window that holds it, so the panel on the stack is destroyed first, while
    // its super view still exists.
    LView panel(SPaneInfo{1, 760, 470, true, true, {}, 0, 0, 0, &boxes}, SViewInfo{{760, 470}, {0, 0}, {1, 1}, 0});
    const RGBColor grey = {0xDDDD, 0xDDDD, 0xDDDD};
    boxes.SetForeAndBackColors(nullptr, &grey);

    Register<CAudioNode>();
    Place<CAudioNode>(&panel, &boxes, Record(m, kAreaLeft, {5, 10}, 6, 2), &cables);
    Place<CAudioNode>(&panel, &boxes, Record(gone->GetAudioNode(), kAreaLeft, {5, 110}, 2, 0), &cables);
    // Replaces the plain audio box under the shared ID, so the next two boxes come out disabled.
    Register<DisabledAudioNode>();
    Place<DisabledAudioNode>(&panel, &boxes, Record(io->GetAudioNode(), kAreaLeft, {5, 210}, 4, 4), &cables);
    auto* lit = Place<DisabledAudioNode>(&panel, &boxes, Record(io->GetAudioNode(), kAreaLeft, {5, 310}, 4, 4),
                                         &cables);
    // The message carries the node under the drag, here the box's own node. Sending it directly
    // gives the highlighted look without a real drag.
    lit->ListenToMessage(msg_DropHilite, io->GetAudioNode());
    // Back to the plain class, otherwise the synthesizer and interface boxes below would also be
    // drawn disabled.
    Register<CAudioNode>();
    Place<CAudioNode>(&panel, &boxes, Record(synth->GetAudioNode(), kAreaTop, {180, 10}, 0, 4), &cables);
    Place<CAudioNode>(&panel, &boxes, Record(io->GetAudioNode(), kAreaBottom, {180, 330}, 4, 4), &cables);
    Register<CMIDINode>();
    Place<CMIDINode>(&panel, &boxes, Record(synth->GetMIDINode(), kAreaTop, {320, 10}, 2, 1), nullptr);
    Place<CMIDINode>(&panel, &boxes, Record(mixer->GetMIDINode(), kAreaRight, {600, 10}, 1, 1), nullptr);
    Register<CWCNode>();
    // A record takes a CTarnBaseNode, and the adapter stands in for one while pointing at the
    // word-clock node of the device.
    CNodeAdapter clockMixer;
    clockMixer.m_pWClkNode = m->GetWClkNode();
    CNodeAdapter clockIO;
    clockIO.m_pWClkNode = io->GetAudioNode()->GetWClkNode();
    // The clock boxes get an empty list of cables, whereas the MIDI boxes above get no list at
    // all.
    std::vector<CConnection*> none;
    Place<CWCNode>(&panel, &boxes, Record(&clockMixer, kAreaRight, {600, 110}, 1, 0), &none);
    Place<CWCNode>(&panel, &boxes, Record(&clockIO, kAreaRight, {600, 210}, 1, 1), &none);
    boxes.Show();
    // The &= keeps an earlier failure but still evaluates the right side, so one file that cannot
    // be saved does not stop the others from being written.
    written &= patchbay_test::SaveWindow(&boxes, out, "NodeBoxes.png");

    // Both selectors come from one layout. What makes one the input side and the other the output
    // side is the mode set below, matched by the flag given to SetNode.
    auto* input = dynamic_cast<CPlugSelectorWind*>(LWindow::CreateWindow(plugselector::PPob_PlugSelector, &top));
    auto* output = dynamic_cast<CPlugSelectorWind*>(LWindow::CreateWindow(plugselector::PPob_PlugSelector, &top));
    input->SetSelectorMode(true);
    output->SetSelectorMode(false);
    // Each selector points at the other, so the link has to be made in both directions.
    input->SetPartner(output);
    output->SetPartner(input);
    input->SetNode(m, true);
    input->CreatePlugSelectList(nullptr, &cables);
    input->SetPosition(CPoint{100, 100});
    input->SetShowHide(true);
    input->GetTable()->SelectCell(STableCell(1, 1));
    written &= patchbay_test::SaveWindow(input, out, "InputPlugSelector.png");
    output->SetNode(synth->GetAudioNode(), false);
    output->CreatePlugSelectList(nullptr, &cables);
    output->SetPosition(CPoint{300, 100});
    output->SetShowHide(true);
    output->GetTable()->SelectCell(STableCell(4, 1));
    written &= patchbay_test::SaveWindow(output, out, "OutputPlugSelector.png");
    // The selectors were created on the heap and are deleted here, while the nodes and cables they
    // were given still exist.
    delete input;
    delete output;
    return written;
}

}  // namespace

int main(int argc, char** argv) { return patchbay_test::RunScreenshots(argc, argv, "patchbay_nodes_screenshots", Render); }

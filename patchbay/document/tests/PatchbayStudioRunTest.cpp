// The patchbay run as a person runs it, offscreen on the built-in studio in-process: the document opens on the
// network, the main window shows the studio's devices in its three panels, and clicks, menu answers and dialog
// answers edit the model until Apply loads it onto the network and reads it back.
#include <QTimer>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <tuple>

#include "CAudioAttrDlog.h"
#include "CCustomList.h"
#include "CGUIConnectionView.h"
#include "CListPanels.h"
#include "CNodeAdapter.h"
#include "CNodeView.h"
#include "RoutaProgramParts.h"
#include "CRoutaMainWind.h"
#include "LControl.h"
#include "LEditText.h"
#include "LMultiPanelView.h"
#include "LScrollBar.h"
#include "LScrollerView.h"
#include "MainWindowStudio.h"
#include "PanelClicks.h"
#include "NodeViewIds.h"
#include "PPTestSupport.h"
#include "PlugSelectorIds.h"
#include "QDRects.h"
#include "CPlugSelectorWind.h"
#include "TarnAudioNode.h"
#include "TarnMIDINode.h"
#include "TarnNodeList.h"
#include "TarnPlug.h"
#include "TarnWClkNode.h"
#include "TarnWClkPlug.h"
#include "UMouseTracking.h"

namespace document_test {
namespace {

// A connection: source device GUID and plug index, destination device GUID and plug index, and the kind.
using Link = std::tuple<std::uint64_t, std::uint32_t, std::uint64_t, std::uint32_t, UInt32>;

// A press at one port point of the window, the mouse moved while down to another and released there.
void DragIn(LWindow* window, Point from, Point to) {
    Point start = from;
    window->PortToGlobalPoint(start);
    Point over = to;
    window->PortToGlobalPoint(over);
    TarnPPForgetQueuedMouse();
    TarnPPQueueMouse(Point{static_cast<SInt16>(start.v + 6), start.h}, true);
    TarnPPQueueMouse(over, true);
    TarnPPQueueMouse(over, true);
    TarnPPQueueMouse(over, false);
    EventRecord press{};
    press.what = mouseDown;
    press.where = start;
    press.when = TickCount();
    TarnPPMouseMoved(start, true);
    window->HandleClick(press, 3);
}

// The control of the view that sends that value message.
LControl* ControlSending(LView* view, MessageT message) {
    for (LPane* pane : view->GetSubPanes()) {
        if (auto* control = dynamic_cast<LControl*>(pane); control != nullptr && control->GetValueMessage() == message) {
            return control;
        }
        if (auto* sub = dynamic_cast<LView*>(pane)) {
            if (LControl* found = ControlSending(sub, message)) return found;
        }
    }
    return nullptr;
}

class PatchbayStudioRun : public MainWindowStudio {
protected:
    void StartStudio() override { start(fwsim::SimNetwork::defaultStudio()); }
    void SetUp() override {
        MainWindowStudio::SetUp();
        OpenInMainWindow();
    }
    CGUIConnectionView* Graphic(SInt16 panel) const {
        return dynamic_cast<CGUIConnectionView*>(window->GetConnectionView(panel));
    }
    static std::set<std::uint64_t> Guids(const std::map<std::uint64_t, CNodeView*>& boxes) {
        std::set<std::uint64_t> guids;
        for (const auto& [guid, view] : boxes) guids.insert(guid);
        return guids;
    }
    // What the panels show: source and destination by device GUID and plug index, and the kind.
    std::set<Link> Shown() const {
        std::set<Link> shown;
        const auto add = [&](const std::vector<CConnection*>& cables, UInt32 type, auto end) {
            for (const CConnection* cable : cables) {
                for (std::size_t i = 0; i < cable->m_OutputPlugs.size() && i < cable->m_InputPlugs.size(); ++i) {
                    const auto [outGuid, outIndex] = end(cable->m_OutputPlugs[i], false);
                    const auto [inGuid, inIndex] = end(cable->m_InputPlugs[i], true);
                    shown.emplace(outGuid, outIndex, inGuid, inIndex, type);
                }
            }
        };
        add(*window->GetConnectionList(kAudioPanel), VelmorTarn::kPlugTypeAudio, [](CTarnBasePlug* plug, bool in) {
            CTarnAudioNode* node = dynamic_cast<CTarnAudioPlug*>(plug)->GetOwner();
            return std::pair{node->GetGuid(), IndexOf(plug, in ? node->GetInPlugNum() : node->GetOutPlugNum(),
                                                      [&](std::uint32_t i) -> const CTarnBasePlug* {
                                                          return in ? node->GetAudioIn(i) : node->GetAudioOut(i);
                                                      })};
        });
        add(*window->GetConnectionList(kMIDIPanel), VelmorTarn::kPlugTypeMIDI, [](CTarnBasePlug* plug, bool in) {
            CTarnMIDINode* node = dynamic_cast<CTarnMIDIPlug*>(plug)->GetOwner();
            return std::pair{CGUIConnectionView::PickOutAudioNode(node)->GetGuid(),
                             IndexOf(plug, in ? node->GetInPlugNum() : node->GetOutPlugNum(),
                                     [&](std::uint32_t i) -> const CTarnBasePlug* {
                                         return in ? node->GetMIDIIn(i) : node->GetMIDIOut(i);
                                     })};
        });
        add(*window->GetConnectionList(kWordClockPanel), VelmorTarn::kPlugTypeWordClock,
            [](CTarnBasePlug* plug, bool in) {
                CTarnWClkPlug* clockPlug = dynamic_cast<CPlugAdapter*>(plug)->m_pWClkPlug;
                CTarnWClkNode* node = clockPlug->GetOwner();
                return std::pair{node->GetOwner()->GetGuid(),
                                 IndexOf(clockPlug, in ? node->GetInPlugNum() : node->GetOutPlugNum(),
                                         [&](std::uint32_t i) -> const CTarnWClkPlug* {
                                             return in ? node->GetWClkIn(i) : node->GetWClkOut(i);
                                         })};
            });
        return shown;
    }
    template <typename Plug, typename At>
    static std::uint32_t IndexOf(const Plug* plug, std::uint32_t count, At at) {
        for (std::uint32_t i = 0; i < count; ++i) {
            if (at(i) == plug) return i;
        }
        return ~0u;
    }
    // The network's connections, read through the wrapper library, named the same way: a plug's index is its
    // place among its device's plugs of that kind and direction, in id order.
    static std::set<Link> Network() {
        std::set<Link> links;
        const auto indexOf = [](VelmorTarn::ITarnPlug* plug) {
            std::vector<unsigned int> ids;
            plug->getParentDevice()->getPlugIds(plug->isDestination(), plug->getPlugType(), ids);
            const auto at = std::find(ids.begin(), ids.end(), plug->getPlugID());
            return static_cast<std::uint32_t>(at - ids.begin());
        };
        eachConnection([&](VelmorTarn::ITarnDevice* source, VelmorTarn::ITarnPlug* output, VelmorTarn::ITarnPlug* input) {
            links.emplace(source->getGUID(), indexOf(output), input->getParentDevice()->getGUID(), indexOf(input),
                          output->getPlugType());
        });
        return links;
    }
    bool Linked(CTarnAudioPlug* out, CTarnAudioPlug* in) const {
        for (const CConnection* cable : *window->GetConnectionList(kAudioPanel)) {
            for (std::size_t i = 0; i < cable->m_OutputPlugs.size() && i < cable->m_InputPlugs.size(); ++i) {
                if (cable->m_OutputPlugs[i] == out && cable->m_InputPlugs[i] == in) return true;
            }
        }
        return false;
    }
    CConnection* CableOf(CTarnAudioPlug* out) const {
        for (CConnection* cable : *window->GetConnectionList(kAudioPanel)) {
            const auto& outs = cable->m_OutputPlugs;
            if (std::find(outs.begin(), outs.end(), out) != outs.end()) return cable;
        }
        return nullptr;
    }
    // A port point on the cable, away from every box, where the panel's hit-test map finds it.
    bool PointOn(CConnection* cable, Point& port) {
        CGUIConnectionView* panel = Graphic(kAudioPanel);
        CConnectionMap* map = window->GetConnectionsMap();
        if (map == nullptr || cable->m_Points.size() < 2) return false;
        SPoint32 image;
        panel->GetImageLocation(image);
        Rect visible;
        panel->CalcPortFrameRect(visible);
        for (std::size_t s = 0; s + 1 < cable->m_Points.size(); ++s) {
            const CPoint a = cable->m_Points[s];
            const CPoint b = cable->m_Points[s + 1];
            for (int step = 1; step < 8; ++step) {
                const CPoint p{a.x + (b.x - a.x) * step / 8, a.y + (b.y - a.y) * step / 8};
                if (map->GetConnection(p) != cable) continue;
                port = Point{static_cast<SInt16>(p.y + image.v), static_cast<SInt16>(p.x + image.h)};
                if (!::PtInRect(port, &visible)) continue;
                bool onBox = false;
                for (const auto& [guid, view] : Boxes(panel)) {
                    Rect box;
                    view->CalcPortFrameRect(box);
                    onBox = onBox || ::PtInRect(port, &box);
                }
                if (!onBox) return true;
            }
        }
        return false;
    }

};

TEST_F(PatchbayStudioRun, APersonEditsTheStudioAndApplyLoadsExactlyWhatThePatchbayShows) {
    // The three panels show every device of the studio.
    const std::set<std::uint64_t> devices = Devices(*document);
    // Every device the enabler finds, the computer among them: the studio's test nodes, recorders and
    // controllers.
    ASSERT_EQ(devices.size(), numDevices());
    ASSERT_GE(devices.size(), 6u);
    for (SInt16 panel : {kAudioPanel, kMIDIPanel, kWordClockPanel}) {
        ASSERT_NE(Graphic(panel), nullptr) << panel;
        EXPECT_EQ(Guids(Boxes(Graphic(panel))), devices) << panel;
        // Every box shows a button for each of its plugs at the cable ends, in the box's plug strip whichever
        // strip the box sits in (the right and bottom strips' boxes are drawn 15 pixels in from their records).
        // Along the strip the last of a densely packed side may reach one pixel past the box's end.
        for (const auto& entry : Boxes(Graphic(panel))) {
            // Named copies: a lambda may not capture a structured binding.
            const auto& guid = entry.first;
            CNodeView* const box = entry.second;
            const strNodeInfo& info = box->GetNodeInfo();
            const bool column = info.area == 0 || info.area == 3 || info.area == 4;
            Rect frame;
            box->CalcPortFrameRect(frame);
            const auto inside = [&](PaneIDT first, std::size_t count) {
                for (PaneIDT id = first; id < first + static_cast<PaneIDT>(count); ++id) {
                    const LPane* button = box->FindPaneByID(id);
                    ASSERT_NE(button, nullptr) << panel << " " << guid << " " << id;
                    Rect at;
                    button->CalcPortFrameRect(at);
                    const bool across = column ? at.left >= frame.left && at.right <= frame.right
                                               : at.top >= frame.top && at.bottom <= frame.bottom;
                    const bool along = column ? at.top >= frame.top && at.bottom <= frame.bottom + 1
                                              : at.left >= frame.left && at.right <= frame.right + 1;
                    EXPECT_TRUE(across && along) << panel << " " << guid << " " << id << " area " << int{info.area};
                }
            };
            inside(1, info.inputPoints.size());
            inside(101, info.outputPoints.size());
        }
    }
    CTarnAppMgr& manager = document->GetManager();

    // A connection by the boxes' plug areas and one row in each selector: B's second output to A's second input.
    CGUIConnectionView* audio = Graphic(kAudioPanel);
    std::map<std::uint64_t, CNodeView*> boxes = Boxes(audio);
    CTarnAudioPlug* out1 = manager.SearchAudioNode(tarn_test::kGuidB)->GetAudioOut(1);
    CTarnAudioPlug* in1 = manager.SearchAudioNode(tarn_test::kGuidA)->GetAudioIn(1);
    ASSERT_NE(out1, nullptr);
    ASSERT_NE(in1, nullptr);
    ClickOn(window, boxes[tarn_test::kGuidB]->FindPaneByID(nodeview::kOutputArea));
    ClickOn(window, boxes[tarn_test::kGuidA]->FindPaneByID(nodeview::kInputArea));
    CPlugSelectorWind* outputs = audio->GetOutputSelector();
    CPlugSelectorWind* inputs = audio->GetInputSelector();
    ASSERT_TRUE(outputs->IsVisible());
    ASSERT_TRUE(inputs->IsVisible());
    const auto row = [](CPlugSelectorWind* selector, TableIndexT r) {
        auto* cell = dynamic_cast<LView*>(selector->GetTable()->GetCellPane(STableCell(r, 1)));
        return cell != nullptr ? cell->FindPaneByID(plugselector::kRowMarker) : nullptr;
    };
    ASSERT_NE(row(outputs, 2), nullptr);
    ASSERT_NE(row(inputs, 2), nullptr);
    ClickOn(outputs, row(outputs, 2));
    ClickOn(inputs, row(inputs, 2));
    Idle();
    EXPECT_TRUE(Linked(out1, in1));

    // A second one in the audio list panel: A's second output to B's second input.
    CTarnAudioPlug* out2 = manager.SearchAudioNode(tarn_test::kGuidA)->GetAudioOut(1);
    CTarnAudioPlug* in2 = manager.SearchAudioNode(tarn_test::kGuidB)->GetAudioIn(1);
    ASSERT_NE(out2, nullptr);
    ASSERT_NE(in2, nullptr);
    ClickOn(window, window->FindPaneByID(kMainListSwitch));
    auto* lists = dynamic_cast<CListAudioView*>(window->GetConnectionView(kAudioPanel));
    ASSERT_NE(lists, nullptr);
    const auto rowOf = [](const std::vector<CListConnectionView::CBasePlugInfo>& records, CTarnBasePlug* plug) {
        for (std::size_t i = 0; i < records.size(); ++i) {
            if (records[i].plug == plug) return static_cast<TableIndexT>(i + 1);
        }
        return TableIndexT{0};
    };
    const TableIndexT outRow = rowOf(lists->GetConnectionRecords(), out2);
    const TableIndexT inRow = rowOf(lists->GetInputRecords(), in2);
    ASSERT_NE(outRow, 0u);
    ASSERT_NE(inRow, 0u);
    ClickRow(window, lists->GetOutputList(), outRow);
    ClickRow(window, lists->GetInputList(), inRow);
    ASSERT_TRUE(lists->FindPaneByID(CListConnectionView::kConnectButton)->IsEnabled());
    ClickOn(window, lists->FindPaneByID(CListConnectionView::kConnectButton));
    EXPECT_TRUE(Linked(out2, in2));
    // Back to the boxes and cables.
    ClickOn(window, window->FindPaneByID(kMainListSwitch));
    audio = Graphic(kAudioPanel);
    ASSERT_NE(audio, nullptr);
    Idle();

    // The first connection removed through its cable's context menu, by the menu's own item.
    CConnection* cable = CableOf(out1);
    ASSERT_NE(cable, nullptr);
    Point onCable{};
    ASSERT_TRUE(PointOn(cable, onCable));
    Click(window, onCable);
    ASSERT_EQ(audio->GetSelectedCable(), cable);
    platform::answerer::queue(platform::Answer::button(0));
    Click(window, onCable, controlKey);
    Idle();
    EXPECT_FALSE(Linked(out1, in1));
    EXPECT_TRUE(Linked(out2, in2));

    // A box dragged into another strip: the controller of the top strip to the left strip, below the computer.
    boxes = Boxes(audio);
    CNodeView* moved = nullptr;
    for (const auto& [guid, view] : boxes) {
        if (guid != 0 && view->GetNodeInfo().area == 1 && moved == nullptr) moved = view;
    }
    ASSERT_NE(moved, nullptr);
    CTarnBaseNode* movedNode = moved->GetNode();
    Rect shown;
    audio->CalcPortFrameRect(shown);
    const LPane* zone = nullptr;
    for (const LPane* candidate : audio->GetDropAreaPanes(0)) {
        if (::PtInRect(Centre(candidate), &shown)) zone = candidate;
    }
    ASSERT_NE(zone, nullptr);
    Rect body;
    moved->FindPaneByID(nodeview::kBody)->CalcPortFrameRect(body);
    DragIn(window, Point{static_cast<SInt16>((body.top + body.bottom) / 2), static_cast<SInt16>(body.left + 4)},
           Centre(zone));
    Idle();
    const std::vector<strNodeInfo>* audioNodes = window->GetNodeList(kAudioPanel);
    const auto record = std::find_if(audioNodes->begin(), audioNodes->end(),
                                     [&](const strNodeInfo& info) { return info.node == movedNode; });
    ASSERT_NE(record, audioNodes->end());
    EXPECT_EQ(record->area, 0u);

    // A's colour changed in its attribute dialog, which OK closes. A is a test node, which has no name register: its
    // dialog offers no nickname field, so the name a person would type over the old one goes nowhere and A keeps
    // its name (a line in the field's place says why).
    const COLORREF colour{0xA0, 0x30, 0x60};
    bool answered = false;
    QTimer::singleShot(0, [&] {
        LCommander* target = LCommander::GetTarget();
        while (target != nullptr && dynamic_cast<CAudioAttrDlog*>(target) == nullptr) {
            target = target->GetSuperCommander();
        }
        auto* dialog = dynamic_cast<CAudioAttrDlog*>(target);
        if (dialog == nullptr) return;
        // The nickname typed over the old one: a click into the field, the old text deleted, the new one keyed.
        LPane* field = dialog->FindPaneByID(CAudioAttrDlog::kNickname);
        EXPECT_FALSE(field->IsVisible());
        EXPECT_TRUE(dialog->FindPaneByID(CAudioAttrDlog::kNoNickname)->IsVisible());
        ClickOn(dialog, field);
        Str255 old{};
        field->GetDescriptor(old);
        LCommander* typing = LCommander::GetTarget();
        if (typing == nullptr) return;
        for (int i = 0; i <= old[0]; ++i) typing->ProcessKeyPress(pptest::KeyEvent(char_Backspace));
        for (char c : std::string("Main Rack")) typing->ProcessKeyPress(pptest::KeyEvent(static_cast<UInt8>(c)));
        platform::answerer::queue(platform::Answer::colourOf({0xA0A0, 0x3030, 0x6060}));
        LControl* choose = ControlSending(dialog, CAudioAttrDlog::msg_ChooseColour);
        LControl* ok = ControlSending(dialog, msg_OK);
        if (choose == nullptr || ok == nullptr) return;
        ClickOn(dialog, choose);
        ClickOn(dialog, ok);
        answered = true;
    });
    boxes = Boxes(Graphic(kAudioPanel));
    ClickOn(window, boxes[tarn_test::kGuidA]->FindPaneByID(nodeview::kAttributeArea));
    ASSERT_TRUE(answered);
    CTarnNodeList* deviceA = manager.SearchAudioNode(tarn_test::kGuidA)->GetOwner();
    EXPECT_STREQ(deviceA->GetNickname(), "Tarn Test Node A");
    EXPECT_EQ(deviceA->GetBackColor(), colour);

    // The computer's own box opens the same dialog, for the streaming driver; Cancel closes it.
    bool computerDialog = false;
    QTimer::singleShot(0, [&] {
        LCommander* target = LCommander::GetTarget();
        while (target != nullptr && dynamic_cast<CAudioAttrDlog*>(target) == nullptr) {
            target = target->GetSuperCommander();
        }
        auto* dialog = dynamic_cast<CAudioAttrDlog*>(target);
        if (dialog == nullptr) return;
        computerDialog = true;
        if (LControl* cancel = ControlSending(dialog, msg_Cancel)) ClickOn(dialog, cancel);
    });
    CNodeView* computer = nullptr;
    for (const auto& [guid, view] : Boxes(Graphic(kAudioPanel))) {
        if (manager.SearchAudioNode(guid)->GetOwner()->GetPCNode() != nullptr) computer = view;
    }
    ASSERT_NE(computer, nullptr);
    ClickOn(window, computer->FindPaneByID(nodeview::kAttributeArea));
    EXPECT_TRUE(computerDialog) << "no attribute dialog for the computer's box";

    // The word clock the audio link needs, in the word-clock panel: A's output to B's input, A the master.
    ClickOn(window, window->FindPaneByID(kMainWordClockSelector));
    CGUIConnectionView* clock = Graphic(kWordClockPanel);
    // The word-clock panel shows: its scroller around the connection view.
    ASSERT_EQ(window->GetMultiPanelView()->GetCurrentPanel(), clock->GetSuperView());
    Idle();
    // Only a master offers its clock: A is made one first, by its box's master button.
    boxes = Boxes(clock);
    ClickOn(window, boxes[tarn_test::kGuidA]->FindPaneByID(nodeview::kMasterButton));
    EXPECT_TRUE(manager.SearchAudioNode(tarn_test::kGuidA)->GetWClkNode()->IsMasterNode());
    boxes = Boxes(clock);
    ClickOn(window, boxes[tarn_test::kGuidA]->FindPaneByID(nodeview::kOutputArea));
    ClickOn(window, boxes[tarn_test::kGuidB]->FindPaneByID(nodeview::kInputArea));
    ASSERT_TRUE(clock->GetOutputSelector()->IsVisible());
    ASSERT_TRUE(clock->GetInputSelector()->IsVisible());
    ASSERT_NE(row(clock->GetOutputSelector(), 1), nullptr);
    ASSERT_NE(row(clock->GetInputSelector(), 1), nullptr);
    ClickOn(clock->GetOutputSelector(), row(clock->GetOutputSelector(), 1));
    ClickOn(clock->GetInputSelector(), row(clock->GetInputSelector(), 1));
    EXPECT_EQ(ClockLinks(*document), (std::set<ModelLink>{{tarn_test::kGuidA, 0, tarn_test::kGuidB, 0}}));

    // Apply: the network then holds exactly what the panels show.
    const std::set<Link> shownBefore = Shown();
    ASSERT_EQ(shownBefore.size(), 2u);
    ASSERT_TRUE(window->FindPaneByID(kMainCommandButton)->IsEnabled());
    ClickOn(window, window->FindPaneByID(kMainCommandButton));
    EXPECT_TRUE(Alerts().empty()) << Alerts().front();
    EXPECT_EQ(Network(), shownBefore);
    EXPECT_FALSE(window->FindPaneByID(kMainCommandButton)->IsEnabled()) << "Apply is offered with nothing to apply";
    // After the read-back the panels still show them, and the changed attributes.
    EXPECT_EQ(Shown(), shownBefore);
    CTarnAudioNode* nodeA = document->GetManager().SearchAudioNode(tarn_test::kGuidA);
    ASSERT_NE(nodeA, nullptr);
    EXPECT_STREQ(nodeA->GetOwner()->GetNickname(), "Tarn Test Node A");
    EXPECT_EQ(nodeA->GetOwner()->GetBackColor(), colour);
    boxes = Boxes(Graphic(kAudioPanel));
    Str255 name{};
    boxes[tarn_test::kGuidA]->FindPaneByID(nodeview::kNameCaption)->GetDescriptor(name);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(name + 1), name[0]), "Tarn Test Node A");
}

// The whole studio is within reach: each panel's scroller has bars as long as the panel's image overhangs its
// frame, and turning the wheel over the panel brings every device's box into sight, on every panel.
TEST_F(PatchbayStudioRun, TheWheelBringsEveryBoxOfEveryPanelIntoSight) {
    // A window far smaller than the studio's layout.
    window->ResizeWindowTo(480, 360);
    constexpr SInt32 kNotch = 120;
    for (SInt16 panel = kAudioPanel; panel <= kWordClockPanel; ++panel) {
        window->SwitchViewControl(panel);
        CGUIConnectionView* view = Graphic(panel);
        ASSERT_NE(view, nullptr) << panel;
        auto* scroller = dynamic_cast<LScrollerView*>(view->GetSuperView());
        ASSERT_NE(scroller, nullptr) << panel;
        ASSERT_EQ(scroller->GetScrollingView(), view) << panel;
        SDimension32 image;
        view->GetImageSize(image);
        SDimension16 frame;
        view->GetFrameSize(frame);
        ASSERT_GT(image.height, frame.height) << panel;
        EXPECT_EQ(scroller->GetVerticalBar()->GetMaxValue(), image.height - frame.height) << panel;
        view->ScrollImageTo(0, 0, false);
        Rect shown;
        view->CalcPortFrameRect(shown);
        const Point over{static_cast<SInt16>((shown.top + shown.bottom) / 2), static_cast<SInt16>(shown.left + 40)};
        const auto turn = [&](SInt32 dh, SInt32 dv) {
            EventRecord wheel{};
            wheel.where = over;
            window->PortToGlobalPoint(wheel.where);
            return window->HandleMouseWheel(wheel, dh, dv);
        };
        // A box is in sight when its title is: its top-left corner and the 40 x 20 pixels after it.
        std::set<std::uint64_t> seen;
        const auto look = [&] {
            for (const auto& [guid, box] : Boxes(view)) {
                Rect at;
                box->CalcPortFrameRect(at);
                if (at.top >= shown.top && at.top + 20 <= shown.bottom && at.left >= shown.left &&
                    at.left + 40 <= shown.right) {
                    seen.insert(guid);
                }
            }
        };
        // Down the whole image, then one step right and up again, across the whole image.
        bool down = true;
        for (int column = 0; column < 100; ++column) {
            look();
            for (int step = 0; step < 200 && turn(0, down ? -kNotch : kNotch); ++step) look();
            down = !down;
            if (!turn(-kNotch, 0)) break;
        }
        EXPECT_EQ(seen.size(), Boxes(view).size()) << panel;
        // The wheel stops at the image's ends, and the bars follow it.
        view->ScrollImageTo(0, 0, false);
        while (turn(0, -kNotch)) {
        }
        SPoint32 at;
        view->GetScrollPosition(at);
        EXPECT_EQ(at.v, image.height - frame.height) << panel;
        EXPECT_EQ(scroller->GetVerticalBar()->GetValue(), at.v) << panel;
    }
}

}  // namespace
}  // namespace document_test

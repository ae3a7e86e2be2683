// Dragging node boxes: which receivers take which node, the highlight of a zone, and a drop that reaches the
// listener only after the drag has ended.
#include "CAudioNode.h"
#include "CNodeAdapter.h"
#include "CNodeDragAndDrop.h"
#include "CNodeManager.h"
#include "LPeriodical.h"
#include "NodeTestSupport.h"
#include "NodeViewIds.h"
#include "NodeViewResources.h"
#include "QDPictures.h"
#include "TarnQuickDrawQt.h"
#include "UMouseTracking.h"
#include "UReanimator.h"

using namespace nodetest;
using patchbay_test::NodeDesc;

namespace {

// The receiver is built with this code and sends it back when a drop is delivered, so a listener
// can tell a drop from the highlight messages.
constexpr MessageT kZoneMessage = 0x4E644C66;  // 'NdLf'

// Each test works with a single zone inside the panel and at most one receiver over it. Whether
// that receiver stands for a gap in a strip or for a node box depends on the area and target given
// to MakeReceiver.
class NodeDrag : public NodeTest {
protected:
    void SetUp() override {
        NodeTest::SetUp();
        // The zone spans x 20 to 120 and y 20 to 80 of the panel. The drop point (60, 50) and the
        // highlight pixels checked below rely on these numbers.
        zone = new LView(PaneInfoAt(10, 20, 20, 100, 60), SViewInfo{});
        zone->PutInside(panel);
    }
    void TearDown() override {
        // The receiver refers to the window and the zone, so it goes before the base fixture takes
        // its things down. The zone is not deleted here because it was put inside the panel. A
        // test that made no receiver deletes a null pointer, which does nothing.
        delete receiver;
        receiver = nullptr;
        NodeTest::TearDown();
    }
    // Call this once per test: the fixture keeps a single pointer, and TearDown deletes just the
    // receiver it holds. Without a target the receiver stands for a place between nodes.
    CNodeDragAndDrop* MakeReceiver(ENodeAreaType area, CTarnBaseNode* target = nullptr) {
        receiver = new CNodeDragAndDrop(window->GetMacWindow(), zone, kZoneMessage);
        receiver->mArea = area;
        receiver->mTargetNode = target;
        return receiver;
    }
    // Asks the receiver about a drag that carries the record.
    bool Accepts(strNodeInfo& record) {
        DragRef drag = nullptr;
        NewDrag(&drag);
        strNodeInfo* address = &record;
        // The flavour's data is the address of the record, not the record itself, so its size is
        // that of a pointer and the record must outlive the drag. Such an address means something
        // only within this process, which fits a sender-only flavour.
        AddDragItemFlavor(drag, 1, kNodeFlavor, &address, sizeof(address), flavorSenderOnly);
        const bool accepted = receiver->ItemIsAcceptable(drag, 1);
        DisposeDrag(drag);
        return accepted;
    }
    static strNodeInfo Record(CTarnBaseNode* node, ENodeAreaType area) {
        strNodeInfo record;
        record.node = node;
        record.area = area;
        return record;
    }

    CNodeManager manager;  // answers which MIDI node belongs to an audio node
    LView* zone = nullptr;
    CNodeDragAndDrop* receiver = nullptr;
};

TEST_F(NodeDrag, AZoneBetweenNodesRefusesExactlyItsRefusalList) {
    auto a = MakeDevice({.guid = 1});
    auto b = MakeDevice({.guid = 2});
    // The node is entered twice and removed once, so it must still be refused. This shows that the
    // list keeps duplicates and that a removal takes a single entry, not all equal ones.
    MakeReceiver(4)->SetRefusalNode(a->GetAudioNode());
    receiver->SetRefusalNode(a->GetAudioNode());
    receiver->RemoveRefusalNode(a->GetAudioNode());  // one of the two entries goes
    strNodeInfo refused = Record(a->GetAudioNode(), 0);
    strNodeInfo other = Record(b->GetAudioNode(), 0);
    // Area 4 is also the receiver's own area, yet the node is accepted. In the area 1 test below,
    // the same match is refused.
    strNodeInfo sameStrip = Record(b->GetAudioNode(), 4);
    EXPECT_FALSE(Accepts(refused));
    EXPECT_TRUE(Accepts(other));
    EXPECT_TRUE(Accepts(sameStrip));
    // The second removal takes the last entry, and the node that was refused a moment ago is now
    // accepted.
    receiver->RemoveRefusalNode(a->GetAudioNode());
    EXPECT_TRUE(Accepts(refused));
}

TEST_F(NodeDrag, AnEmptyStripTakesNodesOfOtherAreasOnly) {
    auto a = MakeDevice({.guid = 1});
    // The refusal list stays empty here, so the area alone decides. Of the areas 0 to 4, just the
    // receiver's own area 1 is turned down.
    MakeReceiver(1);
    for (int a4 = 0; a4 <= 4; ++a4) {
        const auto area = static_cast<ENodeAreaType>(a4);
        strNodeInfo record = Record(a->GetAudioNode(), area);
        EXPECT_EQ(Accepts(record), area != 1) << a4;
    }
}

// Each row changes one condition of the accepted case, so a failure points at the rule that broke.
// The two rows with adapters repeat the accepted and the clock-connected case through word clock
// boxes.
struct ReplaceCase {
    const char* name;
    bool sameNodeID;
    bool dropTargetItself;
    const char* connectedSide;  // "", "audio", "midi", "clock"
    bool adapters;
    bool accepted;
};

class NodeReplace : public NodeDrag, public ::testing::WithParamInterface<ReplaceCase> {};

TEST_P(NodeReplace, ADisabledNodeTakesAnUnconnectedNodeOfItsModel) {
    const ReplaceCase& c = GetParam();
    auto target = MakeDevice({.guid = 1});
    // The dropped device has a plug on each side that a case may connect. The target is given
    // none, so a refusal can't come from the target's connections.
    auto dropped = MakeDevice({.guid = 2, .audioOut = Plugs(2), .midiIn = Plugs(1), .clockOut = Plugs(1)});
    target->GetAudioNode()->SetNodeID(0x1234);
    dropped->GetAudioNode()->SetNodeID(c.sameNodeID ? 0x1234 : 0x9999);
    const std::string side = c.connectedSide;
    // The second of the two outputs is connected, so a check that looked at the first plug alone
    // would wrongly accept the node.
    if (side == "audio") SetConnections(dropped->GetAudioNode()->GetAudioOut(1), 1);
    // The record carries the audio node while this connection sits on the device's MIDI node. The
    // receiver has to look up the partner node to notice it.
    if (side == "midi") SetConnections(dropped->GetMIDINode()->GetMIDIIn(0), 1);
    if (side == "clock") SetConnections(dropped->GetAudioNode()->GetWClkNode()->GetWClkOut(0), 1);

    // The adapters carry just a word clock node. The node IDs were set on the audio nodes, so the
    // models can be compared only by going from the clock node back to its audio node.
    CNodeAdapter targetAdapter;
    targetAdapter.m_pWClkNode = target->GetAudioNode()->GetWClkNode();
    CNodeAdapter droppedAdapter;
    droppedAdapter.m_pWClkNode = dropped->GetAudioNode()->GetWClkNode();
    CTarnBaseNode* targetNode = c.adapters ? static_cast<CTarnBaseNode*>(&targetAdapter) : target->GetAudioNode();
    CTarnBaseNode* droppedNode = c.adapters ? static_cast<CTarnBaseNode*>(&droppedAdapter) : dropped->GetAudioNode();
    MakeReceiver(0, targetNode);
    // The target is unconnected and equal to itself in model, so nothing but the comparison of the
    // two nodes can refuse it.
    strNodeInfo record = Record(c.dropTargetItself ? targetNode : droppedNode, 0);
    EXPECT_EQ(Accepts(record), c.accepted);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NodeReplace,
    ::testing::Values(ReplaceCase{"UnconnectedSameModel", true, false, "", false, true},
                      ReplaceCase{"AudioConnected", true, false, "audio", false, false},
                      ReplaceCase{"MIDISideConnected", true, false, "midi", false, false},
                      ReplaceCase{"WordClockConnected", true, false, "clock", false, false},
                      ReplaceCase{"ItsOwnTarget", true, true, "", false, false},
                      ReplaceCase{"OtherModel", false, false, "", false, false},
                      ReplaceCase{"WordClockBoxesThroughTheirAudioNodes", true, false, "", true, true},
                      ReplaceCase{"WordClockBoxConnected", true, false, "clock", true, false}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(NodeDrag, AFlavourOfAnotherSizeIsNoNodeRecord) {
    auto a = MakeDevice({.guid = 1});
    MakeReceiver(4);
    DragRef drag = nullptr;
    NewDrag(&drag);
    // Four bytes is not the size of a pointer on a 64-bit build. The flavour type matches, so the
    // size check alone must keep these bytes from being read as an address.
    const UInt32 narrow = 4;
    AddDragItemFlavor(drag, 1, kNodeFlavor, &narrow, sizeof(narrow), flavorSenderOnly);
    strNodeInfo* record = nullptr;
    EXPECT_FALSE(CNodeDragAndDrop::GetBaseNode(drag, 1, &record));
    EXPECT_FALSE(receiver->ItemIsAcceptable(drag, 1));
    DisposeDrag(drag);
}

TEST_F(NodeDrag, TheDropIsBroadcastAtTheNextPeriodicalCallAfterTheDrag) {
    auto a = MakeDevice({.guid = 1});
    MakeReceiver(4);
    receiver->mSlot = 3;
    RecordingListener listener;
    receiver->AddListener(&listener);
    strNodeInfo record = Record(a->GetAudioNode(), 0);

    // The press at (300, 300) of the window, then over the zone and released there.
    Point start{300, 300};
    window->PortToGlobalPoint(start);
    // A Point is given as v, h, so this is x 60, y 50, inside the zone. PortToGlobalPoint converts
    // it in place, as the mouse queue and the event take global points.
    Point over{50, 60};
    window->PortToGlobalPoint(over);
    // The whole gesture is queued before DoDrag, which doesn't return until the drag is over. The
    // button stays down for three entries and the last one releases it over the zone.
    TarnPPQueueMouse(Point{static_cast<SInt16>(start.v + 5), start.h}, true);
    TarnPPQueueMouse(over, true);
    TarnPPQueueMouse(over, true);
    TarnPPQueueMouse(over, false);
    EventRecord press{};
    press.what = mouseDown;
    press.where = start;
    CNodeDragger dragger(press);
    Rect bounds{start.v, start.h, static_cast<SInt16>(start.v + 20), static_cast<SInt16>(start.h + 40)};
    dragger.AddBaseNode(&record, &bounds);
    EXPECT_EQ(dragger.DoDrag(), noErr);
    // The drag has ended, but the receiver has only noted the node. The listener hears of it from
    // the periodical call below, outside the drag.
    EXPECT_TRUE(listener.heard.empty());
    EXPECT_EQ(receiver->mDroppedNode, a->GetAudioNode());

    EventRecord idle{};
    LPeriodical::DevoteTimeToRepeaters(idle);
    ASSERT_EQ(listener.Messages(), std::vector<MessageT>{kZoneMessage});
    // A second call must add nothing: one drop gives one broadcast, although the repeater had been
    // started.
    LPeriodical::DevoteTimeToRepeaters(idle);
    EXPECT_EQ(listener.heard.size(), 1u);
}

// The record a listener hears, kept while it hears it.
class DropRecorder : public LListener {
public:
    void ListenToMessage(MessageT message, void* param) override {
        // The parameter's type depends on the message, so the cast is made only after the message
        // has been checked.
        if (message == kZoneMessage) drops.push_back(*static_cast<SNodeDropParam*>(param));
    }
    std::vector<SNodeDropParam> drops;
};

TEST_F(NodeDrag, TheDropCarriesTheNodeAndTheSlot) {
    auto a = MakeDevice({.guid = 1});
    MakeReceiver(4);
    receiver->mSlot = 3;
    DropRecorder recorder;
    receiver->AddListener(&recorder);
    strNodeInfo record = Record(a->GetAudioNode(), 0);
    DragRef drag = nullptr;
    NewDrag(&drag);
    strNodeInfo* address = &record;
    AddDragItemFlavor(drag, 1, kNodeFlavor, &address, sizeof(address), flavorSenderOnly);
    // Receiving is called directly, without mouse or dragger. The drag is disposed before the
    // broadcast, so the receiver must have kept the node and slot itself.
    receiver->DoDragReceive(drag);
    DisposeDrag(drag);
    EXPECT_TRUE(receiver->IsRepeating());
    EventRecord idle{};
    LPeriodical::DevoteTimeToRepeaters(idle);
    ASSERT_EQ(recorder.drops.size(), 1u);
    EXPECT_EQ(recorder.drops[0].node, a->GetAudioNode());
    EXPECT_EQ(recorder.drops[0].slot, 3u);
    // The repeater stops once it has delivered, or the same drop would come again with each
    // periodical call.
    EXPECT_FALSE(receiver->IsRepeating());
}

TEST_F(NodeDrag, ABoxDraggedByItsNameFasterThanTheProgramLooksIsDroppedOnTheZone) {
    auto a = MakeDevice({.guid = 1, .module = "Mixer"});
    MakeReceiver(4);
    DropRecorder recorder;
    receiver->AddListener(&recorder);
    const strNodeInfo record = RecordAt(a->GetAudioNode(), nodeview::kAreaLeft, {300, 200}, 0, 0);
    auto* box = UReanimator::CreateView<CAudioNode>(NodeViewLayoutFor(nodeview::kAreaLeft, 1), panel, window);
    ASSERT_NE(box, nullptr);
    box->SetPosition(record.position, false);
    box->SetNode(record, nullptr);
    Rect name;
    box->FindPaneByID(nodeview::kNameCaption)->CalcPortFrameRect(name);
    const auto h = static_cast<SInt16>(name.left + 4);
    const auto v = static_cast<SInt16>((name.top + name.bottom) / 2);
    // Pressed on the name, moved in small steps to the zone and released: all of it there at the first look.
    pptest::PressWhile(window, h, v, [&] {
        for (SInt16 step = 1; step <= 4; ++step) {
            // Multiplying before dividing makes the fourth step land exactly on (60, 50), whatever
            // the start. From h 300 the steps would be 240, 180, 120 and 60.
            pptest::SendMouse(window, QEvent::MouseMove, static_cast<SInt16>(h + (60 - h) * step / 4),
                              static_cast<SInt16>(v + (50 - v) * step / 4));
        }
        pptest::SendMouse(window, QEvent::MouseButtonRelease, 60, 50);
    });
    LPeriodical::DevoteTimeToRepeaters(EventRecord{});
    ASSERT_EQ(recorder.drops.size(), 1u) << "the press was taken for a click";
    EXPECT_EQ(recorder.drops[0].node, a->GetAudioNode());
}

TEST_F(NodeDrag, AnUnreadableDropIsIgnored) {
    MakeReceiver(4);
    DropRecorder recorder;
    receiver->AddListener(&recorder);
    DragRef drag = nullptr;
    NewDrag(&drag);
    const UInt32 other = 7;
    // The item has no node flavour at all, so the receiver finds no record. It must neither start
    // repeating nor broadcast a drop without a node.
    AddDragItemFlavor(drag, 1, 0x54455854 /* 'TEXT' */, &other, sizeof(other), 0);
    receiver->DoDragReceive(drag);
    DisposeDrag(drag);
    EXPECT_FALSE(receiver->IsRepeating());
    EventRecord idle{};
    LPeriodical::DevoteTimeToRepeaters(idle);
    EXPECT_TRUE(recorder.drops.empty());
}

TEST_F(NodeDrag, AZoneHighlightIsAnXorFrameThatTheUnhighlightTakesAway) {
    MakeReceiver(4);
    // The window is drawn first, so that the highlight is the only difference between the images.
    // Each image is copied because the port goes on changing.
    window->UpdatePort();
    const QImage before = TarnQDPortImage(window->GetMacPort()).copy();
    receiver->HiliteDropArea(nullptr);
    const QImage lit = TarnQDPortImage(window->GetMacPort()).copy();
    // With the zone's corner at (20, 20), the left band covers x 22 and 23. Pixel 21 lies outside
    // the frame and (60, 50) in its middle, so both keep their colour.
    EXPECT_NE(lit, before);
    // The frame lies 2 pixels inside the zone, 2 pixels wide.
    EXPECT_NE(lit.pixel(22, 22), before.pixel(22, 22));
    EXPECT_NE(lit.pixel(23, 40), before.pixel(23, 40));
    EXPECT_EQ(lit.pixel(21, 40), before.pixel(21, 40));
    EXPECT_EQ(lit.pixel(60, 50), before.pixel(60, 50));
    // Drawing the same XOR frame twice restores the pixels, so each highlight needs exactly one
    // matching unhighlight.
    receiver->UnhiliteDropArea(nullptr);
    EXPECT_EQ(TarnQDPortImage(window->GetMacPort()), before);
}

TEST_F(NodeDrag, ANodeReceiverAsksItsBoxToHighlight) {
    auto a = MakeDevice({.guid = 1});
    // With a target node the receiver draws no frame of its own for the listener to see. It
    // broadcasts the two messages with the node as parameter, at once and not through the
    // periodical call.
    MakeReceiver(0, a->GetAudioNode());
    receiver->mHiliteMessage = 0x486C444E;    // 'HlDN'
    receiver->mUnhiliteMessage = 0x5568444E;  // 'UhDN'
    RecordingListener listener;
    receiver->AddListener(&listener);
    receiver->HiliteDropArea(nullptr);
    receiver->UnhiliteDropArea(nullptr);
    EXPECT_EQ(listener.Messages(), (std::vector<MessageT>{0x486C444E, 0x5568444E}));
    EXPECT_EQ(listener.heard[0].param, a->GetAudioNode());
}

}  // namespace

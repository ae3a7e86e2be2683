// A node box's plug buttons and group bars: their pictures from the panel's cables, their places along the strip,
// and a rebuild that leaves nothing stale behind.
#include "CAudioNode.h"
#include "CMIDINode.h"
#include "CNodeAdapter.h"
#include "CTransParentPict.h"
#include "NodeTestSupport.h"
#include "NodeViewIds.h"
#include "NodeViewResources.h"
#include "UReanimator.h"

using namespace nodetest;
using namespace nodeview;
using patchbay_test::NodeDesc;

namespace {

// The tests build real boxes from the layouts and then look up their panes by ID, so they check
// what SetNode created rather than its inner state.
class NodePlugs : public NodeTest {
protected:
    template <class T = CAudioNode>
    T* MakeBox(const strNodeInfo& record, std::vector<CConnection*>* cables) {
        // The layout names the class to create, so a test that wants a CMIDINode registers that
        // class first. A failed creation is reported here and gives null, which the caller must
        // still check.
        auto* box = UReanimator::CreateView<T>(NodeViewLayoutFor(record.area, record.sizeClass), panel, window);
        EXPECT_NE(box, nullptr);
        if (box != nullptr) {
            // The plug points in the record are panel coordinates, while button frames are
            // measured from the box's corner. The position therefore enters into every expected
            // frame.
            box->SetPosition(record.position, false);
            box->SetNode(record, cables);
        }
        return box;
    }
    // A plug button's or bar's frame in the box's image.
    static Rect LocalFrame(CNodeView* box, PaneIDT id) {
        // A missing pane leaves the frame all zero, so the size checks fail instead of reading
        // through null.
        Rect frame{};
        if (LPane* pane = box->FindPaneByID(id)) pane->CalcLocalFrameRect(frame);
        return frame;
    }
    static ResIDT Picture(CNodeView* box, PaneIDT id) {
        auto* picture = dynamic_cast<LPicture*>(box->FindPaneByID(id));
        // Zero stands for a pane that is absent or is not a picture. None of the registered
        // pictures has that ID.
        return picture != nullptr ? picture->GetPictureID() : 0;
    }
};

TEST_F(NodePlugs, PlugModeTellsHowACableHoldsThePlug) {
    auto a = MakeDevice({.guid = 1, .audioOut = Plugs(3)});
    auto b = MakeDevice({.guid = 2, .audioIn = Plugs(3)});
    CTarnAudioNode* out = a->GetAudioNode();
    CTarnAudioNode* in = b->GetAudioNode();
    auto group = MakeCable({out->GetAudioOut(0), out->GetAudioOut(1), out->GetAudioOut(2)},
                           {in->GetAudioIn(0), in->GetAudioIn(1), in->GetAudioIn(2)});
    // Plug 2 of both devices is in the group cable and in this one. The two cables go into
    // separate lists so that each answer comes from one cable.
    auto single = MakeCable({out->GetAudioOut(2)}, {in->GetAudioIn(2)});
    std::vector<CConnection*> groupOnly{group.get()};
    std::vector<CConnection*> singleOnly{single.get()};
    std::vector<CConnection*> none;

    // No list at all has its own mode, different from the empty list at the end, which makes the
    // plug free.
    EXPECT_EQ(CNodeView::GetPlugMode(nullptr, true, in->GetAudioIn(0)), CNodeView::kPlugModeNoCables);
    // The place within the cable's ends decides: input 0 is the first of three and gets the first
    // mode, input 1 and output 2 get the later one.
    EXPECT_EQ(CNodeView::GetPlugMode(&groupOnly, true, in->GetAudioIn(0)), CNodeView::kPlugModeGroupFirst);
    EXPECT_EQ(CNodeView::GetPlugMode(&groupOnly, true, in->GetAudioIn(1)), CNodeView::kPlugModeGroupLater);
    EXPECT_EQ(CNodeView::GetPlugMode(&groupOnly, false, out->GetAudioOut(2)), CNodeView::kPlugModeGroupLater);
    EXPECT_EQ(CNodeView::GetPlugMode(&singleOnly, true, in->GetAudioIn(2)), CNodeView::kPlugModeSingle);
    // The flag chooses which ends are searched. Input 2 is in this cable, but looked for among the
    // output ends it isn't found and counts as free.
    EXPECT_EQ(CNodeView::GetPlugMode(&singleOnly, false, in->GetAudioIn(2)), CNodeView::kPlugModeFree);
    EXPECT_EQ(CNodeView::GetPlugMode(&none, true, in->GetAudioIn(0)), CNodeView::kPlugModeFree);
}

TEST_F(NodePlugs, WordClockPlugModeMatchesThroughThePlugAdapter) {
    auto a = MakeDevice({.guid = 1, .clockOut = Plugs(1)});
    auto b = MakeDevice({.guid = 2, .clockIn = Plugs(2)});
    // Cable ends are base plugs, so a word clock plug takes part through an adapter. The adapters
    // are declared before the cable and so outlive it.
    CPlugAdapter out;
    out.m_pWClkPlug = a->GetAudioNode()->GetWClkNode()->GetWClkOut(0);
    CPlugAdapter in;
    in.m_pWClkPlug = b->GetAudioNode()->GetWClkNode()->GetWClkIn(1);
    auto cable = MakeCable({&out}, {&in});
    std::vector<CConnection*> cables{cable.get()};
    // The plug asked about is the bare clock plug, not the adapter in the cable, so the match has
    // to look inside the adapter. The cable holds input 1, which leaves input 0 free.
    EXPECT_EQ(CNodeView::GetWClkPlugMode(&cables, true, in.m_pWClkPlug), CNodeView::kPlugModeSingle);
    EXPECT_EQ(CNodeView::GetWClkPlugMode(&cables, true, b->GetAudioNode()->GetWClkNode()->GetWClkIn(0)),
              CNodeView::kPlugModeFree);
    EXPECT_EQ(CNodeView::GetWClkPlugMode(&cables, false, out.m_pWClkPlug), CNodeView::kPlugModeSingle);
}

}  // namespace

// Connected plugs have a picture for each direction, while unconnected ones share a single
// picture. The last two IDs are those of the group bars.
struct PictureCase {
    const char* name;
    ENodeAreaType area;
    ResIDT unconnected, connectedInput, connectedOutput, inputBar, outputBar;
};

namespace {

class PlugPictures : public NodePlugs, public ::testing::WithParamInterface<PictureCase> {};

TEST_P(PlugPictures, FollowTheStrip) {
    const PictureCase& c = GetParam();
    // Any box will do, as the area is passed as an argument and need not be the box's own. The
    // qualified calls below reach CNodeView's version even if a derived class overrides it.
    auto* any = UReanimator::CreateView<CAudioNode>(2010, panel, window);
    ASSERT_NE(any, nullptr);
    EXPECT_EQ(any->CNodeView::GetPlugResID(c.area, true, false), c.unconnected);
    EXPECT_EQ(any->CNodeView::GetPlugResID(c.area, false, false), c.unconnected);
    EXPECT_EQ(any->CNodeView::GetPlugResID(c.area, true, true), c.connectedInput);
    EXPECT_EQ(any->CNodeView::GetPlugResID(c.area, false, true), c.connectedOutput);
    EXPECT_EQ(any->CNodeView::GetGPaneResID(c.area, true), c.inputBar);
    EXPECT_EQ(any->CNodeView::GetGPaneResID(c.area, false), c.outputBar);
}

// Within a strip the IDs go up in steps of 4: Left has 402, then 406 and 410 when connected, then
// bars 414 and 418. The centre uses the Left pictures, and an area past it gets 0 throughout.
INSTANTIATE_TEST_SUITE_P(Areas, PlugPictures,
                         ::testing::Values(PictureCase{"Left", 0, 402, 406, 410, 414, 418},
                                           PictureCase{"Top", 1, 404, 408, 412, 416, 420},
                                           PictureCase{"Bottom", 2, 401, 405, 409, 413, 417},
                                           PictureCase{"Right", 3, 403, 407, 411, 415, 419},
                                           PictureCase{"Centre", 4, 402, 406, 410, 414, 418},
                                           PictureCase{"Beyond", 5, 0, 0, 0, 0, 0}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(NodePlugs, IsGroupConnectedPassesOverPlugsOutsideTheGroup) {
    auto dev = MakeDevice({.guid = 1, .audioIn = Plugs(5)});
    CTarnAudioNode* node = dev->GetAudioNode();
    node->GetAudioIn(0)->SetGroupID(5);
    node->GetAudioIn(2)->SetGroupID(5);
    node->GetAudioIn(3)->SetGroupID(6);
    // Plugs 0 to 3 are connected and plug 4 is not. Plug 1 lies between the two members of group 5
    // without belonging to it, so the search must step over it rather than stop.
    for (std::uint32_t i : {0u, 1u, 2u, 3u}) SetConnections(node->GetAudioIn(i), 1);
    auto box = std::unique_ptr<CAudioNode>(
        UReanimator::CreateView<CAudioNode>(2010, panel, window));
    short first = -1;
    short last = -1;
    // The number before the cable list is the plug to start from. From 0 the group reaches from
    // plug 0 to plug 2, and from 3 it is plug 3 alone.
    EXPECT_TRUE(box->IsGroupConnected(node, true, first, last, 0, nullptr));
    EXPECT_EQ(first, 0);
    EXPECT_EQ(last, 2);
    EXPECT_TRUE(box->IsGroupConnected(node, true, first, last, 3, nullptr));
    EXPECT_EQ(first, 3);
    EXPECT_EQ(last, 3);
    EXPECT_FALSE(box->IsGroupConnected(node, true, first, last, 4, nullptr));
    // On failure first and last don't keep their earlier values but become 100 and 0, an empty
    // range. The return value must be checked before they are used as plug numbers.
    EXPECT_EQ(first, 100);
    EXPECT_EQ(last, 0);
}

TEST_F(NodePlugs, AConnectedGroupGetsABarAndMemberPictures) {
    auto src = MakeDevice({.guid = 1, .audioOut = Plugs(4)});
    auto dev = MakeDevice({.guid = 2, .audioIn = Plugs(8)});
    CTarnAudioNode* node = dev->GetAudioNode();
    std::vector<CTarnBasePlug*> ins;
    std::vector<CTarnBasePlug*> outs;
    // Inputs 2 to 5 form the group and are paired with outputs 0 to 3. Starting at 2 leaves
    // ungrouped plugs on both sides, so a bar that began at the strip's end would be noticed.
    for (std::uint32_t i = 2; i <= 5; ++i) {
        node->GetAudioIn(i)->SetGroupID(7);
        SetConnections(node->GetAudioIn(i), 1);
        ins.push_back(node->GetAudioIn(i));
        outs.push_back(src->GetAudioNode()->GetAudioOut(i - 2));
    }
    auto cable = MakeCable(outs, ins);
    std::vector<CConnection*> cables{cable.get()};
    const strNodeInfo record = RecordAt(node, kAreaLeft, {5, 40}, 8, 0);
    CAudioNode* box = MakeBox(record, &cables);
    ASSERT_NE(box, nullptr);

    const CPoint p2 = record.inputPoints[2];
    const CPoint p5 = record.inputPoints[5];
    const Rect bar = LocalFrame(box, kFirstInputBar);
    // The bar lies in the 10 pixels left of the plug points and reaches from the first member's
    // point to the last one's. Its length therefore follows the plug spacing.
    EXPECT_EQ(bar.left, p2.x - 10 - 5);  // the box stands at x 5 in the panel
    EXPECT_EQ(bar.top, p2.y - 40);
    EXPECT_EQ(bar.right - bar.left, 10);
    EXPECT_EQ(bar.bottom - bar.top, p5.y - p2.y);
    EXPECT_EQ(Picture(box, kFirstInputBar), 414);
    // Pane IDs run one ahead of plug numbers: plug 2 is pane 3. As first of the group it keeps the
    // normal connected picture, and plugs 3 to 5, panes 4 to 6, get the member picture.
    EXPECT_EQ(Picture(box, kFirstInputPlug + 2), 406);
    for (PaneIDT button : {4, 5, 6}) EXPECT_EQ(Picture(box, button), 422) << button;
    EXPECT_EQ(Picture(box, kFirstInputPlug + 0), 402);
    // Four plugs in one group make one bar, so there must be no second.
    EXPECT_EQ(box->FindPaneByID(kFirstInputBar + 1), nullptr);

    const Rect button = LocalFrame(box, kFirstInputPlug);
    const CPoint p0 = record.inputPoints[0];
    EXPECT_EQ(button.left, p0.x - 15 - 5);
    EXPECT_EQ(button.top, p0.y - 2 - 40);
    EXPECT_EQ(button.right - button.left, 15);
    EXPECT_EQ(button.bottom - button.top, 7);
}

struct GeometryCase {
    const char* name;
    ENodeAreaType area;
    CPoint position;
    SInt16 dx, dy, width, height;  // the button from its plug point
};

// The second plug is measured rather than the first, so the spacing along the strip is checked
// together with the offset from the edge.
class PlugGeometry : public NodePlugs, public ::testing::WithParamInterface<GeometryCase> {};

TEST_P(PlugGeometry, ButtonsSitAtTheCableEnds) {
    const GeometryCase& c = GetParam();
    auto dev = MakeDevice({.guid = 2, .midiIn = Plugs(2)});
    // The class must be registered before MakeBox, or the layout can't create a CMIDINode.
    RegisterNodeClass<CMIDINode>();
    const strNodeInfo record = RecordAt(dev->GetMIDINode(), c.area, c.position, 2, 0);
    CMIDINode* box = MakeBox<CMIDINode>(record, nullptr);
    ASSERT_NE(box, nullptr);
    SPoint32 at;
    box->GetFrameLocation(at);
    const Rect frame = LocalFrame(box, kFirstInputPlug + 1);
    const CPoint p = record.inputPoints[1];
    // In the panel's image: the box's own local frame plus where the box stands.
    EXPECT_EQ(frame.left + at.h, p.x + c.dx);
    EXPECT_EQ(frame.top + at.v, p.y + c.dy);
    EXPECT_EQ(frame.right - frame.left, c.width);
    EXPECT_EQ(frame.bottom - frame.top, c.height);
}

// The button touches the plug point with the edge where the cable starts. For a point at (20, 50),
// a Left button covers x 5 to 20 and y 48 to 55, while a Right one begins at x 20.
INSTANTIATE_TEST_SUITE_P(Strips, PlugGeometry,
                         ::testing::Values(GeometryCase{"Left", 0, {5, 40}, -15, -2, 15, 7},
                                           GeometryCase{"Top", 1, {150, 5}, -2, -15, 7, 15},
                                           GeometryCase{"Bottom", 2, {150, 300}, -2, 0, 7, 15},
                                           GeometryCase{"Right", 3, {500, 40}, 0, -2, 15, 7}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(NodePlugs, ACentreBoxHidesItsButtonsButNotItsBars) {
    auto src = MakeDevice({.guid = 1, .midiOut = Plugs(2)});
    auto dev = MakeDevice({.guid = 2, .midiIn = Plugs(2)});
    RegisterNodeClass<CMIDINode>();
    CTarnMIDINode* node = dev->GetMIDINode();
    // Both inputs are grouped and connected so that a bar exists at all; otherwise the last check
    // would have no pane to look at.
    for (std::uint32_t i = 0; i < 2; ++i) {
        node->GetMIDIIn(i)->SetGroupID(3);
        SetConnections(node->GetMIDIIn(i), 1);
    }
    auto cable = MakeCable({src->GetMIDINode()->GetMIDIOut(0), src->GetMIDINode()->GetMIDIOut(1)},
                           {node->GetMIDIIn(0), node->GetMIDIIn(1)});
    std::vector<CConnection*> cables{cable.get()};
    CMIDINode* box = MakeBox<CMIDINode>(RecordAt(node, kAreaCentre, {200, 150}, 2, 0), &cables);
    ASSERT_NE(box, nullptr);
    // The buttons are hidden, not left out, so they can still be found by ID in a centre box.
    EXPECT_FALSE(box->FindPaneByID(kFirstInputPlug)->IsVisibleSelf());
    EXPECT_FALSE(box->FindPaneByID(kFirstInputPlug + 1)->IsVisibleSelf());
    EXPECT_TRUE(box->FindPaneByID(kFirstInputBar)->IsVisibleSelf());
}

TEST_F(NodePlugs, ARebuildWithFewerPlugsLeavesNoStaleButton) {
    auto dev = MakeDevice({.guid = 2, .audioIn = Plugs(6), .audioOut = Plugs(4)});
    CTarnAudioNode* node = dev->GetAudioNode();
    CAudioNode* box = MakeBox(RecordAt(node, kAreaLeft, {5, 40}, 6, 4), nullptr);
    ASSERT_NE(box, nullptr);
    // The highest input and output buttons must exist first, or their absence after the rebuild
    // would prove nothing.
    ASSERT_NE(box->FindPaneByID(6), nullptr);
    ASSERT_NE(box->FindPaneByID(104), nullptr);
    // The same box is filled again with counts of 2 and 1 while the device keeps its 6 and 4
    // plugs. The record's counts decide: inputs 1 and 2 and output 101 stay.
    box->SetNode(RecordAt(node, kAreaLeft, {5, 40}, 2, 1), nullptr);
    EXPECT_NE(box->FindPaneByID(2), nullptr);
    for (PaneIDT gone : {3, 4, 5, 6, 102, 103, 104}) EXPECT_EQ(box->FindPaneByID(gone), nullptr) << gone;
    EXPECT_NE(box->FindPaneByID(101), nullptr);
}

TEST_F(NodePlugs, ANullCableListCountsEveryPlugWithConnections) {
    auto dev = MakeDevice({.guid = 2, .audioOut = Plugs(2)});
    CTarnAudioNode* node = dev->GetAudioNode();
    // The plug reports two connections, but no cable object is made for them. This separates what
    // the plug says from what the panel's cable list holds.
    SetConnections(node->GetAudioOut(1), 2);
    CAudioNode* box = MakeBox(RecordAt(node, kAreaLeft, {5, 40}, 0, 2), nullptr);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(Picture(box, kFirstOutputPlug), 402);
    // Without a list the plug's own count decides, so output 1 gets the connected picture 410.
    EXPECT_EQ(Picture(box, kFirstOutputPlug + 1), 410);
    std::vector<CConnection*> none;
    box->SetNode(RecordAt(node, kAreaLeft, {5, 40}, 0, 2), &none);
    // With an empty list the same plug falls back to 402, because none of the panel's cables holds
    // it. Passing null and passing an empty list are therefore not interchangeable.
    EXPECT_EQ(Picture(box, kFirstOutputPlug + 1), 402);
}

}  // namespace

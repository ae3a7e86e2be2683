// A node box: its name, pictures and captions for the node, what clicks, keys and drags on it broadcast, the
// commands it takes, and the dimmed look of a disabled box.
#include "Answerer.h"
#include "CAudioNode.h"
#include "CCicnPushButton.h"
#include "CMIDINode.h"
#include "CNodeAdapter.h"
#include "CNodeDragAndDrop.h"
#include "CToolTip.h"
#include "CTransParentPict.h"
#include "CWCNode.h"
#include "LCaption.h"
#include "LFocusBox.h"
#include "NodeTestSupport.h"
#include "NodeViewIds.h"
#include "NodeViewResources.h"
#include "RoutaCommandRecords.h"
#include "TarnNodeList.h"
#include "TarnPaneText.h"
#include "TarnQuickDrawQt.h"
#include "UMouseTracking.h"
#include "UReanimator.h"

using namespace nodetest;
using namespace nodeview;
using patchbay_test::NodeDesc;

namespace {

// The model keeps no disabled state, so a box stands in for one whose node the model reports disabled.
template <class Box>
class Disableable : public Box {
public:
    // Boxes are created from a layout's stream, so the flag cannot be passed in here; it starts
    // false and is set on the finished object.
    explicit Disableable(LStream* stream) : Box(stream) {}
    // Same ID as the wrapped class, so registering this one takes its place and the unchanged
    // layouts build it instead.
    static constexpr ClassIDT class_ID = Box::class_ID;
    bool IsDisableNode() override { return disabled; }
    bool disabled = false;
};

// A pane's text as the model keeps texts.
std::string Text(LPane* pane) { return TarnPaneText(*pane); }

class NodeView : public NodeTest {
protected:
    void SetUp() override {
        NodeTest::SetUp();
        // The base SetUp has just registered the plain CAudioNode under this ID. The override has
        // to come after it, or the layouts would build boxes without the disabled flag.
        RegisterNodeClass<Disableable<CAudioNode>>();
    }

    // A box for the device's audio node, listened to, at (5, 40) of the panel in the left strip.
    template <class Box = Disableable<CAudioNode>>
    Box* MakeBox(CTarnBaseNode* node, ENodeAreaType area = kAreaLeft, bool disabled = false,
                 std::uint32_t inputs = 0, std::uint32_t outputs = 0) {
        // Box kinds share one class ID, so the wanted kind is registered anew for each box. This
        // lets one test make boxes of several kinds in any order.
        if constexpr (std::is_same_v<Box, CMIDINode>) RegisterNodeClass<CMIDINode>();
        if constexpr (std::is_same_v<Box, CWCNode>) RegisterNodeClass<CWCNode>();
        if constexpr (std::is_same_v<Box, Disableable<CAudioNode>>) RegisterNodeClass<Disableable<CAudioNode>>();
        const strNodeInfo record = RecordAt(node, area, {5, 40}, inputs, outputs);
        auto* box = UReanimator::CreateView<Box>(NodeViewLayoutFor(area, 1), panel, window);
        // An ASSERT cannot be used in a function that returns a value, so the failure is recorded
        // here and the caller gets null.
        EXPECT_NE(box, nullptr);
        if (box == nullptr) return nullptr;
        // The flag has to be in place before SetNode, which fills the box according to the state
        // it finds.
        if constexpr (std::is_same_v<Box, Disableable<CAudioNode>>) box->disabled = disabled;
        // Listening starts before the node is set, so a message sent while the box is being filled
        // would also show up in the log.
        box->AddListener(&heard);
        box->SetPosition(record.position, false);
        box->SetNode(record, nullptr);
        return box;
    }
    // Presses the box at a point of a pane (its middle), moves the mouse by (dh, dv) while down, and releases.
    void Press(CNodeView* box, PaneIDT id, SInt16 dh, SInt16 dv, EventModifiers modifiers = 0) {
        Rect frame;
        box->FindPaneByID(id)->CalcPortFrameRect(frame);
        // The press lands 6 pixels in from the pane's top left corner. Point takes the vertical
        // coordinate first, unlike CPoint.
        Point at{static_cast<SInt16>(frame.top + 6), static_cast<SInt16>(frame.left + 6)};
        window->PortToGlobalPoint(at);
        // Tracking runs inside HandleClick and reads the mouse from this queue, so the moves and
        // the release must be queued before the click is sent. Two samples with the button down at
        // the moved position come first, then the release at the same place.
        TarnPPQueueMouse(Point{static_cast<SInt16>(at.v + dv), static_cast<SInt16>(at.h + dh)}, true);
        TarnPPQueueMouse(Point{static_cast<SInt16>(at.v + dv), static_cast<SInt16>(at.h + dh)}, true);
        TarnPPQueueMouse(Point{static_cast<SInt16>(at.v + dv), static_cast<SInt16>(at.h + dh)}, false);
        EventRecord press{};
        press.what = mouseDown;
        press.where = at;
        press.modifiers = modifiers;
        // The mouse starts at the press point with the button down, so the distance to the first
        // queued sample is exactly (dh, dv).
        TarnPPMouseMoved(at, true);
        LPane::sClickCount = 1;  // a single click, as the window counts it
        window->HandleClick(press, 3);
    }

    // A member of the fixture, so it outlives the window and its boxes, which TearDown deletes
    // before the fixture itself is destroyed.
    RecordingListener heard;
};

TEST_F(NodeView, ANameShowsAtMost16CharactersAndWholeInItsTip) {
    struct Case {
        std::string name;
        std::string caption;
    };
    // The limit counts characters, not UTF-8 bytes. The last name is cut after its 16th character,
    // the n, although those 16 characters take 20 bytes: two letters need 2 bytes each and the
    // dash needs 3. Its literal is split before the d because a hex escape would otherwise swallow
    // that letter as another digit.
    const Case cases[] = {
        {"Sixteen chars ok", "Sixteen chars ok"},
        {"Seventeen chars!!", "Seventeen chars!"},
        {"Sal\xC4\x83 Mare", "Sal\xC4\x83 Mare"},
        {"Sal\xC4\x83 Mare \xE2\x80\x93 B\xC3\xBChne S\xC3\xBC" "d", "Sal\xC4\x83 Mare \xE2\x80\x93 B\xC3\xBChn"},
    };
    for (const auto& [name, shown] : cases) {
        auto dev = MakeDevice({.guid = 1, .module = "Module", .nickname = name});
        CNodeView* box = MakeBox(dev->GetAudioNode());
        LPane* caption = box->FindPaneByID(kNameCaption);
        EXPECT_EQ(Text(caption), shown);
        // Checked with ASSERT because the next line indexes the list.
        ASSERT_EQ(caption->GetAttachments().size(), 1u);
        auto* tip = dynamic_cast<CToolTipAttachment*>(caption->GetAttachments()[0]);
        ASSERT_NE(tip, nullptr);
        // The tip holds the full name, also where the caption was cut.
        EXPECT_EQ(tip->mText, name);
        EXPECT_EQ(tip->mTextTraits, kTxtrToolTip);
        EXPECT_EQ(tip->mLifetime, 300u);
        // The box goes before the device, which is destroyed at the end of this pass.
        delete box;
    }
}

TEST_F(NodeView, AnEmptyNicknameAndTheComputersNodeShowTheModuleName) {
    auto plain = MakeDevice({.guid = 1, .module = "Interface", .nickname = ""});
    // Element type 0 marks the computer's node: its nickname is set but must not appear.
    auto computer = MakeDevice({.guid = 2, .module = "Streaming Driver", .nickname = "My Mac", .elementType = 0});
    auto named = MakeDevice({.guid = 3, .module = "Interface", .nickname = "Desk"});
    EXPECT_EQ(Text(MakeBox(plain->GetAudioNode())->FindPaneByID(kNameCaption)), "Interface");
    EXPECT_EQ(Text(MakeBox(computer->GetAudioNode())->FindPaneByID(kNameCaption)), "Streaming Driver");
    EXPECT_EQ(Text(MakeBox(named->GetAudioNode())->FindPaneByID(kNameCaption)), "Desk");
}

TEST_F(NodeView, TheComputersNodeHasNoDeleteMenu) {
    auto computer = MakeDevice({.guid = 2, .module = "Streaming Driver", .elementType = 0});
    CNodeView* box = MakeBox(computer->GetAudioNode());
    // The box is made the target first, so a missing menu cannot be put down to the box not being
    // selected.
    LCommander::SwitchTarget(box);
    ASSERT_TRUE(box->IsTarget());
    Press(box, kBody, 0, 0, controlKey);
    // No answer was queued. A menu or an alert would have shown up in this list.
    EXPECT_TRUE(platform::answerer::asked().empty());
    // Starts as true, so the test passes only if the box itself writes false.
    bool enabled = true;
    bool usesMark = false;
    UInt16 mark = 0;
    Str255 name;
    box->FindCommandStatus(cmd_DeleteNode, enabled, usesMark, mark, name);
    EXPECT_FALSE(enabled);
}

TEST_F(NodeView, ControlClickOnADeviceOffersDeletionEvenWhenDisabled) {
    auto dev = MakeDevice({.guid = 7, .module = "Mixer", .elementType = 1});
    CNodeView* box = MakeBox(dev->GetAudioNode(), kAreaLeft, true);
    // Both questions come up while Press is still running, so their answers are queued beforehand,
    // in the order they are asked.
    platform::answerer::queue(platform::Answer::button(0));  // the menu's only item
    platform::answerer::queue(platform::Answer::button(0));  // OK
    Press(box, kBody, 0, 0, controlKey);
    const auto& asked = platform::answerer::asked();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].kind, platform::QuestionKind::Menu);
    EXPECT_EQ(asked[1].kind, platform::QuestionKind::Alert);
    EXPECT_EQ(asked[1].icon, platform::AlertIcon::Caution);
    // The whole log is compared: a control click that deletes must not also report a selection or
    // a drag.
    ASSERT_EQ(heard.Messages(), std::vector<MessageT>{msg_RemoveNode});
}

TEST_F(NodeView, CancellingTheDeletionLeavesEverything) {
    auto dev = MakeDevice({.guid = 7, .module = "Mixer", .elementType = 2});
    CNodeView* box = MakeBox(dev->GetAudioNode());
    LCommander::SwitchTarget(box);
    // Becoming the target broadcasts messages of its own. They are dropped so that the log holds
    // just what the command causes.
    heard.heard.clear();
    platform::answerer::queue(platform::Answer::button(1));  // Cancel
    // The command counts as handled even though the user backed out, so true is expected along
    // with an empty log.
    EXPECT_TRUE(box->ObeyCommand(cmd_DeleteNode, nullptr));
    EXPECT_TRUE(heard.heard.empty());
}

// The record 'RmvN' carries, kept while it is heard.
class RemovalRecorder : public LListener {
public:
    // Fields are copied out at once because the record behind param need not outlive the
    // broadcast. The cast must match the message: most carry a struct, while msg_NodeError carries
    // the address of a node pointer, hence the extra dereference.
    void ListenToMessage(MessageT message, void* param) override {
        if (message == msg_RemoveNode) nodes.push_back(static_cast<SDisposeNodeParam*>(param)->node);
        if (message == msg_IdentifyNode) {
            const auto* p = static_cast<SIdentifyNodeParam*>(param);
            identified.push_back({p->node, p->on});
        }
        if (message == msg_NodeSelected) {
            const auto* p = static_cast<SSelectNodeMessage*>(param);
            selected.push_back({p->guid, p->visible});
        }
        if (message == msg_ReplaceNode) {
            const auto* p = static_cast<SReplaceNodeParam*>(param);
            replaced.push_back({p->replacement, p->replaced});
        }
        if (message == msg_NodeError) errors.push_back(*static_cast<CTarnBaseNode**>(param));
    }
    std::vector<CTarnBaseNode*> nodes;
    std::vector<std::pair<CTarnBaseNode*, int>> identified;
    std::vector<std::pair<std::uint64_t, int>> selected;
    std::vector<std::pair<CTarnBaseNode*, CTarnBaseNode*>> replaced;
    std::vector<CTarnBaseNode*> errors;
};

TEST_F(NodeView, ConfirmedDeletionBroadcastsTheNode) {
    auto dev = MakeDevice({.guid = 7, .module = "Mixer", .elementType = 2});
    CNodeView* box = MakeBox(dev->GetAudioNode());
    RemovalRecorder records;
    box->AddListener(&records);
    LCommander::SwitchTarget(box);
    platform::answerer::queue(platform::Answer::button(0));
    box->ObeyCommand(cmd_DeleteNode, nullptr);
    EXPECT_EQ(records.nodes, std::vector<CTarnBaseNode*>{dev->GetAudioNode()});
    // The box only reports the wish to delete. It stays in place and keeps the target, and acting
    // on the message is left to the listener.
    EXPECT_TRUE(box->IsTarget());
}

TEST_F(NodeView, APressThatMoves3PixelsSelectsAndOneOf4StartsADrag) {
    auto dev = MakeDevice({.guid = 0x11, .module = "Mixer"});
    CNodeView* box = MakeBox(dev->GetAudioNode());
    RemovalRecorder records;
    box->AddListener(&records);
    // Each axis is measured on its own: a move of (3, -3) covers about 4.2 pixels diagonally and
    // still counts as a click.
    Press(box, kBody, 3, -3);
    EXPECT_TRUE(box->IsTarget());
    EXPECT_EQ(heard.Messages(), (std::vector<MessageT>{msg_NodeSelected, msg_TargetChanged}));
    EXPECT_EQ(records.selected, (std::vector<std::pair<std::uint64_t, int>>{{0x11, 1}}));

    // Second half: the log is emptied and the target given up, so the drag is judged apart from
    // the selection before it.
    heard.heard.clear();
    LCommander::SwitchTarget(nullptr);
    Press(box, kBody, 0, 4);
    EXPECT_EQ(heard.Messages(), (std::vector<MessageT>{msg_DragStarts, msg_DragEnded}));
    // For this message param is the node itself, not a record that holds it.
    EXPECT_EQ(heard.heard[0].param, dev->GetAudioNode());
    // A press that turns into a drag must not select the box as well.
    EXPECT_FALSE(box->IsTarget());
}

TEST_F(NodeView, ACentreBoxIsNeverTheTargetAndRefusesPlugsAndDeletion) {
    auto dev = MakeDevice({.guid = 1, .module = "Mixer", .elementType = 2});
    CNodeView* box = MakeBox(dev->GetAudioNode(), kAreaCentre);
    Press(box, kBody, 0, 0);
    EXPECT_FALSE(box->IsTarget());
    // Setting the target from code is refused too, not just the click above.
    LCommander::SwitchTarget(box);
    EXPECT_FALSE(box->IsTarget());
    for (CommandT command : {cmd_InputPlugs, cmd_OutputPlugs, cmd_DeleteNode}) {
        // True means the command was taken and goes no further up the chain, although nothing is
        // done with it. cmd_TabSelection below is left to others and returns false.
        EXPECT_TRUE(box->ObeyCommand(command, nullptr));
    }
    EXPECT_TRUE(heard.heard.empty());
    EXPECT_TRUE(platform::answerer::asked().empty());
    EXPECT_FALSE(box->ObeyCommand(cmd_TabSelection, nullptr));
}

TEST_F(NodeView, PlugAreasAskForTheSelectors) {
    auto dev = MakeDevice({.guid = 1, .module = "Mixer", .audioIn = Plugs(2), .audioOut = Plugs(2)});
    CNodeView* box = MakeBox(dev->GetAudioNode(), kAreaLeft, false, 2, 2);
    // The messages are handed to the box directly, as its plug panes would send them, so no click
    // is needed.
    box->ListenToMessage(msg_InputArea, nullptr);
    box->ListenToMessage(msg_OutputArea, nullptr);
    EXPECT_EQ(heard.Messages(), (std::vector<MessageT>{msg_ShowInputSelector, msg_ShowOutputSelector}));
    EXPECT_EQ(heard.heard[0].param, box);
    // The selector opens at the bottom left corner of the input area in global coordinates. The
    // expected corner is converted in place and its h and v are swapped into the x, y order of
    // CPoint.
    const CPoint at = box->GetSelectorPosition(true);
    Rect area;
    box->FindPaneByID(kInputArea)->CalcPortFrameRect(area);
    Point corner{area.bottom, area.left};
    window->PortToGlobalPoint(corner);
    EXPECT_EQ(at, (CPoint{corner.h, corner.v}));
}

struct ContrastCase {
    const char* name;
    COLORREF colour;
    // A disabled box does not use the device's colour, so its captions do not follow that colour
    // either; the last case pairs black with the traits for light ground.
    bool disabled;
    ResIDT traits;
};

// Combines the box fixture with a parameter, so each colour runs as a separate test with a fresh
// window.
class CaptionTraits : public NodeView, public ::testing::WithParamInterface<ContrastCase> {};

// The captions on the box's colour, its name among them, are white or black, whichever has the higher contrast
// against the colour.
TEST_P(CaptionTraits, FollowTheColoursContrast) {
    const ContrastCase& c = GetParam();
    auto dev = MakeDevice({.guid = 1, .module = "Mixer"});
    dev->SetBackColor(c.colour);
    CNodeView* box = MakeBox(dev->GetAudioNode(), kAreaLeft, c.disabled);
    // By the WCAG contrast ratio, on grey 0x75 white reaches about 4.61 and black 4.56, so white
    // wins. One step lighter, on 0x76, white falls to about 4.54 and black rises to 4.62. The two
    // greys thus pin the switch to a single step.
    for (PaneIDT id : {kNameCaption, kClockCaption, kRateCaption, kThirdCaption}) {
        EXPECT_EQ(dynamic_cast<LCaption*>(box->FindPaneByID(id))->GetTextTraitsID(), c.traits) << id;
    }
}

// Grey 0x75 and 0x76 lie either side of where black and white read alike; the medium purple and blue of the palette
// are dark to the eye though their HSL lightness is above half.
INSTANTIATE_TEST_SUITE_P(Colours, CaptionTraits,
                         ::testing::Values(ContrastCase{"Black", {0, 0, 0}, false, kTxtrOnDark},
                                           ContrastCase{"DarkGreyJustBelow", {0x75, 0x75, 0x75}, false, kTxtrOnDark},
                                           ContrastCase{"GreyJustAbove", {0x76, 0x76, 0x76}, false, kTxtrOnLight},
                                           ContrastCase{"White", {255, 255, 255}, false, kTxtrOnLight},
                                           ContrastCase{"MediumPurple", {0x8E, 0x56, 0x9B}, false, kTxtrOnDark},
                                           ContrastCase{"MediumBlue", {0x67, 0x6E, 0xB0}, false, kTxtrOnDark},
                                           ContrastCase{"Yellow", {0xFE, 0xF6, 0x68}, false, kTxtrOnLight},
                                           ContrastCase{"BlackButDisabled", {0, 0, 0}, true, kTxtrOnLight}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(NodeView, PresenceShowsInTheStatePictureAndTheIdentifyButton) {
    auto absent = MakeDevice({.guid = 1, .module = "Mixer"});
    auto present = MakeDevice({.guid = 2, .module = "Mixer"});
    // The other device keeps the status it was made with and so counts as absent.
    present->SetStatus(1);
    CNodeView* a = MakeBox(absent->GetAudioNode());
    CNodeView* p = MakeBox(present->GetAudioNode());
    auto* aButton = dynamic_cast<CCicnPushButton*>(a->FindPaneByID(kIdentifyButton));
    auto* pButton = dynamic_cast<CCicnPushButton*>(p->FindPaneByID(kIdentifyButton));
    EXPECT_EQ(dynamic_cast<LPicture*>(a->FindPaneByID(kStatePicture))->GetPictureID(), 679);
    EXPECT_EQ(aButton->GetNormalID(), 204);
    // An absent device cannot identify itself, so its button has another picture and is switched
    // off as well.
    EXPECT_FALSE(aButton->IsEnabled());
    EXPECT_EQ(dynamic_cast<LPicture*>(p->FindPaneByID(kStatePicture))->GetPictureID(), 678);
    EXPECT_EQ(pButton->GetNormalID(), 201);
    EXPECT_TRUE(pButton->IsEnabled());

    absent->SetStatus(1);
    // Changing the status in the model does not redraw the box; the picture follows when
    // RefreshError reads the status again.
    a->RefreshError();
    EXPECT_EQ(dynamic_cast<LPicture*>(a->FindPaneByID(kStatePicture))->GetPictureID(), 678);
}

TEST_F(NodeView, PressingAndReleasingIdentifyBroadcastsOnThenOff) {
    auto dev = MakeDevice({.guid = 1, .module = "Mixer"});
    // The device has to be present, since the Identify button of an absent one is disabled and
    // would ignore the press.
    dev->SetStatus(1);
    CNodeView* box = MakeBox(dev->GetAudioNode());
    RemovalRecorder records;
    box->AddListener(&records);
    Press(box, kIdentifyButton, 0, 0);
    // One click gives two records: 1 when the button goes down and 0 when it comes up.
    EXPECT_EQ(records.identified,
              (std::vector<std::pair<CTarnBaseNode*, int>>{{dev->GetAudioNode(), 1}, {dev->GetAudioNode(), 0}}));
}

TEST_F(NodeView, ADisabledBoxBroadcastsNothingForItsAreas) {
    auto dev = MakeDevice({.guid = 1, .module = "Mixer"});
    CNodeView* box = MakeBox(dev->GetAudioNode(), kAreaLeft, true);
    for (MessageT m : {msg_IdentifyDown, msg_IdentifyUp, msg_StateArea, msg_AttributeArea}) {
        // The messages go straight to the box, so this checks the refusal in the box itself and
        // not a disabled pane in front of it.
        box->ListenToMessage(m, nullptr);
    }
    EXPECT_TRUE(heard.heard.empty());
}

TEST_F(NodeView, TheStateAreaAsksForTheNodesError) {
    auto dev = MakeDevice({.guid = 1, .module = "Mixer"});
    CNodeView* box = MakeBox(dev->GetAudioNode());
    RemovalRecorder records;
    box->AddListener(&records);
    box->ListenToMessage(msg_StateArea, nullptr);
    // The recorder reads the node through the pointer that param addresses, which proves that the
    // message names this box's node.
    EXPECT_EQ(records.errors, std::vector<CTarnBaseNode*>{dev->GetAudioNode()});
}

TEST_F(NodeView, ADropHighlightComesAndGoesWithoutMovingTheFrame) {
    auto dev = MakeDevice({.guid = 1, .module = "Mixer"});
    CNodeView* box = MakeBox(dev->GetAudioNode(), kAreaLeft, true);
    auto* frame = dynamic_cast<LPicture*>(box->FindPaneByID(kFrame));
    const ResIDT disabledFrame = frame->GetPictureID();
    // The disabled look lies 40 above the normal picture number: 623 + 40 = 663. A highlight shows
    // plain 623, even on a disabled box.
    EXPECT_EQ(disabledFrame, 623 + 40);
    ASSERT_NE(box->GetDropReceiver(), nullptr);
    // Drops are matched by node, so the receiver must carry the same node that the highlight
    // messages below name.
    EXPECT_EQ(box->GetDropReceiver()->mTargetNode, dev->GetAudioNode());
    box->ListenToMessage(msg_DropHilite, dev->GetAudioNode());
    EXPECT_EQ(frame->GetPictureID(), 623);
    EXPECT_TRUE(box->IsDropHighlighted());
    box->ListenToMessage(msg_DropUnhilite, dev->GetAudioNode());
    // Compared with the number read at the start, so the box must return to its disabled frame and
    // not to the normal one.
    EXPECT_EQ(frame->GetPictureID(), disabledFrame);
    EXPECT_FALSE(box->IsDropHighlighted());
}

TEST_F(NodeView, ANodeDroppedOnADisabledBoxAsksToReplaceIt) {
    auto dev = MakeDevice({.guid = 1, .module = "Mixer"});
    auto live = MakeDevice({.guid = 2, .module = "Mixer"});
    CNodeView* box = MakeBox(dev->GetAudioNode(), kAreaLeft, true);
    RemovalRecorder records;
    box->AddListener(&records);
    SNodeDropParam drop{live->GetAudioNode(), 0};
    box->ListenToMessage(msg_NodeDropped, &drop);
    // The first of the pair is the node that was dropped and takes over; the second is the box's
    // own node, which gives way.
    EXPECT_EQ(records.replaced, (std::vector<std::pair<CTarnBaseNode*, CTarnBaseNode*>>{
                                    {live->GetAudioNode(), dev->GetAudioNode()}}));
}

TEST_F(NodeView, ADisabledBoxIsDimmedByTheWash) {
    auto dev = MakeDevice({.guid = 1, .module = "Mixer"});
    // A strong red, so that a body drawn in the device's own colour could not pass for the
    // disabled colour expected below.
    dev->SetBackColor(COLORREF{200, 40, 40});
    CNodeView* box = MakeBox(dev->GetAudioNode(), kAreaLeft, true);
    // The window has to draw before its image is read, otherwise the pixels would not show the box
    // yet.
    window->UpdatePort();
    const QImage& pixels = TarnQDPortImage(window->GetMacPort());
    Rect icon;
    box->FindPaneByID(kIcon)->CalcPortFrameRect(icon);
    // The icon's light grey background keeps only the wash's smaller components.
    EXPECT_EQ(QColor(pixels.pixel(icon.left + 2, icon.top + 2)), QColor(0x83, 0x94, 0x9C));
    // The body's disabled colour is darker than the wash everywhere and stays.
    Rect body;
    box->FindPaneByID(kBody)->CalcPortFrameRect(body);
    // 4D, 64 and 6E each lie below the wash's 83, 94 and 9C, so taking the smaller value leaves
    // them as they are.
    EXPECT_EQ(QColor(pixels.pixel(body.left + 60, body.bottom - 6)), QColor(0x4D, 0x64, 0x6E));
    // Outside the box nothing is washed.
    EXPECT_EQ(QColor(pixels.pixel(300, 300)), QColor(Qt::white));
}

TEST_F(NodeView, AudioCaptionsShowClockAndRate) {
    auto dev = MakeDevice({.guid = 1, .module = "Mixer"});
    CTarnAudioNode* audio = dev->GetAudioNode();
    // Clock number and rate are set before the box is made, because the captions are filled when
    // it is given its node.
    audio->GetWClkNode()->SetWClockNo(2);
    audio->SetCurrentFs(48000);
    CNodeView* box = MakeBox(audio);
    // The caption has a leading space when the node is first set and none after RefreshMaster;
    // both forms are checked.
    EXPECT_EQ(Text(box->FindPaneByID(kClockCaption)), " SLAVE-2");
    EXPECT_EQ(Text(box->FindPaneByID(kRateCaption)), " 48 kHz");
    EXPECT_FALSE(box->FindPaneByID(kMasterButton)->IsVisibleSelf());
    box->RefreshMaster();
    EXPECT_EQ(Text(box->FindPaneByID(kClockCaption)), "SLAVE-2");
    audio->GetWClkNode()->SetMaster(true);
    // The caption follows the model when the box is refreshed, so each change to the clock node
    // needs this call.
    box->RefreshMaster();
    EXPECT_EQ(Text(box->FindPaneByID(kClockCaption)), "MASTER-2");
}

TEST_F(NodeView, RatesShowInKilohertz) {
    // Thousands of hertz, with one decimal when needed: 44100 gives 44.1. Whole rates of two
    // digits get a leading space, so " 48 kHz" is as long as "192 kHz".
    const std::pair<std::uint32_t, const char*> rates[] = {
        {48000, " 48 kHz"}, {96000, " 96 kHz"}, {44100, "44.1 kHz"}, {88200, "88.2 kHz"}, {192000, "192 kHz"}};
    for (const auto& [hertz, shown] : rates) {
        auto dev = MakeDevice({.guid = 1, .module = "Mixer"});
        dev->GetAudioNode()->SetCurrentFs(hertz);
        EXPECT_EQ(Text(MakeBox(dev->GetAudioNode())->FindPaneByID(kRateCaption)), shown) << hertz;
    }
}

TEST_F(NodeView, AMIDIBoxHasNoClockRateOrMaster) {
    auto dev = MakeDevice({.guid = 1, .module = "Synth"});
    CNodeView* box = MakeBox<CMIDINode>(dev->GetMIDINode());
    // MakeBox has already added this listener. The log below still holds the message once, so a
    // second add does not double it.
    box->AddListener(&heard);
    for (PaneIDT id : {kClockCaption, kRateCaption, kMasterButton}) {
        EXPECT_FALSE(box->FindPaneByID(id)->IsVisibleSelf()) << id;
    }
    // The master button means nothing to a MIDI box, so this must leave no trace, and the log
    // holds the answer to the attribute area alone.
    box->ListenToMessage(msg_MasterButton, nullptr);
    box->ListenToMessage(msg_AttributeArea, nullptr);
    EXPECT_EQ(heard.Messages(), std::vector<MessageT>{msg_MIDIAttributes});
}

TEST_F(NodeView, AudioCommandsAskForAttributesAndMastership) {
    auto dev = MakeDevice({.guid = 1, .module = "Mixer"});
    CNodeView* box = MakeBox(dev->GetAudioNode());
    box->ListenToMessage(msg_AttributeArea, nullptr);
    box->ObeyCommand(cmd_Master, nullptr);
    box->ListenToMessage(msg_MasterButton, nullptr);
    // Three requests but two messages: the command and the button together ask for mastership
    // once.
    EXPECT_EQ(heard.Messages(), (std::vector<MessageT>{msg_AudioAttributes, msg_MakeMaster}));
    // Starts as false, so the box has to switch the command on itself.
    bool enabled = false;
    bool usesMark = false;
    UInt16 mark = 0;
    Str255 name;
    box->FindCommandStatus(cmd_Master, enabled, usesMark, mark, name);
    EXPECT_TRUE(enabled);
}

class WordClockBox : public NodeView {
protected:
    CWCNode* Make(CTarnNodeList& dev, bool master) {
        // The box keeps using the adapter after Make returns, so the adapter is a member of the
        // fixture and not a local. One adapter means one device per test.
        adapter.m_pWClkNode = dev.GetAudioNode()->GetWClkNode();
        // Role and number are set before the box exists, so its first captions and frame already
        // show them.
        adapter.m_pWClkNode->SetMaster(master);
        adapter.m_pWClkNode->SetWClockNo(2);
        CWCNode* box = MakeBox<CWCNode>(&adapter, kAreaLeft, false, adapter.m_pWClkNode->GetInPlugNum(),
                                        adapter.m_pWClkNode->GetOutPlugNum());
        box->AddListener(&heard);
        LCommander::SwitchTarget(box);
        // Drops what becoming the target has just broadcast, so each test sees its own messages
        // only.
        heard.heard.clear();
        return box;
    }
    static bool Enabled(CNodeView* box, CommandT command) {
        // False unless the box enables the command, so a command it does not touch counts as
        // disabled.
        bool enabled = false;
        bool usesMark = false;
        UInt16 mark = 0;
        Str255 name;
        box->FindCommandStatus(command, enabled, usesMark, mark, name);
        return enabled;
    }
    CNodeAdapter adapter;
};

TEST_F(WordClockBox, ReadsTheDeviceThroughItsAdapter) {
    auto dev = MakeDevice({.guid = 0x77, .module = "Clock", .clockIn = Plugs(1), .elementType = 2});
    dev->GetAudioNode()->SetCurrentFs(44100);
    CWCNode* box = Make(*dev, false);
    EXPECT_EQ(Text(box->FindPaneByID(kNameCaption)), "Clock");
    // Unlike the audio box, this one shows its clock caption without a leading space from the
    // start.
    EXPECT_EQ(Text(box->FindPaneByID(kClockCaption)), "SLAVE-2");
    EXPECT_EQ(Text(box->FindPaneByID(kRateCaption)), "44.1 kHz");
    EXPECT_EQ(box->GetElementType(), 2u);
    // The identifier belongs to the device, so it has to be reached from the adapter by way of the
    // clock node.
    EXPECT_EQ(box->GetGuid(), 0x77u);
    EXPECT_EQ(dynamic_cast<LPicture*>(box->FindPaneByID(kFrame))->GetPictureID(), 622);
}

TEST_F(WordClockBox, WithoutInputsTheInputAreaOpensTheOutputSelectorOfAMaster) {
    auto dev = MakeDevice({.guid = 1, .module = "Clock", .clockOut = Plugs(1)});
    CWCNode* box = Make(*dev, true);
    // 624 is the frame without inputs; the test above, whose device has one clock input, expects
    // 622.
    EXPECT_EQ(dynamic_cast<LPicture*>(box->FindPaneByID(kFrame))->GetPictureID(), 624);
    EXPECT_FALSE(Enabled(box, cmd_InputPlugs));
    EXPECT_TRUE(Enabled(box, cmd_OutputPlugs));
    // A real press on the pane, so the whole way from the click to the message is covered. With no
    // inputs to choose from, a master's input area leads to its outputs.
    Press(box, kInputArea, 0, 0);
    EXPECT_EQ(heard.Messages(), std::vector<MessageT>{msg_ShowOutputSelector});
}

TEST_F(WordClockBox, ASlaveOpensNoOutputSelector) {
    auto dev = MakeDevice({.guid = 1, .module = "Clock", .clockIn = Plugs(1), .clockOut = Plugs(1)});
    CWCNode* box = Make(*dev, false);
    box->ObeyCommand(cmd_OutputPlugs, nullptr);
    // The device has a clock output, so it is the slave role and not a lack of plugs that keeps
    // the selector shut.
    EXPECT_TRUE(heard.heard.empty());
    EXPECT_TRUE(Enabled(box, cmd_InputPlugs));
    EXPECT_FALSE(Enabled(box, cmd_OutputPlugs));
}

TEST_F(WordClockBox, AMasterWithInputsStillOpensItsInputSelectorByClick) {
    auto dev = MakeDevice({.guid = 1, .module = "Clock", .clockIn = Plugs(2), .clockOut = Plugs(1)});
    CWCNode* box = Make(*dev, true);
    // The command is off for a master, yet a click on the input area still opens the selector: the
    // two ways in follow different rules.
    EXPECT_FALSE(Enabled(box, cmd_InputPlugs));
    box->ListenToMessage(msg_InputArea, nullptr);
    box->ListenToMessage(msg_MasterButton, nullptr);
    // A clock box answers its master button with msg_BecomeMaster, where an audio box asks with
    // msg_MakeMaster.
    EXPECT_EQ(heard.Messages(), (std::vector<MessageT>{msg_ShowInputSelector, msg_BecomeMaster}));
}

TEST_F(WordClockBox, FramesFollowAreaSizeAndInputs) {
    RegisterNodeClass<CWCNode>();
    // No node is set on this box. The frame number depends on the record and the flag passed in,
    // so one bare box serves every case.
    CWCNode* box = UReanimator::CreateView<CWCNode>(2010, panel, window);
    ASSERT_NE(box, nullptr);
    struct Case {
        ENodeAreaType area;
        std::uint32_t sizeClass;
        ResIDT with, without;
    };
    // In the rows with a known area the frame without inputs is 2 above the one with them, as in
    // 622 and 624. Size class 9 still yields a frame, while area 5 yields 0 for both.
    for (const Case c : {Case{0, 1, 622, 624}, Case{4, 2, 628, 630}, Case{1, 3, 616, 618}, Case{2, 1, 601, 603},
                         Case{3, 2, 625, 627}, Case{3, 9, 631, 633}, Case{5, 1, 0, 0}}) {
        strNodeInfo record;
        record.area = c.area;
        record.sizeClass = c.sizeClass;
        EXPECT_EQ(box->GetNodeTagID(record, true), c.with);
        EXPECT_EQ(box->GetNodeTagID(record, false), c.without);
    }
}

TEST_F(NodeView, TheFocusBoxShowsWhileTheBoxIsTheTarget) {
    auto dev = MakeDevice({.guid = 1, .module = "Mixer"});
    CNodeView* box = MakeBox(dev->GetAudioNode());
    ASSERT_NE(box->GetFocusBox(), nullptr);
    // First among the sub panes, so it is drawn before the others and lies beneath them.
    EXPECT_EQ(box->GetSubPanes().front(), box->GetFocusBox());
    EXPECT_FALSE(box->GetFocusBox()->IsVisibleSelf());
    LCommander::SwitchTarget(box);
    EXPECT_TRUE(box->GetFocusBox()->IsVisibleSelf());
    // Giving up the target must hide the focus box again, without a refresh call from the test.
    LCommander::SwitchTarget(nullptr);
    EXPECT_FALSE(box->GetFocusBox()->IsVisibleSelf());
}

}  // namespace

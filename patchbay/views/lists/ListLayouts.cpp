#include "ListLayouts.h"

#include <string>

#include "CConnectedPlugListWindow.h"
#include "CCustomList.h"
#include "CListPanels.h"
#include "CResourceInfoDialog.h"
#include "CTableHeader.h"
#include "LStdButton.h"
#include "LWindow.h"
#include "PPobLayout.h"
#include "PatchbayResourceIds.h"
#include "QuickDrawTypes.h"
#include "Script.h"
#include "TarnQuickDraw.h"
#include "UPPobFormat.h"
#include "UReanimator.h"

namespace {

using Wnd = CConnectedPlugListWindow;

SPaneInfo At(PaneIDT id, SInt32 left, SInt32 top, SInt16 width, SInt16 height, bool visible = true,
             bool enabled = true) {
    SPaneInfo info = PaneInfoAt(id, left, top, width, height);
    info.visible = visible;
    info.enabled = enabled;
    return info;
}

// A column header with its captions; the last caption is the filler. The drag line runs down over the list.
void Header(PPobLayout& l, PaneIDT id, SInt32 left, SInt32 top, SInt16 width, SInt16 listHeight,
            const std::vector<std::pair<std::string, SInt16>>& columns, SBooleanRect bindings = {}) {
    LStream& s = l.Object(CTableHeader::class_ID);
    SPaneInfo pane = At(id, left, top, width, 18);
    pane.bindings = bindings;
    WritePaneInfo(s, pane);
    WriteViewInfo(s, SViewInfo{});
    s << SInt32{-1} << SInt16{0} << listHeight << SInt16{0};
    l.BeginSubs();
    SInt32 at = 0;
    for (const auto& [title, columnWidth] : columns) {
        l.Caption(At(0, at, 1, columnWidth, 16), title);
        at += columnWidth;
    }
    l.Caption(At(0, at, 1, static_cast<SInt16>(width - at), 16), "");
    l.EndSubs();
}

void List(PPobLayout& l, PaneIDT id, SInt32 left, SInt32 top, SInt16 width, SInt16 height) {
    LStream& s = l.Object(CConnectedPlugListView::class_ID);
    WritePaneInfo(s, At(id, left, top, width, height));
    WriteViewInfo(s, SViewInfo{});
}

// One side of the window: its caption, sort buttons, direction button and arrows, header and list.
void Side(PPobLayout& l, SInt32 left, const char* caption, PaneIDT sortDevice, PaneIDT sortPlug, MessageT direction,
          PaneIDT forward, PaneIDT reversed, PaneIDT header, PaneIDT list) {
    constexpr SInt16 kWidth = 250;
    constexpr SInt16 kListHeight = 250;
    l.Caption(At(0, left, 36, kWidth, 16), caption);
    l.CheckBox(At(sortDevice, left, 58, 80, 18), static_cast<MessageT>(sortDevice), 0, "Device");
    l.CheckBox(At(sortPlug, left + 84, 58, 70, 18), static_cast<MessageT>(sortPlug), 0, "Plug");
    l.StdButton(At(static_cast<PaneIDT>(direction), left + 160, 56, 64, 22), direction, "Order");
    l.Caption(At(forward, left + 232, 58, 14, 18, true, false), "v");
    l.Caption(At(reversed, left + 232, 58, 14, 18, false, false), "^");
    Header(l, header, left, 84, kWidth, kListHeight, {{"Device", 130}, {"Plug", 100}});
    List(l, list, left, 102, kWidth, kListHeight);
}

void BuildConnectedPlugListWindow(PPobLayout& l) {
    l.Window(Wnd::class_ID, "Connected Plugs", Rect{80, 80, 80 + 366, 80 + 530},
             windAttr_Regular | windAttr_CloseBox | windAttr_Targetable);
    l.BeginSubs();
    l.CheckBox(At(Wnd::kAudioSelector, 10, 8, 80, 18), Wnd::msg_SideSelected, 1, "Audio");
    l.CheckBox(At(Wnd::kMIDISelector, 100, 8, 80, 18), Wnd::msg_SideSelected, 0, "MIDI");
    Side(l, 10, "Plugs this device feeds", Wnd::kOutSortDevice, Wnd::kOutSortPlug, Wnd::msg_OutDirection,
         Wnd::kOutForward, Wnd::kOutReversed, Wnd::kOutHeader, Wnd::kOutList);
    Side(l, 270, "Plugs feeding this device", Wnd::kInSortDevice, Wnd::kInSortPlug, Wnd::msg_InDirection,
         Wnd::kInForward, Wnd::kInReversed, Wnd::kInHeader, Wnd::kInList);
    l.EndSubs();
}

// The bandwidth dialog: the chart on the left, the bus list on the right, OK below.
void BuildResourceInfoDialog(PPobLayout& l) {
    l.Window(CResourceInfoDialog::class_ID, "Bandwidth", Rect{100, 160, 100 + 260, 160 + 440},
             windAttr_Modal | windAttr_Targetable);
    l.BeginSubs();
    LStream& graph = l.Object(CResourceInfoGraph::class_ID);
    WritePaneInfo(graph, At(CResourceInfoDialog::kGraph, 20, 20, 180, 180));
    WriteViewInfo(graph, SViewInfo{});
    LStream& list = l.Object(CColorListView::class_ID);
    WritePaneInfo(list, At(CResourceInfoDialog::kList, 220, 20, 200, 180));
    WriteViewInfo(list, SViewInfo{});
    list << UInt32{200} << UInt32{20} << SInt32{0} << SInt16{1} << MessageT{0};
    l.StdButton(At(msg_OK, 350, 220, 70, 24), msg_OK, "OK", true);
    l.EndSubs();
}

// One bus of the list: its colour, interface-bus and percentage.
void BuildResourceInfoRow(PPobLayout& l) {
    l.View(At(0, 0, 0, 200, 20));
    l.BeginSubs();
    LStream& square = l.Object(CColorSquare::class_ID);
    WritePaneInfo(square, At(CResourceInfoDialog::kRowSquare, 4, 4, 12, 12));
    WriteViewInfo(square, SViewInfo{});
    l.Caption(At(CResourceInfoDialog::kRowBus, 24, 2, 80, 16), "");
    l.Caption(At(CResourceInfoDialog::kRowPercent, 110, 2, 80, 16), "");
    l.EndSubs();
}

void CustomList(PPobLayout& l, PaneIDT id, SInt32 left, SInt32 top, SInt16 width, SInt16 height,
                SBooleanRect bindings) {
    LStream& s = l.Object(CCustomList::class_ID);
    SPaneInfo pane = At(id, left, top, width, height);
    pane.bindings = bindings;
    WritePaneInfo(s, pane);
    WriteViewInfo(s, SViewInfo{});
}

// What sets the audio panel's layout apart from the MIDI panel's.
struct ListPanelShape {
    ClassIDT classID;
    std::vector<std::pair<std::string, SInt16>> columns;
    MessageT connectionToggle, inputToggle;
    PaneIDT connectionForward, connectionReversed, inputForward, inputReversed;
};

// At the window's default size a list is 390 pixels wide (its half of the panel); the columns before the format
// leave the format column room for its longest text, "44.1 kHz, IEC60958" (118 pixels in the tests' font, plus
// the cell's margin of 9). The format column is fitted to its texts when the rows are made.
ListPanelShape AudioShape() {
    return {CListAudioView::class_ID,
            {{"Clock", 40}, {"Module", 96}, {"Plug", 72}, {"Vendor", 52}, {"Format", 52}},
            FOUR_CHAR_CODE("AuCs"), FOUR_CHAR_CODE("AuIs"), 309, 310, 308, 311};
}

ListPanelShape MIDIShape() {
    return {CListMIDIView::class_ID,
            {{"Module", 110}, {"Plug", 80}, {"Vendor", 60}, {"Format", 60}},
            FOUR_CHAR_CODE("MiCs"), FOUR_CHAR_CODE("MiIs"), 308, 309, 307, 310};
}

constexpr SInt16 kListPanelWidth = 640;
constexpr SInt16 kListPanelHeight = 420;
constexpr SInt16 kHalfWidth = 310;
constexpr SInt16 kListHeight = 150;
constexpr SInt16 kSortBoxWidth = 16;

// One list area: a sort box over each column (the panel keeps each over its column as widths change; the header
// names the columns), then the header and the list, both growing with the area. A list with a scroller of its
// own has its vertical bar along its right edge.
void ListArea(PPobLayout& l, PaneIDT area, SInt32 left, SInt32 top, const ListPanelShape& shape, PaneIDT firstButton,
              PaneIDT header, PaneIDT list, SInt16 width, PaneIDT scroller = 0) {
    l.View(At(area, left, top, width, 200));
    l.BeginSubs();
    SInt32 at = 0;
    PaneIDT button = firstButton;
    for (const auto& column : shape.columns) {
        l.CheckBox(At(button, at + 2, 2, kSortBoxWidth, 18), static_cast<MessageT>(button), 0, "");
        at += column.second;
        ++button;
    }
    Header(l, header, 0, 24, width, kListHeight, shape.columns, SBooleanRect{true, true, true, false});
    const SInt16 listWidth = scroller != 0 ? static_cast<SInt16>(width - kSortBoxWidth) : width;
    CustomList(l, list, 0, 42, listWidth, kListHeight, SBooleanRect{true, true, true, true});
    if (scroller != 0) {
        SPaneInfo bar = At(scroller, listWidth, 42, kSortBoxWidth, kListHeight);
        bar.bindings = SBooleanRect{false, true, true, true};
        l.ScrollerView(bar, SViewInfo{}, -1, -1, 0, 0, PaneIDT_Undefined);
    }
    l.EndSubs();
}

// The direction toggle of a list with its two arrows, both disabled until a sort button is on.
void Direction(PPobLayout& l, SInt32 left, SInt32 top, MessageT toggle, const char* title, PaneIDT forward,
               PaneIDT reversed) {
    l.StdButton(At(static_cast<PaneIDT>(toggle), left, top, 150, 20), toggle, title);
    l.Caption(At(forward, left + 156, top + 2, 14, 16, true, false), "v");
    l.Caption(At(reversed, left + 156, top + 2, 14, 16, false, false), "^");
}

void BuildListPanel(PPobLayout& l, const ListPanelShape& shape) {
    using View = CListConnectionView;
    LStream& s = l.Object(shape.classID);
    WritePaneInfo(s, At(0, 0, 0, kListPanelWidth, kListPanelHeight));
    WriteViewInfo(s, SViewInfo{});
    l.BeginSubs();
    const auto columns = static_cast<PaneIDT>(shape.columns.size());
    ListArea(l, 400, 0, 0, shape, 600, View::kOutputHeader, View::kOutputList, kHalfWidth);
    ListArea(l, 401, kHalfWidth, 0, shape, static_cast<PaneIDT>(600 + columns), View::kPeerHeader, View::kPeerList,
             kHalfWidth);
    l.ScrollerView(At(View::kConnectionScroller, 2 * kHalfWidth, 42, 16, kListHeight), SViewInfo{}, -1, -1, 0, 0,
                   PaneIDT_Undefined);
    // The input list has its own bar beside it, so its area is that much wider: the list is as wide as the others.
    ListArea(l, 402, 0, 200, shape, 302, View::kInputHeader, View::kInputList,
             static_cast<SInt16>(kHalfWidth + kSortBoxWidth), View::kInputScroller);
    // The free corner right of the input list: both direction toggles, then Connect and Disconnect; it keeps to
    // the panel's bottom right.
    constexpr SInt16 kCornerWidth = 200;
    constexpr SInt16 kCornerHeight = 100;
    l.View(At(405, kListPanelWidth - kCornerWidth - 10, kListPanelHeight - kCornerHeight, kCornerWidth, kCornerHeight));
    l.BeginSubs();
    Direction(l, 0, 4, shape.connectionToggle, "Connections order", shape.connectionForward,
              shape.connectionReversed);
    Direction(l, 0, 30, shape.inputToggle, "Inputs order", shape.inputForward, shape.inputReversed);
    l.StdButton(At(View::kConnectButton, 0, 70, 90, 22, true, false), View::msg_Connect, "Connect");
    l.StdButton(At(View::kDisconnectButton, 100, 70, 90, 22, true, false), View::msg_Disconnect, "Disconnect");
    l.EndSubs();
    l.EndSubs();
}

// The controls a panel hears through its listener list: every sort button and both direction toggles.
std::vector<PaneIDT> ListPanelListeners(const ListPanelShape& shape) {
    const auto columns = static_cast<PaneIDT>(shape.columns.size());
    std::vector<PaneIDT> ids;
    for (PaneIDT id = 600; id < 600 + 2 * columns; ++id) ids.push_back(id);
    for (PaneIDT id = 302; id < 302 + columns; ++id) ids.push_back(id);
    ids.push_back(static_cast<PaneIDT>(shape.connectionToggle));
    ids.push_back(static_cast<PaneIDT>(shape.inputToggle));
    return ids;
}

// The colours of the interfaces in the chart and the list.
constexpr RGBColor kInterfaceColours[] = {
    {0x3333, 0x6666, 0xCCCC}, {0xCCCC, 0x3333, 0x3333}, {0x3333, 0x9999, 0x3333}, {0xFFFF, 0x9999, 0x0000},
    {0x9999, 0x3333, 0xCCCC}, {0x0000, 0x9999, 0x9999}, {0x9999, 0x6666, 0x3333}, {0x6666, 0x6666, 0x6666},
};

}  // namespace

void RegisterListLayouts() {
    const PatchbayResourceIds& ids = PatchbayResources();
    UReanimator::RegisterLayout(ids.PPob_mListAudioView, [](PPobLayout& l) { BuildListPanel(l, AudioShape()); });
    UReanimator::RegisterListenerList(ids.PPob_mListAudioView, ListPanelListeners(AudioShape()));
    UReanimator::RegisterLayout(ids.PPob_mListMIDIView, [](PPobLayout& l) { BuildListPanel(l, MIDIShape()); });
    UReanimator::RegisterListenerList(ids.PPob_mListMIDIView, ListPanelListeners(MIDIShape()));
    const auto resourceInfo = static_cast<ResIDT>(PatchbayResourceIdsFor(langEnglish).GET_RESOUCE_INFO_ID);
    UReanimator::RegisterLayout(resourceInfo, BuildResourceInfoDialog);
    UReanimator::RegisterLayout(CResourceInfoDialog::kRowLayout, BuildResourceInfoRow);
    TarnQDRegisterColorTable(CResourceInfoDialog::kColorTableID, kInterfaceColours,
                             static_cast<SInt16>(std::size(kInterfaceColours)));
    const auto connected = static_cast<ResIDT>(PatchbayResourceIdsFor(langEnglish).GET_CONNECTED_PLUG_ID);
    UReanimator::RegisterLayout(connected, BuildConnectedPlugListWindow);
    // The controls the window hears besides its selectors: the sort buttons and the direction buttons.
    UReanimator::RegisterListenerList(connected, {Wnd::kOutSortDevice, Wnd::kOutSortPlug, Wnd::kInSortDevice,
                                                  Wnd::kInSortPlug, static_cast<PaneIDT>(Wnd::msg_OutDirection),
                                                  static_cast<PaneIDT>(Wnd::msg_InDirection)});
}

#include "ListLayouts.h"

#include <string>

#include "CConnectedPlugListWindow.h"
#include "CTableHeader.h"
#include "LStdButton.h"
#include "LWindow.h"
#include "PPobLayout.h"
#include "PatchbayResourceIds.h"
#include "Script.h"
#include "UPPobFormat.h"
#include "UReanimator.h"

namespace {

using Wnd = CConnectedPlugListWindow;

SPaneInfo At(PaneIDT id, SInt32 left, SInt32 top, SInt16 width, SInt16 height, bool visible = true,
             bool enabled = true) {
    SPaneInfo info;
    info.paneID = id;
    info.left = left;
    info.top = top;
    info.width = width;
    info.height = height;
    info.visible = visible;
    info.enabled = enabled;
    return info;
}

// A column header with its captions; the last caption is the filler. The drag line runs down over the list.
void Header(PPobLayout& l, PaneIDT id, SInt32 left, SInt32 top, SInt16 width, SInt16 listHeight,
            const std::vector<std::pair<std::string, SInt16>>& columns) {
    LStream& s = l.Object(CTableHeader::class_ID);
    WritePaneInfo(s, At(id, left, top, width, 18));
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

}  // namespace

void RegisterListLayouts() {
    const auto connected = static_cast<ResIDT>(PatchbayResourceIdsFor(langEnglish).GET_CONNECTED_PLUG_ID);
    UReanimator::RegisterLayout(connected, BuildConnectedPlugListWindow);
    // The controls the window hears besides its selectors: the sort buttons and the direction buttons.
    UReanimator::RegisterListenerList(connected, {Wnd::kOutSortDevice, Wnd::kOutSortPlug, Wnd::kInSortDevice,
                                                  Wnd::kInSortPlug, static_cast<PaneIDT>(Wnd::msg_OutDirection),
                                                  static_cast<PaneIDT>(Wnd::msg_InDirection)});
}

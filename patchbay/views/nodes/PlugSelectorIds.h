// The plug selector windows' layouts, messages, pictures and sizes.
#pragma once

#include "NodeViewIds.h"

namespace plugselector {

using nodeview::Code;

inline constexpr ResIDT PPob_PlugSelector = 3200;
inline constexpr ResIDT PPob_PlugSelectorRow = 3201;
// Panes of the window and of a row.
inline constexpr PaneIDT kTable = 1;
inline constexpr PaneIDT kTitle = 4;
inline constexpr PaneIDT kRowNumberButton = 130;
inline constexpr PaneIDT kRowMarker = 200;

// A row's state in its marker's user constant.
inline constexpr SInt32 kStateInput = 1;
inline constexpr SInt32 kStateConnected = 16;
// Marker pictures.
inline constexpr ResIDT kMarkerPlain = 210;
inline constexpr ResIDT kMarkerSelectedInput = 211;
inline constexpr ResIDT kMarkerConnectedInput = 212;
inline constexpr ResIDT kMarkerSelectedOutput = 214;
inline constexpr ResIDT kMarkerConnectedOutput = 215;

inline constexpr MessageT msg_RowClicked = Code("ClPt");
inline constexpr MessageT msg_NumberButton = Code("cNoB");
inline constexpr MessageT msg_PlugSelected = Code("SelP");
inline constexpr MessageT msg_AudioInputPlug = Code("sAiD");
inline constexpr MessageT msg_AudioOutputPlug = Code("sAoD");
inline constexpr MessageT msg_MIDIInputPlug = Code("sMiD");
inline constexpr MessageT msg_MIDIOutputPlug = Code("sMoD");

inline constexpr CommandT kCmdClose = 4;
inline constexpr CommandT kCmdTabSelection = 201;

// Titles: strings of the message list.
inline constexpr short kStrSingleTitle = 1;
inline constexpr short kStrMultipleTitle = 2;
// Title text traits on a light and on a dark node colour.
inline constexpr ResIDT kTxtrTitleOnLight = 140;
inline constexpr ResIDT kTxtrTitleOnDark = 141;

// Rows are 16 pixels high; the title and margins take 30 pixels; at most 32 rows show at first.
inline constexpr SInt32 kRowHeight = 16;
inline constexpr SInt32 kListMargin = 30;
inline constexpr UInt32 kMostRowsShown = 32;
// Resizing keeps whole rows below a 28-pixel title and above a 2-pixel bottom margin.
inline constexpr SInt32 kResizeBase = 28;
inline constexpr SInt32 kResizeSlack = 2;
// The window's content opens this far right of and below the bottom-left corner of the node's plug area.
inline constexpr Point kOffsetFromArea = {15, 3};  // v, h

}  // namespace plugselector

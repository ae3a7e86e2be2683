// The layout format that views are made from. A layout is a stream of tagged records:
//   'objd' <SInt32 length> <class id> <data of that many bytes>   one object, made by its class's creator
//   'begs' ... 'ends'                                               the objects inside the last view made
//   'end.'                                                          the end of the layout
// A pane's data starts with its pane info, a view's continues with its view info (both written below); each
// class reads what its stream constructor names and writes it with the matching PPobLayout call.
#pragma once

#include "LStream.h"
#include "PPTypes.h"

enum : FourCharCode {
    tag_ObjectData = FOUR_CHAR_CODE("objd"),
    tag_BeginSubs = FOUR_CHAR_CODE("begs"),
    tag_EndSubs = FOUR_CHAR_CODE("ends"),
    tag_End = FOUR_CHAR_CODE("end."),
};

// Pane info: pane id (4), width, height (2 each), visible, enabled (1 each), the four bindings left, top, right,
// bottom (1 each), left, top (4 each, in the super view's image), user constant (4).
void ReadPaneInfo(LStream& stream, SPaneInfo& info);
void WritePaneInfo(LStream& stream, const SPaneInfo& info);
// View info: image width, height, scroll position h, v, scroll unit h, v (4 each), reconcile overhang (2).
void ReadViewInfo(LStream& stream, SViewInfo& info);
void WriteViewInfo(LStream& stream, const SViewInfo& info);

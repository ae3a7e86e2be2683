// The sort orders of the lists' columns, on plugs: each is a strict ordering (true when a goes before b) for a
// stable sort, descending by its key; the list reverses the sorted rows for the other direction. Peer-side orders
// look at the input at the other end of the plug's first connection; unconnected plugs, and plugs whose peer the
// node manager does not know, sort first.
#pragma once

class CTarnBasePlug;

bool CompAudioWordClock(CTarnBasePlug* a, CTarnBasePlug* b);
bool CompAudioModuleNickname(CTarnBasePlug* a, CTarnBasePlug* b);
bool CompMIDIModuleNickname(CTarnBasePlug* a, CTarnBasePlug* b);
bool ComparePlugNickname(CTarnBasePlug* a, CTarnBasePlug* b);
bool CompAudioVendorName(CTarnBasePlug* a, CTarnBasePlug* b);
bool CompMIDIVendorName(CTarnBasePlug* a, CTarnBasePlug* b);
bool CompAudioFormat(CTarnBasePlug* a, CTarnBasePlug* b);
bool CompMIDIFormat(CTarnBasePlug* a, CTarnBasePlug* b);
bool CompAudioConnWC(CTarnBasePlug* a, CTarnBasePlug* b);
bool CompAudioConnModNickname(CTarnBasePlug* a, CTarnBasePlug* b);
bool CompMIDIConnModNickname(CTarnBasePlug* a, CTarnBasePlug* b);
bool CompAudioConnPlugNickname(CTarnBasePlug* a, CTarnBasePlug* b);
bool CompMIDIConnPlugNickname(CTarnBasePlug* a, CTarnBasePlug* b);
bool CompAudioConnVendorName(CTarnBasePlug* a, CTarnBasePlug* b);
bool CompMIDIConnVendorName(CTarnBasePlug* a, CTarnBasePlug* b);
bool CompAudioConnFormat(CTarnBasePlug* a, CTarnBasePlug* b);
bool CompMIDIConnFormat(CTarnBasePlug* a, CTarnBasePlug* b);

namespace listsort {

// One row to sort: a plug and which of its connections the row stands for (-1: none).
struct Row {
    CTarnBasePlug* plug;
    int connection;
};

// The orders on rows, which the plug forms above and the list panels' record forms share.
bool AudioWordClock(Row a, Row b);
bool AudioModuleNickname(Row a, Row b);
bool MIDIModuleNickname(Row a, Row b);
bool PlugNickname(Row a, Row b);
bool AudioVendorName(Row a, Row b);
bool MIDIVendorName(Row a, Row b);
bool AudioFormat(Row a, Row b);
bool AudioConnWC(Row a, Row b);
bool ConnModNickname(Row a, Row b, bool audio);
bool ConnPlugNickname(Row a, Row b, bool audio);
bool ConnVendorName(Row a, Row b, bool audio);
bool AudioConnFormat(Row a, Row b);
bool MIDIConnFormat(Row a, Row b);

}  // namespace listsort

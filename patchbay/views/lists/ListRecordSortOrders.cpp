// The list panels' sort orders on row records: the same keys as on plugs, with each row's own connection.
#include "CListConnectionView.h"
#include "ListSortOrders.h"

namespace {

// Carries the connection index along, so two rows of one plug can sort apart by the peers they
// lead to. The orders on the row's own side read only the plug, and such rows tie there.
listsort::Row RowOf(CListConnectionView::CBasePlugInfo info) { return listsort::Row{info.plug, info.connection}; }

}  // namespace

using Info = CListConnectionView::CBasePlugInfo;

// As in the other comparisons here, true means that a goes before b, and false in both directions
// means a tie.
bool CListConnectionView::CompAudioWordClock(Info a, Info b) { return listsort::AudioWordClock(RowOf(a), RowOf(b)); }
bool CListConnectionView::CompAudioModuleNickname(Info a, Info b) {
    return listsort::AudioModuleNickname(RowOf(a), RowOf(b));
}
bool CListConnectionView::CompMIDIModuleNickname(Info a, Info b) {
    return listsort::MIDIModuleNickname(RowOf(a), RowOf(b));
}
bool CListConnectionView::ComparePlugNickname(Info a, Info b) { return listsort::PlugNickname(RowOf(a), RowOf(b)); }
bool CListConnectionView::CompAudioVendorName(Info a, Info b) { return listsort::AudioVendorName(RowOf(a), RowOf(b)); }
bool CListConnectionView::CompMIDIVendorName(Info a, Info b) { return listsort::MIDIVendorName(RowOf(a), RowOf(b)); }
bool CListConnectionView::CompAudioFormat(Info a, Info b) { return listsort::AudioFormat(RowOf(a), RowOf(b)); }
// Every pair ties, so this column gives the rows no order of its own.
bool CListConnectionView::CompMIDIFormat(Info, Info) { return false; }
bool CListConnectionView::CompAudioConnWC(Info a, Info b) { return listsort::AudioConnWC(RowOf(a), RowOf(b)); }
// The flag picks the kind of node and the kind of peer to look up: true for audio, false for MIDI.
// A wrong flag would find no node for the plug.
bool CListConnectionView::CompAudioConnModNickname(Info a, Info b) {
    return listsort::ConnModNickname(RowOf(a), RowOf(b), true);
}
bool CListConnectionView::CompMIDIConnModNickname(Info a, Info b) {
    return listsort::ConnModNickname(RowOf(a), RowOf(b), false);
}
bool CListConnectionView::CompAudioConnPlugNickname(Info a, Info b) {
    return listsort::ConnPlugNickname(RowOf(a), RowOf(b), true);
}
bool CListConnectionView::CompMIDIConnPlugNickname(Info a, Info b) {
    return listsort::ConnPlugNickname(RowOf(a), RowOf(b), false);
}
bool CListConnectionView::CompAudioConnVendorName(Info a, Info b) {
    return listsort::ConnVendorName(RowOf(a), RowOf(b), true);
}
bool CListConnectionView::CompMIDIConnVendorName(Info a, Info b) {
    return listsort::ConnVendorName(RowOf(a), RowOf(b), false);
}
bool CListConnectionView::CompAudioConnFormat(Info a, Info b) { return listsort::AudioConnFormat(RowOf(a), RowOf(b)); }
// Unlike CompMIDIFormat this does order rows: unconnected ones go before connected ones, and the
// rest tie.
bool CListConnectionView::CompMIDIConnFormat(Info a, Info b) { return listsort::MIDIConnFormat(RowOf(a), RowOf(b)); }

/*
 * Decides which of two rows goes first in a plug list, by keys of the row's own plug or of the
 * plug its connection leads to. True means the first argument goes before the second; false both
 * ways is a tie. Larger texts, rates and clock numbers go first. The peer-side orders let
 * ConnectedRuleDecides settle pairs with an unconnected row before they compare a key. The
 * functions on plain plugs at the end wrap each plug in a row and, apart from CompMIDIFormat, use
 * the same comparisons.
 */
#include "ListSortOrders.h"

#include <string>

#include "CNodeManager.h"
#include "PlugTexts.h"
#include "TarnAudioNode.h"
#include "TarnMIDINode.h"
#include "TarnPlug.h"
#include "TarnWClkNode.h"

namespace listsort {

namespace {

// The cast doubles as a kind check: a null plug or one that is not audio gives null.
const CTarnAudioNode* AudioNode(const CTarnBasePlug* plug) {
    const auto* audio = dynamic_cast<const CTarnAudioPlug*>(plug);
    return audio != nullptr ? audio->GetOwner() : nullptr;
}

const CTarnMIDINode* MIDINode(const CTarnBasePlug* plug) {
    const auto* midi = dynamic_cast<const CTarnMIDIPlug*>(plug);
    return midi != nullptr ? midi->GetOwner() : nullptr;
}

// The cast gives both branches a common type, as neither node pointer converts to the other.
const CTarnBaseNode* Node(const CTarnBasePlug* plug, bool audio) {
    return audio ? static_cast<const CTarnBaseNode*>(AudioNode(plug)) : MIDINode(plug);
}

// Texts compare as bytes, unsigned and case-sensitive; a proper prefix is the smaller. Greater goes first.
bool Greater(const std::string& a, const std::string& b) {
    // The test is "greater", so lists run backwards: "b" goes before "a", "Mixer 2" before
    // "Mixer", and lower case before upper case.
    return std::basic_string_view<unsigned char>(reinterpret_cast<const unsigned char*>(a.data()), a.size()) >
           std::basic_string_view<unsigned char>(reinterpret_cast<const unsigned char*>(b.data()), b.size());
}

// Of two word clocks where exactly one is the master, the master goes first when masterFirst; otherwise the
// higher number goes first.
bool WordClockBefore(const CTarnAudioNode* a, const CTarnAudioNode* b, bool masterFirst) {
    if (a == nullptr || b == nullptr) {
        return false;
    }
    const bool masterA = a->GetWClkNode()->IsMasterNode() != 0;
    const bool masterB = b->GetWClkNode()->IsMasterNode() != 0;
    if (masterA != masterB) {
        // With masterFirst false, a master as a and a plain clock as b give false, and the swapped
        // pair gives true, so the master goes last.
        return masterFirst ? masterA : masterB;
    }
    return a->GetWClkNode()->GetWClockNo() > b->GetWClkNode()->GetWClockNo();
}

// A missing node counts as rate 0 and so goes after any node with a higher rate.
std::uint32_t Rate(const CTarnAudioNode* node) { return node != nullptr ? node->GetCurrentFs() : 0; }

// The input the row's connection feeds; null when the row has none or the node manager does not know it.
CTarnBasePlug* Peer(Row row, bool audio) {
    // The count matters as well as the index: the plug forms pass connection 0 even for a plug
    // that has no connections.
    if (row.plug == nullptr || row.connection < 0 || row.plug->GetNumberOfConnection() == 0) {
        return nullptr;
    }
    return CNodeManager::FindBasePlug(row.plug->GetConnectionPoint(static_cast<std::uint32_t>(row.connection)),
                                      audio, true);
}

// The connected rule of the peer-side orders: unconnected rows first. Answers whether it decided, and how.
bool ConnectedRuleDecides(Row a, Row b, bool audio, bool& before) {
    // A connection whose peer cannot be found counts as unconnected here.
    const bool connectedA = Peer(a, audio) != nullptr;
    const bool connectedB = Peer(b, audio) != nullptr;
    if (connectedA && connectedB) {
        return false;
    }
    // Two unconnected rows also count as decided, with before false, so they tie and the caller
    // never compares keys of missing peers.
    before = !connectedA && connectedB;
    return true;
}

// The 0 is only a filler: PlugNickname, which gets these rows, reads nothing but the plug.
Row PeerRow(Row row, bool audio) { return Row{Peer(row, audio), 0}; }

}  // namespace

// A master goes after the other clocks here; AudioConnWC puts it first.
bool AudioWordClock(Row a, Row b) { return WordClockBefore(AudioNode(a.plug), AudioNode(b.plug), false); }

bool PlugNickname(Row a, Row b) {
    return Greater(plugtexts::PlugNickname(a.plug), plugtexts::PlugNickname(b.plug));
}

// Equal module names fall back to the plug names, so the plugs of one module stay in a set order,
// also larger text first.
static bool ModuleNickname(Row a, Row b, bool audio) {
    const std::string textA = plugtexts::NodeNickname(Node(a.plug, audio));
    const std::string textB = plugtexts::NodeNickname(Node(b.plug, audio));
    return textA == textB ? PlugNickname(a, b) : Greater(textA, textB);
}

bool AudioModuleNickname(Row a, Row b) { return ModuleNickname(a, b, true); }
bool MIDIModuleNickname(Row a, Row b) { return ModuleNickname(a, b, false); }

bool AudioVendorName(Row a, Row b) {
    return Greater(plugtexts::VendorName(AudioNode(a.plug)), plugtexts::VendorName(AudioNode(b.plug)));
}

bool MIDIVendorName(Row a, Row b) {
    return Greater(plugtexts::VendorName(MIDINode(a.plug)), plugtexts::VendorName(MIDINode(b.plug)));
}

// A row at 48000 goes before one at 44100; equal rates tie.
bool AudioFormat(Row a, Row b) { return Rate(AudioNode(a.plug)) > Rate(AudioNode(b.plug)); }

// Past the connected rule both peers exist, and the clocks compared are those of the peers' nodes,
// not of the rows' own.
bool AudioConnWC(Row a, Row b) {
    bool before = false;
    if (ConnectedRuleDecides(a, b, true, before)) {
        return before;
    }
    return WordClockBefore(AudioNode(Peer(a, true)), AudioNode(Peer(b, true)), true);
}

bool ConnPlugNickname(Row a, Row b, bool audio) {
    bool before = false;
    if (ConnectedRuleDecides(a, b, audio, before)) {
        return before;
    }
    return PlugNickname(PeerRow(a, audio), PeerRow(b, audio));
}

// Compares the peers' modules and, when these are equal, the peers' plug names. ConnPlugNickname
// runs the connected rule again, but with both rows connected it decides nothing and goes on to
// the names.
bool ConnModNickname(Row a, Row b, bool audio) {
    bool before = false;
    if (ConnectedRuleDecides(a, b, audio, before)) {
        return before;
    }
    const std::string textA = plugtexts::NodeNickname(Node(Peer(a, audio), audio));
    const std::string textB = plugtexts::NodeNickname(Node(Peer(b, audio), audio));
    return textA == textB ? ConnPlugNickname(a, b, audio) : Greater(textA, textB);
}

// Unlike the module order this has no second key, so peers of the same vendor tie.
bool ConnVendorName(Row a, Row b, bool audio) {
    bool before = false;
    if (ConnectedRuleDecides(a, b, audio, before)) {
        return before;
    }
    return Greater(plugtexts::VendorName(Node(Peer(a, audio), audio)),
                   plugtexts::VendorName(Node(Peer(b, audio), audio)));
}

bool AudioConnFormat(Row a, Row b) {
    bool before = false;
    if (ConnectedRuleDecides(a, b, true, before)) {
        return before;
    }
    return Rate(AudioNode(Peer(a, true))) > Rate(AudioNode(Peer(b, true)));
}

bool MIDIConnFormat(Row a, Row b) {
    bool before = false;
    // The connected rule is the whole order, and two connected rows tie. It must stand left of the
    // && because the call is what sets before.
    return ConnectedRuleDecides(a, b, false, before) && before;
}

}  // namespace listsort

namespace {

// The plug forms have no connection index: they use the plug's first connection.
listsort::Row First(CTarnBasePlug* plug) { return listsort::Row{plug, 0}; }

}  // namespace

// A plug with several connections is judged by its first one in the peer-side orders below; the
// own-side orders ignore the index.
bool CompAudioWordClock(CTarnBasePlug* a, CTarnBasePlug* b) { return listsort::AudioWordClock(First(a), First(b)); }
bool CompAudioModuleNickname(CTarnBasePlug* a, CTarnBasePlug* b) {
    return listsort::AudioModuleNickname(First(a), First(b));
}
bool CompMIDIModuleNickname(CTarnBasePlug* a, CTarnBasePlug* b) {
    return listsort::MIDIModuleNickname(First(a), First(b));
}
bool ComparePlugNickname(CTarnBasePlug* a, CTarnBasePlug* b) { return listsort::PlugNickname(First(a), First(b)); }
bool CompAudioVendorName(CTarnBasePlug* a, CTarnBasePlug* b) { return listsort::AudioVendorName(First(a), First(b)); }
bool CompMIDIVendorName(CTarnBasePlug* a, CTarnBasePlug* b) { return listsort::MIDIVendorName(First(a), First(b)); }
bool CompAudioFormat(CTarnBasePlug* a, CTarnBasePlug* b) { return listsort::AudioFormat(First(a), First(b)); }
// No format key for MIDI plugs: every pair ties.
bool CompMIDIFormat(CTarnBasePlug*, CTarnBasePlug*) { return false; }
bool CompAudioConnWC(CTarnBasePlug* a, CTarnBasePlug* b) { return listsort::AudioConnWC(First(a), First(b)); }
// The flag must match the plugs' kind, as it selects both the peer lookup and the node cast.
bool CompAudioConnModNickname(CTarnBasePlug* a, CTarnBasePlug* b) {
    return listsort::ConnModNickname(First(a), First(b), true);
}
bool CompMIDIConnModNickname(CTarnBasePlug* a, CTarnBasePlug* b) {
    return listsort::ConnModNickname(First(a), First(b), false);
}
bool CompAudioConnPlugNickname(CTarnBasePlug* a, CTarnBasePlug* b) {
    return listsort::ConnPlugNickname(First(a), First(b), true);
}
bool CompMIDIConnPlugNickname(CTarnBasePlug* a, CTarnBasePlug* b) {
    return listsort::ConnPlugNickname(First(a), First(b), false);
}
bool CompAudioConnVendorName(CTarnBasePlug* a, CTarnBasePlug* b) {
    return listsort::ConnVendorName(First(a), First(b), true);
}
bool CompMIDIConnVendorName(CTarnBasePlug* a, CTarnBasePlug* b) {
    return listsort::ConnVendorName(First(a), First(b), false);
}
bool CompAudioConnFormat(CTarnBasePlug* a, CTarnBasePlug* b) { return listsort::AudioConnFormat(First(a), First(b)); }
// Separates unconnected plugs from connected ones and nothing more.
bool CompMIDIConnFormat(CTarnBasePlug* a, CTarnBasePlug* b) { return listsort::MIDIConnFormat(First(a), First(b)); }

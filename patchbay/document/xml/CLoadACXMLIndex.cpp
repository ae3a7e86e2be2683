// The reader's keyword lookups and its indexes: each part of the file that plugs are matched against is walked
// once per load, not once per plug.
#include "CExXMLTrees.h"
#include "CLoadACXMLInternal.h"
#include "ConfigXMLText.h"

namespace config_reader {

namespace {

// Lower-cases a text of ASCII alone where it lies, as the Unicode rules lower-case those letters; false, leaving it
// as it was, for any other text, which the string's own lower-casing takes.
bool LowerASCII(char (&text)[256]) {
    // The whole text is checked before a letter is changed, which is what leaves a refused text as
    // it was: for "AB" followed by byte 0xC3 the third byte ends the call, and both capitals still
    // stand.
    for (const char* c = text; *c != '\0'; ++c) {
        // Plain char may be signed, and bytes from 0x80 up would then compare as negative numbers
        // and pass as ASCII; the cast prevents that.
        if (static_cast<unsigned char>(*c) >= 0x80) return false;
    }
    for (char* c = text; *c != '\0'; ++c) {
        if (*c >= 'A' && *c <= 'Z') *c = static_cast<char>(*c - 'A' + 'a');
    }
    return true;
}

}  // namespace

// The position of a keyword in the table must equal its EConfigKeyword value, since Name() indexes
// m_names by that value. The accessor is held by reference and must outlive this object.
TreeLookups::TreeLookups(CExXMLTrees& trees, const char* const (&keywords)[kKeywordCount]) : m_trees(trees) {
    for (std::size_t i = 0; i < kKeywordCount; ++i) {
        m_names[i] = CFStringCreateWithCString(nullptr, keywords[i], kCFStringEncodingMacRoman);
    }
}

TreeLookups::~TreeLookups() {
    for (CFStringRef name : m_names) {
        if (name != nullptr) CFRelease(name);
    }
}

CFStringRef TreeLookups::Name(EConfigKeyword keyword) const {
    return static_cast<CFStringRef>(CFRetain(m_names[keyword]));
}

CFXMLTreeRef TreeLookups::First(CFXMLTreeRef parent, EConfigKeyword name) const {
    // The null test comes before Name(), so no reference is made without a lookup to consume it.
    // It also lets callers chain First calls: a missing parent gives null all the way down.
    if (parent == nullptr) return nullptr;
    return m_trees.FindChildElement(parent, Name(name), 0);
}

CFXMLTreeRef TreeLookups::Next(CFXMLTreeRef element, EConfigKeyword name) const {
    if (element == nullptr) return nullptr;
    return m_trees.FindNextSiblingElement(element, Name(name));
}

int TreeLookups::Count(CFXMLTreeRef parent, EConfigKeyword name) const {
    int count = 0;
    for (CFXMLTreeRef child = First(parent, name); child != nullptr; child = Next(child, name)) ++count;
    return count;
}

// True means the attribute is there, even when its text is empty; out is terminated in either
// case, so a caller that ignores the result reads an empty text.
bool TreeLookups::Attr(CFXMLTreeRef element, EConfigKeyword name, char (&out)[256], bool lower) const {
    out[0] = '\0';
    if (element == nullptr) return false;
    CFStringRef value = m_trees.GetAttr(element, Name(name));
    if (value == nullptr) return false;
    ConfigTextFromString(value, out);
    if (lower && !LowerASCII(out)) {
        // Lower-casing starts again from the full value, not from out, which may already be cut
        // and whose length in bytes can change with the case. Only the lowered string is released
        // here; value belongs to the tree.
        CFStringRef lowered = StrToLower(value);
        ConfigTextFromString(lowered, out);
        if (lowered != nullptr) CFRelease(lowered);
    }
    return true;
}

std::optional<std::string> TreeLookups::Text(CFXMLTreeRef element, EConfigKeyword name, bool lower) const {
    char text[256];
    if (!Attr(element, name, text, lower)) return std::nullopt;
    return std::string(text);
}

// One transporter's plug descriptions by id.
struct ReadIndex::Plugs {
    // An id that occurs once has the same element in both places of the pair, so asking for the
    // first or the last needs no special case.
    TextMap<std::pair<CFXMLTreeRef, CFXMLTreeRef>> application;  // first and last
    TextMap<CFXMLTreeRef> control;
    TextMap<CFXMLTreeRef> mux;
};

// Nothing is walked here. Lookups and trees are only referred to and must stay alive as long as
// the index; a null section simply yields an empty index.
ReadIndex::ReadIndex(const TreeLookups& lookups, CFXMLTreeRef hals, CFXMLTreeRef connections)
    : m_lookups(lookups), m_hals(hals), m_connections(connections) {}

// Defined here because Plugs is complete only in this file, and destroying the unique_ptr values
// of m_plugs needs the complete type.
ReadIndex::~ReadIndex() = default;

CFXMLTreeRef ReadIndex::Transporter(const char* halID) {
    if (!m_transportersBuilt) {
        // Set apart from the map's content, so that a file without transporters is not walked
        // again at each call.
        m_transportersBuilt = true;
        for (CFXMLTreeRef t = m_lookups.First(m_hals, kKwTransporter); t != nullptr;
             t = m_lookups.Next(t, kKwTransporter)) {
            char id[256];
            if (m_lookups.Attr(t, kKwHalID, id, true)) m_transporters.emplace(id, t);
        }
    }
    // The keys are lower-cased but halID is compared as given, so the caller must pass it
    // lower-cased; the same holds for the ids given to the other searches.
    const auto found = m_transporters.find(halID);
    return found != m_transporters.end() ? found->second : nullptr;
}

// The transporter must not be null; the three plug searches test that first. The result lies on
// the heap and is not dropped before the index is, so the reference stays good while m_plugs
// grows.
const ReadIndex::Plugs& ReadIndex::PlugsOf(CFXMLTreeRef transporter) {
    std::unique_ptr<Plugs>& plugs = m_plugs[transporter];
    if (plugs) return *plugs;
    plugs = std::make_unique<Plugs>();
    char id[256];
    CFXMLTreeRef device = m_lookups.First(transporter, kKwDeviceTransporter);
    CFXMLTreeRef application = m_lookups.First(device, kKwNodeApplication);
    for (CFXMLTreeRef p = m_lookups.First(application, kKwNodeApplicationPlug); p != nullptr;
         p = m_lookups.Next(p, kKwNodeApplicationPlug)) {
        if (!m_lookups.Attr(p, kKwId, id, true)) continue;
        auto [entry, added] = plugs->application.emplace(id, std::make_pair(p, p));
        // The first element stays and the last is replaced at each repeat: three plugs p1, p2, p3
        // of one id end as the pair (p1, p3).
        if (!added) entry->second.second = p;
    }
    CFXMLTreeRef controller = m_lookups.First(device, kKwNodeController);
    CFXMLTreeRef profile = m_lookups.First(controller, kKwNodeControlPlugProfile);
    for (CFXMLTreeRef p = m_lookups.First(profile, kKwNodeControlPlug); p != nullptr;
         p = m_lookups.Next(p, kKwNodeControlPlug)) {
        if (m_lookups.Attr(p, kKwId, id, true)) plugs->control.emplace(id, p);
    }
    // MUX plugs are children of the controller itself, not of its profile, so they are found even
    // when the profile is missing.
    for (CFXMLTreeRef p = m_lookups.First(controller, kKwMUXPlug); p != nullptr; p = m_lookups.Next(p, kKwMUXPlug)) {
        if (m_lookups.Attr(p, kKwId, id, true)) plugs->mux.emplace(id, p);
    }
    return *plugs;
}

CFXMLTreeRef ReadIndex::ApplicationPlug(CFXMLTreeRef transporter, const char* linkID, bool last) {
    if (transporter == nullptr) return nullptr;
    const auto& application = PlugsOf(transporter).application;
    const auto found = application.find(linkID);
    if (found == application.end()) return nullptr;
    return last ? found->second.second : found->second.first;
}

CFXMLTreeRef ReadIndex::ControlPlug(CFXMLTreeRef transporter, const char* implements) {
    if (transporter == nullptr) return nullptr;
    const auto& control = PlugsOf(transporter).control;
    const auto found = control.find(implements);
    return found != control.end() ? found->second : nullptr;
}

CFXMLTreeRef ReadIndex::MuxPlug(CFXMLTreeRef transporter, const char* mux) {
    if (transporter == nullptr) return nullptr;
    const auto& muxes = PlugsOf(transporter).mux;
    const auto found = muxes.find(mux);
    return found != muxes.end() ? found->second : nullptr;
}

const LinkTexts* ReadIndex::Link(CFXMLTreeRef transporter, const char* linkID, bool last) {
    CFXMLTreeRef application = ApplicationPlug(transporter, linkID, last);
    if (application == nullptr) return nullptr;
    // The cache key is the element, not linkID, so the first and last plug of one id get entries
    // of their own. Map nodes do not move on insertion, which keeps returned pointers and the
    // control pointers inside the entries valid.
    auto [link, added] = m_links.try_emplace(application);
    if (added) {
        link->second.implements = m_lookups.Text(application, kKwImplements, true);
        CFXMLTreeRef control = link->second.implements ? ControlPlug(transporter, link->second.implements->c_str())
                                                       : nullptr;
        if (control != nullptr) link->second.control = &ControlTexts(transporter, control);
    }
    return &link->second;
}

const ControlPlugTexts& ReadIndex::ControlTexts(CFXMLTreeRef transporter, CFXMLTreeRef control) {
    auto [texts, added] = m_controls.try_emplace(control);
    if (!added) return texts->second;
    ControlPlugTexts& read = texts->second;
    // Only this text is lower-cased, because it serves as a key for MuxPlug; the others keep the
    // case of the file.
    read.mux = m_lookups.Text(control, kKwMUXPlugID, true);
    read.dataTypeCapabilities = m_lookups.Text(control, kKwDataTypeCapabilities);
    read.subSequence = m_lookups.Text(control, kKwSubSequence);
    read.dataType = m_lookups.Text(control, kKwDataType);
    read.sequence = m_lookups.Text(control, kKwSequence);
    if (read.mux) read.isochID = m_lookups.Text(MuxPlug(transporter, read.mux->c_str()), kKwIsochID);
    return read;
}

const std::vector<std::string>* ReadIndex::PeersOf(const char* endpoint) {
    if (!m_patchesBuilt) {
        m_patchesBuilt = true;
        for (CFXMLTreeRef patch = m_lookups.First(m_connections, kKwPatch); patch != nullptr;
             patch = m_lookups.Next(patch, kKwPatch)) {
            char source[256];
            char destination[256];
            const bool hasSource = m_lookups.Attr(patch, kKwSrcEndPointLocator, source, true);
            const bool hasDestination = m_lookups.Attr(patch, kKwDestEndPointLocator, destination, true);
            // A patch with an end missing or empty connects nothing.
            if (!hasSource || !hasDestination || source[0] == '\0' || destination[0] == '\0') continue;
            // Each patch is stored from both ends: a patch from a to b adds b to the peers of a,
            // and a to the peers of b. Repeated patches are kept as repeated peers.
            m_peers[source].emplace_back(destination);
            m_peers[destination].emplace_back(source);
        }
    }
    const auto found = m_peers.find(endpoint);
    return found != m_peers.end() ? &found->second : nullptr;
}

}  // namespace config_reader

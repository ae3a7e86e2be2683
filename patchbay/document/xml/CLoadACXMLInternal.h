// Shared by the two halves of the configuration reader: the keyword lookups of one load and the indexes that
// let each plug find its descriptions and patches without walking the file again.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "CFString.h"
#include "CFXMLNode.h"
#include "ConfigKeywords.h"

class CExXMLTrees;

namespace config_reader {

// A tree the caller owns (a parsed file or metadata content), released at the end of its scope.
struct TreeRelease {
    void operator()(const void* tree) const {
        if (tree != nullptr) CFRelease(tree);
    }
};
using OwnedTree = std::unique_ptr<std::remove_pointer_t<CFXMLTreeRef>, TreeRelease>;

// The accessor's lookups by keyword for one load. The keyword names are made once as CF strings; each lookup
// hands the accessor a reference of its own to consume.
class TreeLookups {
public:
    TreeLookups(CExXMLTrees& trees, const char* const (&keywords)[kKeywordCount]);
    ~TreeLookups();
    TreeLookups(const TreeLookups&) = delete;
    TreeLookups& operator=(const TreeLookups&) = delete;

    CExXMLTrees& Trees() const { return m_trees; }
    // A new reference to the keyword's name (the caller or a consuming lookup releases it).
    CFStringRef Name(EConfigKeyword keyword) const;
    // The parent's first child element of that name (null parent: none), and the next one after element: a walk
    // over one parent's children of one name visits each child once.
    CFXMLTreeRef First(CFXMLTreeRef parent, EConfigKeyword name) const;
    CFXMLTreeRef Next(CFXMLTreeRef element, EConfigKeyword name) const;
    int Count(CFXMLTreeRef parent, EConfigKeyword name) const;
    // The attribute as a model text (cut at 255 bytes), lower-cased on request; false when absent.
    bool Attr(CFXMLTreeRef element, EConfigKeyword name, char (&out)[256], bool lower = false) const;
    // The same as a text of its own; none when absent.
    std::optional<std::string> Text(CFXMLTreeRef element, EConfigKeyword name, bool lower = false) const;

private:
    CExXMLTrees& m_trees;
    CFStringRef m_names[kKeywordCount] = {};
};

// One "TarnDevicePlug" as the reader takes it: its texts, each read once (absent: not held).
struct PlugTexts {
    std::optional<std::string> linkID;    // of its "TarnPCPlug" or "TarnTransporterPlug", lower-cased
    std::optional<std::string> endpoint;  // "uniqueStreamEndpointID", lower-cased
    std::optional<std::string> name;      // "plugName"
    std::string direction;
};

// A "NodeControlPlug" as the reader takes it: its attributes, each read once per load, and the "isochID" of the
// "MUXPlug" it names.
struct ControlPlugTexts {
    std::optional<std::string> mux;  // lower-cased
    std::optional<std::string> dataTypeCapabilities;
    std::optional<std::string> subSequence;
    std::optional<std::string> dataType;
    std::optional<std::string> sequence;
    std::optional<std::string> isochID;
};

// A link's description: the "implements" of one of its "NodeApplicationPlug" elements (lower-cased) and the
// "NodeControlPlug" that names (null: none).
struct LinkTexts {
    std::optional<std::string> implements;
    const ControlPlugTexts* control = nullptr;
};

// A map by text that is searched with a C string as it is, without a copy.
template <typename Value>
using TextMap = std::map<std::string, Value, std::less<>>;

// What the reader looks up per plug, each built at its first use from one walk over its part of the file: the
// HAL transporter of a transporter id, a transporter's plug descriptions by id, and the patches by endpoint.
// Every key is the attribute's model text, lower-cased, and every answer is the one the walk in file order
// would give (the first match, or the last where the reader takes the last). What a plug reads of a description
// is read once, however many times the plugs ask.
class ReadIndex {
public:
    ReadIndex(const TreeLookups& lookups, CFXMLTreeRef hals, CFXMLTreeRef connections);
    ~ReadIndex();
    ReadIndex(const ReadIndex&) = delete;
    ReadIndex& operator=(const ReadIndex&) = delete;

    // The first "Transporter" of "HALs" whose "halID" is the id, or null.
    CFXMLTreeRef Transporter(const char* halID);
    // The description of the link: of the transporter's "NodeApplicationPlug" elements whose "id" is linkID, the
    // first or the last, with the first "NodeControlPlug" of its first profile whose "id" is what it implements;
    // null when there is no such element (or no transporter).
    const LinkTexts* Link(CFXMLTreeRef transporter, const char* linkID, bool last);
    // The peers of an endpoint in patch order: a patch's destination where the endpoint is its source, its source
    // where the endpoint is its destination (a patch from the endpoint to itself twice); null when none.
    const std::vector<std::string>* PeersOf(const char* endpoint);

private:
    struct Plugs;
    const Plugs& PlugsOf(CFXMLTreeRef transporter);
    CFXMLTreeRef ApplicationPlug(CFXMLTreeRef transporter, const char* linkID, bool last);
    CFXMLTreeRef ControlPlug(CFXMLTreeRef transporter, const char* implements);
    // The first "MUXPlug" of the transporter's "NodeController" whose "id" is mux, or null.
    CFXMLTreeRef MuxPlug(CFXMLTreeRef transporter, const char* mux);
    const ControlPlugTexts& ControlTexts(CFXMLTreeRef transporter, CFXMLTreeRef control);

    const TreeLookups& m_lookups;
    CFXMLTreeRef m_hals;
    CFXMLTreeRef m_connections;
    bool m_transportersBuilt = false;
    TextMap<CFXMLTreeRef> m_transporters;
    std::map<CFXMLTreeRef, std::unique_ptr<Plugs>> m_plugs;
    std::map<CFXMLTreeRef, LinkTexts> m_links;            // by "NodeApplicationPlug"
    std::map<CFXMLTreeRef, ControlPlugTexts> m_controls;  // by "NodeControlPlug"
    bool m_patchesBuilt = false;
    TextMap<std::vector<std::string>> m_peers;
};

}  // namespace config_reader

// Merging a tree read back from the network (or a file) into the document's tree: each read node finds its
// document node by GUID, by model (offline template nodes), by position or by GUID text, and the live data moves
// in while the user's settings (nicknames, positions, clock roles) stay.
#include <cstring>
#include <set>
#include <string_view>
#include <vector>

#include "TarnAppMgr.h"
#include "TarnPlugKinds.h"

namespace {

// The model whose cards tell their variants apart by module name only.
constexpr std::uint32_t kNamedVariantModel = 1048591;

// The rate a node read back runs at on the network: a document node matched to it that stays master keeps that
// rate when it runs at it, whatever its model's entry lists.
std::uint32_t RateOf(const CTarnAudioNode* read) { return read != nullptr ? read->GetCurrentFs() : 0; }

enum class Rule { Guid, Model, Position, Text };

std::uint32_t ChainPosition(const CTarnNodeList& list) {
    std::uint32_t position = 0;
    const CTarnBusList* bus = list.GetOwner();
    for (const CTarnNodeList* n = bus != nullptr ? bus->GetRootNode() : nullptr; n != nullptr && n != &list;
         n = n->GetNextNode()) {
        ++position;
    }
    return position;
}

// The module names agree over the length of the shorter one.
bool NamesAgree(const char* a, const char* b) {
    const std::string_view x = a != nullptr ? a : "", y = b != nullptr ? b : "";
    const std::size_t n = std::min(x.size(), y.size());
    return x.substr(0, n) == y.substr(0, n);
}

bool Matches(Rule rule, const CTarnNodeList& s, std::uint32_t sPosition, const CTarnNodeList& d,
             std::uint32_t dPosition) {
    const CTarnAudioNode* sa = s.GetAudioNode();
    const CTarnAudioNode* da = d.GetAudioNode();
    switch (rule) {
    case Rule::Guid: return sa != nullptr && da != nullptr && sa->GetGuid() == da->GetGuid();
    case Rule::Model:
        if (sa == nullptr || da == nullptr || !d.IsTemplateNode() || sa->GetNodeID() != da->GetNodeID()) return false;
        return static_cast<std::uint32_t>(sa->GetNodeID()) != kNamedVariantModel ||
               NamesAgree(s.GetModuleName(), d.GetModuleName());
    case Rule::Position: return d.IsTemplateNode() && sPosition == dPosition;
    case Rule::Text:
        return s.GetGuidStr() != nullptr && d.GetGuidStr() != nullptr && std::strcmp(s.GetGuidStr(), d.GetGuidStr()) == 0;
    }
    return false;
}

// The first document node (bus by bus, at most each bus's device count) the rule matches.
CTarnNodeList* FindDestination(CTarnInterfaceList& dst, Rule rule, const CTarnNodeList& s) {
    const std::uint32_t sPosition = ChainPosition(s);
    for (std::uint32_t b = 0; b < dst.GetNumberOfBuses(); ++b) {
        CTarnBusList* bus = dst.GetBusList(b);
        CTarnNodeList* d = bus != nullptr ? bus->GetRootNode() : nullptr;
        for (std::uint32_t n = 0; d != nullptr && n < bus->GetNumberOfDevice(); ++n, d = d->GetNextNode()) {
            if (Matches(rule, s, sPosition, *d, n)) return d;
        }
    }
    return nullptr;
}

template <typename Visit>
void ForEachNode(CTarnInterfaceList& tree, Visit&& visit) {
    for (std::uint32_t b = 0; b < tree.GetNumberOfBuses(); ++b) {
        CTarnBusList* bus = tree.GetBusList(b);
        for (CTarnNodeList* n = bus != nullptr ? bus->GetRootNode() : nullptr; n != nullptr; n = n->GetNextNode()) {
            visit(*bus, *n);
        }
    }
}

CTarnNodeList* ComputerOf(const CTarnBusList& bus) {
    for (CTarnNodeList* n = bus.GetRootNode(); n != nullptr; n = n->GetNextNode()) {
        if (n->GetPCNode() != nullptr) return n;
    }
    return nullptr;
}

// A new node list with the read node's data, at the end of the document's bus, whose device count grows by 1 (its
// online count stays).
CTarnNodeList* AppendCopy(CTarnAppMgr& manager, CTarnNodeList& s, CTarnBusList& to) {
    auto* added = new CTarnNodeList;
    manager.CopyNodeList(&s, added, true, false);
    added->SetOwner(&to);
    CTarnNodeList* last = to.GetRootNode();
    while (last != nullptr && last->GetNextNode() != nullptr) last = last->GetNextNode();
    if (last == nullptr) to.SetRootNode(added);
    else last->SetNextNode(added);
    to.SetNumberOfDevice(to.GetNumberOfDevice() + 1, to.GetNumberOfOnlineDev());
    return added;
}

// The records of the node's plugs of one kind go.
template <typename Kind>
void ForgetRecords(const CTarnNodeList& list) {
    const typename Kind::Node* node = Kind::NodeOf(list);
    if (node == nullptr) return;
    for (bool input : {true, false}) {
        for (std::uint32_t i = 0; i < Kind::Count(*node, input); ++i) {
            if (typename Kind::Plug* plug = Kind::PlugOf(*node, input, i)) {
                plug->SetConnectionPoint(nullptr);
                plug->SetNumberOfConnection(0);
            }
        }
    }
}

// The node's own connection records go; its peers' records are left alone.
void ForgetConnections(const CTarnNodeList& list) {
    ForgetRecords<TarnAudioKind>(list);
    ForgetRecords<TarnMIDIKind>(list);
    ForgetRecords<TarnWClkKind>(list);
}

bool IsComputer(const CTarnNodeList& list) {
    return list.GetPCNode() != nullptr || list.GetElementType() == kComputerElement;
}

// No document node counts as a replacement before a merge.
void ClearReplacementMarks(CTarnInterfaceList& dst) {
    ForEachNode(dst, [](CTarnBusList&, CTarnNodeList& d) {
        d.ResetReplaceNode();
        if (d.GetAudioNode() != nullptr) d.GetAudioNode()->SetReplacedID(kTarnUnsetID);
        if (d.GetMIDINode() != nullptr) d.GetMIDINode()->SetReplacedID(kTarnUnsetID);
    });
}

}  // namespace

// The user's nicknames go onto the live plugs, which then replace the document's.
void CTarnAppMgr::ExchangeNicknamesAndPlugs(CTarnNodeList& s, CTarnNodeList& d) {
    CopyNicknameAudioPlug(d.GetAudioNode(), s.GetAudioNode());
    CopyNicknameMIDIPlug(d.GetMIDINode(), s.GetMIDINode());
    CopyAudioPlug(s.GetAudioNode(), d.GetAudioNode());
    CopyMIDIPlug(s.GetMIDINode(), d.GetMIDINode());
}

int CTarnAppMgr::Merge(CTarnInterfaceList* src, CTarnInterfaceList* dst, bool keep, MergeKind kind) {
    if (src == nullptr || dst == nullptr) return 0;
    InitErrStatusParam();
    ClearReplacementMarks(*dst);
    const Rule second = kind == MergeKind::Connections ? Rule::Position : Rule::Model;
    const bool withKeep = keep && kind != MergeKind::Connections;
    // Sources whose data went to a document node. Their plugs have moved there, so they take no part in what
    // follows: in the keep pass such a source would match a document node of its model (the one it just filled,
    // which that pass does not know as marked) and hand it its empty plug arrays, losing the node's plugs and
    // connections; and it is not appended a second time.
    std::set<const CTarnNodeList*> matched;

    auto process = [&](CTarnNodeList& s) {
        Rule rule = Rule::Guid;
        CTarnNodeList* d = FindDestination(*dst, rule, s);
        if (d == nullptr) d = FindDestination(*dst, rule = second, s);
        if (d == nullptr) return;
        matched.insert(&s);
        const std::uint32_t networkRate = RateOf(s.GetAudioNode());
        int result = ResetupAudioNode(s.GetAudioNode(), d->GetAudioNode());
        if (result == 0) result = ResetupMIDINode(s.GetMIDINode(), d->GetMIDINode());
        if (withKeep) {
            ExchangeNicknamesAndPlugs(s, *d);
            if (kind == MergeKind::Info && rule == Rule::Model) d->SetGuidStr(DupXMLstr("0"));
        } else {
            CopyNodeList(&s, d, false, kind == MergeKind::Info2);
        }
        if (result == 0 && d->GetAudioNode() != nullptr) {
            SetWordClockMaster(d->GetAudioNode(), d->GetAudioNode()->GetWClkNode()->IsMasterNode() != 0, networkRate);
        }
    };
    for (std::uint32_t b = 0; b < src->GetNumberOfBuses(); ++b) {
        CTarnBusList* bus = src->GetBusList(b);
        CTarnNodeList* computer = bus != nullptr ? ComputerOf(*bus) : nullptr;
        if (computer == nullptr) continue;
        const bool computerMatches =
            FindDestination(*dst, Rule::Guid, *computer) != nullptr || FindDestination(*dst, second, *computer) != nullptr;
        for (CTarnNodeList* s = bus->GetRootNode(); s != nullptr; s = s->GetNextNode()) {
            if (s != computer || computerMatches) process(*s);
        }
    }

    if (withKeep) {
        std::set<const CTarnNodeList*> marked;
        ForEachNode(*src, [&](CTarnBusList&, CTarnNodeList& s) {
            if (matched.count(&s) != 0 || s.GetAudioNode() == nullptr) return;
            CTarnNodeList* d = nullptr;
            ForEachNode(*dst, [&](CTarnBusList&, CTarnNodeList& candidate) {
                if (d == nullptr && !candidate.IsReplaceNode() && candidate.GetAudioNode() != nullptr &&
                    candidate.GetAudioNode()->GetNodeID() == s.GetAudioNode()->GetNodeID()) {
                    d = &candidate;
                }
            });
            if (d == nullptr) return;
            matched.insert(&s);
            d->SetReplaceNode();
            d->GetAudioNode()->SetReplacedID(s.GetAudioNode()->GetGuid());
            if (d->GetMIDINode() != nullptr && s.GetMIDINode() != nullptr) {
                d->GetMIDINode()->SetReplacedID(s.GetMIDINode()->GetGuid());
            }
            const bool master = s.GetAudioNode()->GetWClkNode()->IsMasterNode() != 0;
            const std::uint32_t networkRate = RateOf(s.GetAudioNode());
            CopyNicknameAudioPlug(d->GetAudioNode(), s.GetAudioNode());
            CopyNicknameMIDIPlug(d->GetMIDINode(), s.GetMIDINode());
            ResetupAudioNode(s.GetAudioNode(), d->GetAudioNode());
            ResetupMIDINode(s.GetMIDINode(), d->GetMIDINode());
            CopyAudioPlug(s.GetAudioNode(), d->GetAudioNode());
            CopyMIDIPlug(s.GetMIDINode(), d->GetMIDINode());
            SetWordClockMaster(d->GetAudioNode(), master, networkRate);
        });
    }

    if (kind == MergeKind::Info || kind == MergeKind::Connections) {
        for (std::uint32_t b = 0; b < src->GetNumberOfBuses() && b < dst->GetNumberOfBuses(); ++b) {
            CTarnBusList* from = src->GetBusList(b);
            CTarnBusList* to = dst->GetBusList(b);
            if (from == nullptr || to == nullptr) continue;
            for (CTarnNodeList* s = from->GetRootNode(); s != nullptr; s = s->GetNextNode()) {
                if (s->GetAudioNode() == nullptr || matched.count(s) != 0) continue;
                AppendCopy(*this, *s, *to);
            }
        }
    }
    return 0;
}

std::vector<const CTarnNodeList*> CTarnAppMgr::AppendDevicesNotIn(CTarnInterfaceList* src, CTarnInterfaceList* dst) {
    std::vector<const CTarnNodeList*> appended;
    if (src == nullptr || dst == nullptr) return appended;
    for (std::uint32_t b = 0; b < src->GetNumberOfBuses() && b < dst->GetNumberOfBuses(); ++b) {
        CTarnBusList* from = src->GetBusList(b);
        CTarnBusList* to = dst->GetBusList(b);
        if (from == nullptr || to == nullptr) continue;
        for (CTarnNodeList* s = from->GetRootNode(); s != nullptr; s = s->GetNextNode()) {
            if (s->GetAudioNode() == nullptr || IsComputer(*s) || FindDestination(*dst, Rule::Guid, *s) != nullptr) {
                continue;
            }
            CTarnNodeList* added = AppendCopy(*this, *s, *to);
            // The document's connections are the file's: the device joins none of them.
            ForgetConnections(*added);
            appended.push_back(added);
        }
    }
    return appended;
}

int CTarnAppMgr::ReplaceNodeInfo(CTarnInterfaceList* src, CTarnInterfaceList* dst, bool keep, int) {
    return Merge(src, dst, keep, MergeKind::Info);
}
int CTarnAppMgr::ReplaceNodeInfo2(CTarnInterfaceList* src, CTarnInterfaceList* dst, bool keep, int) {
    return Merge(src, dst, keep, MergeKind::Info2);
}
int CTarnAppMgr::ReplaceConnectInfo(CTarnInterfaceList* src, CTarnInterfaceList* dst, bool keep, int) {
    return Merge(src, dst, keep, MergeKind::Connections);
}

// After Apply: a document node with the same GUID text takes the read node's module name; a template of the
// same model takes its live data. No re-setup and no clock step.
int CTarnAppMgr::ReplaceNodeInfo3(CTarnInterfaceList* src, CTarnInterfaceList* dst, bool keep, int) {
    if (src == nullptr || dst == nullptr) return 0;
    InitErrStatusParam();
    ClearReplacementMarks(*dst);
    ForEachNode(*src, [&](CTarnBusList&, CTarnNodeList& s) {
        if (CTarnNodeList* same = FindDestination(*dst, Rule::Text, s)) {
            same->SetModuleName(s.GetModuleName() != nullptr ? DupXMLstr(s.GetModuleName()) : nullptr);
            s.SetModuleName(nullptr);
            return;
        }
        CTarnNodeList* d = FindDestination(*dst, Rule::Model, s);
        if (d == nullptr) return;
        if (keep) ExchangeNicknamesAndPlugs(s, *d);
        else CopyNodeListGUID(&s, d, false);
    });
    return 0;
}

#include "ScratchNetwork.h"

#include <algorithm>
#include <optional>
#include <set>
#include <tuple>
#include <type_traits>
#include <vector>

#include "CFURL.h"
#include "CLoadACXMLData.h"
#include "TarnConnectInfo.h"
#include "TarnFileMgr.h"
#include "TarnModelWalk.h"
#include "TarnPlugKinds.h"
#include "XMLTarnDocInfo.h"

namespace {

// Files the enabler writes name the format version they follow; older ones without one are version 1.10.
constexpr std::uint32_t kEnablerFileVersion = 110;

// A connection as two reads of the network both know it: its kind, the output's device and plug, the input's device
// and plug. A word-clock link from the computer is known by the input it feeds alone: a load makes the computer a
// clock output of its own for each device it clocks, numbered in the order it restores them.
using ConnectionKey = std::tuple<int, std::uint64_t, std::uint32_t, std::uint64_t, std::uint32_t>;

template <typename Kind>
void Collect(const CTarnAppMgr& model, int kind, std::set<ConnectionKey>& keys) {
    TarnVisitBuses(model, [&](CTarnInterfaceList&, CTarnBusList& bus) {
        TarnVisitPlugs<Kind>(bus.GetRootNode(), true, [&](const CTarnNodeList& to, auto&, auto& input) {
            for (std::uint32_t r = 0; r < input.GetNumberOfConnection(); ++r) {
                const tag_TarnConnectInfo* from = input.GetConnectionPoint(r);
                if (from == nullptr) continue;
                const std::uint32_t output = std::is_same_v<Kind, TarnWClkKind> ? 0 : from->plugID;
                keys.emplace(kind, from->Guid(), output, Kind::GuidOf(to), input.GetPlugID());
            }
            return false;
        });
        return false;
    });
}

std::set<ConnectionKey> ConnectionsOf(const CTarnAppMgr& model) {
    std::set<ConnectionKey> keys;
    Collect<TarnAudioKind>(model, 0, keys);
    Collect<TarnMIDIKind>(model, 1, keys);
    Collect<TarnWClkKind>(model, 2, keys);
    return keys;
}

// The GUIDs the model's computer nodes go by, or its other devices', in the model's order.
std::vector<std::uint64_t> DevicesOf(const CTarnAppMgr& model, bool computers) {
    std::vector<std::uint64_t> guids;
    TarnVisitBuses(model, [&](CTarnInterfaceList&, CTarnBusList& bus) {
        for (const CTarnNodeList* list = bus.GetRootNode(); list != nullptr; list = list->GetNextNode()) {
            if ((list->GetElementType() == kComputerElement) != computers) continue;
            const CTarnBaseNode* node = list->GetAudioNode();
            if (node == nullptr) node = list->GetMIDINode();
            if (node != nullptr) guids.push_back(node->GetGuid());
        }
        return false;
    });
    return guids;
}

// What the bus said of a device: nothing where it was not read (a placeholder, one that left).
std::optional<TarnDeviceSays> SaidOf(const TarnLiveSending& bus, std::uint64_t guid) {
    const auto found = bus.says.find(guid);
    if (found == bus.says.end()) return std::nullopt;
    return found->second;
}

}  // namespace

ScratchNetwork::ScratchNetwork(const std::string& path) {
    CFURLRef url = CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const UInt8*>(path.c_str()),
                                                           static_cast<CFIndex>(path.size()), false);
    if (url == nullptr) return;
    CTarnFileMgr files;
    XMLTarnDocInfo info;
    info.fileMgr = &files;
    CLoadACXMLData reader;
    const int loaded = reader.LoadACXMLData(url, &m_model, &info, kEnablerFileVersion);
    CFRelease(url);
    if (loaded != 0) return;
    m_model.SetInterfaceList(files.GetNumberOfInterface(), files.DetachInterfaceList());
    m_model.SetConnectPlugUUIDData();
    m_model.SetPropatylistData(true, false);
    m_read = true;
}

ScratchNetwork::~ScratchNetwork() { m_model.ReleaseEnablerCtrl(); }

NetworkHeld CompareNetworks(ScratchNetwork& before, ScratchNetwork& now, const TarnLiveSending& bus) {
    const std::set<ConnectionKey> held = ConnectionsOf(before.Model());
    const std::vector<std::uint64_t> computerGuids = DevicesOf(now.Model(), true);
    const std::set<std::uint64_t> computers(computerGuids.begin(), computerGuids.end());
    const auto isComputer = [&](std::uint64_t guid) { return computers.count(guid) > 0 || guid == bus.computer; };
    const auto sends = [&](std::uint64_t guid) {
        return isComputer(guid) ? bus.computerUnits > 0 : SaidOf(bus, guid) == TarnDeviceSays::Sends;
    };
    const auto answers = [&](std::uint64_t guid) {
        if (isComputer(guid)) return true;
        const std::optional<TarnDeviceSays> said = SaidOf(bus, guid);
        return said.has_value() && *said != TarnDeviceSays::Silent;
    };
    NetworkHeld compared;
    compared.before = held.size();
    std::set<std::uint64_t> carrying;
    for (const ConnectionKey& key : ConnectionsOf(now.Model())) {
        const std::uint64_t output = std::get<1>(key);
        if (!sends(output) || !answers(std::get<3>(key))) continue;
        ++compared.now;
        compared.heldOfBefore += held.count(key);
        carrying.insert(output);
    }
    for (const auto& [guid, said] : bus.says) {
        if (said == TarnDeviceSays::Sends && carrying.count(guid) == 0) compared.sendingAlone.push_back(guid);
    }
    // A device of the network Apply kept that the reading has nothing of did not answer as the bus manager listed
    // the devices (or has left): what it sends is not known either.
    compared.silent = bus.silent;
    for (std::uint64_t guid : DevicesOf(before.Model(), false)) {
        const bool named = std::find(compared.silent.begin(), compared.silent.end(), guid) != compared.silent.end();
        if (!named && bus.says.count(guid) == 0 && !isComputer(guid)) compared.silent.push_back(guid);
    }
    return compared;
}

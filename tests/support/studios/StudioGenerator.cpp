#include "StudioGenerator.h"

#include <algorithm>
#include <bit>
#include <iterator>
#include <set>
#include <string>
#include <tuple>

#include "AllocationUnits.h"
#include "SplitMix64.h"

namespace tarn_test::studios {

namespace {

// One studio in this many has a second interface, one bus in this many another client holding resources.
constexpr std::uint32_t kTwoInterfacesOneIn = 4;
constexpr std::uint32_t kOtherClientOneIn = 3;
// The other client's channels come from the low ones, below those the studio's devices arrive set up with (the
// test nodes from 0x12, the KSVs at 0x30); its bandwidth in steps of 50 allocation units, up to 400.
constexpr std::uint32_t kHeldChannelRange = 16;
constexpr std::uint32_t kMostHeldChannels = 3;
constexpr std::uint32_t kHeldBandwidthSteps = 9;
constexpr int kHeldBandwidthStep = 50;
// One studio in this many has another client on its first bus that holds nearly all of it, leaving from 300 units
// to kMostLeftOnATightBus in steps of 50: about what one device's streams and the computer's for it take at S400 (a
// KSV's join at 44.1 kHz, 630), so that joins, loads and patches meet a bus with no room for their last streams. It
// is drawn from a stream of its own after everything else, so that it changes nothing else a seed draws: a studio it
// does not pick stays as it was, and one it picks keeps all but the units its first bus's other client holds. The
// stream is "TightBus" counted on until no seed of the fixed list or of the round trip's range drew a tight bus, so
// that their studios stay as they were.
constexpr std::uint64_t kTightBusStream = 0x5469676874427CF0ull;
constexpr std::uint32_t kTightBusOneIn = 8;
constexpr int kFewestLeftOnATightBus = 300;
constexpr std::uint32_t kTightBusSteps =
    static_cast<std::uint32_t>((kMostLeftOnATightBus - kFewestLeftOnATightBus) / kHeldBandwidthStep + 1);
// The second bus holds one to three devices; the first keeps at least two that a plug-in drives, as the demo needs.
constexpr int kMostOnSecondBus = 3;
constexpr int kFewestWithPlugIn = 2;
// A device at the fastest speed it can have in two draws of three; any speed it can have otherwise.
constexpr std::uint32_t kFastestOneIn = 3;
// One chain in three is in any order; the others end with their slower devices, as studios are told to be wired.
// Where a chain in any order slows a device the enabler sees (one a plug-in drives on the first bus), which the
// patchbay refuses to open, it too ends with its slower devices but in one studio of four: so most studios open in
// every program and a few still show a slow device where it slows others.
constexpr std::uint32_t kAnyOrderOneIn = 3;
constexpr std::uint32_t kSlowingKeptOneIn = 4;
// Up to three connections, one in four of them MIDI; no master named (the first device with a clock output is
// then the master) in one patch of five.
constexpr std::uint32_t kMostConnections = 4;
constexpr std::uint32_t kMIDIOneIn = 4;
// On a bus that a device slower than S400 brings down (the enabler streams at the slowest device's speed), a stream
// takes twice the bandwidth or more: a patch there keeps to 44.1 and 48 kHz and to one device's outputs besides
// the word-clock master's, so that it fits beside another client's resources.
constexpr std::size_t kMostSendersOnASlowBus = 1;
constexpr std::uint32_t kDefaultMasterOneIn = 5;
// The computers' GUIDs: a vendor's id, then the interface.
constexpr std::uint64_t kComputerGuid = 0x000A27005E0000A1;

int totalWeight(bool plugInOnly) {
    int total = 0;
    for (const DeviceKind& kind : kDeviceKinds) {
        if (kind.plugIn || !plugInOnly) total += kind.weight;
    }
    return total;
}

const DeviceKind& drawKind(SplitMix64& rng, bool plugInOnly) {
    int pick = static_cast<int>(rng.below(static_cast<std::uint32_t>(totalWeight(plugInOnly))));
    for (const DeviceKind& kind : kDeviceKinds) {
        if (!kind.plugIn && plugInOnly) continue;
        if (pick < kind.weight) return kind;
        pick -= kind.weight;
    }
    return kDeviceKinds[0];
}

// The n-th member (from 0) of a set of bits.
int nthBit(unsigned set, std::uint32_t n) {
    for (int bit = 0; bit < 32; ++bit) {
        if ((set >> bit & 1u) != 0 && n-- == 0) return bit;
    }
    return 0;
}

int drawSpeed(SplitMix64& rng, unsigned speeds) {
    const int fastest = static_cast<int>(std::bit_width(speeds)) - 1;
    if (rng.below(kFastestOneIn) != 0) return kSpeedsMbps[fastest];
    return kSpeedsMbps[nthBit(speeds, rng.below(static_cast<std::uint32_t>(std::popcount(speeds))))];
}

template <typename T, std::size_t N>
const T& drawFrom(SplitMix64& rng, const T (&table)[N]) {
    return table[rng.below(N)];
}

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

void addParam(std::string& params, const std::string& param) { params += (params.empty() ? "" : ", ") + param; }

// A stream of the computer, named as a concert hall's person names it: after the device it serves, by the device's
// own name where it has one, else by its model and the place of the hall it stands at (which its GUID picks, so
// that the studio's other draws stay as they were), some of them beyond Mac Roman.
std::string streamName(const char* towards, const StudioDevice& device) {
    if (!device.nickname.empty()) return towards + device.nickname;
    return towards + device.modelName + " \xE2\x80\x93 " + kHallPlaces[device.guid % std::size(kHallPlaces)];
}

// The parameters that make this device one of its kind's kind, and the names it shows.
void vary(SplitMix64& rng, StudioDevice& device) {
    switch (device.kind->variation) {
    case Variation::KsvNickname:
        switch (rng.below(3)) {
        case 0:
            device.nickname = drawFrom(rng, kKsvNicknames);
            addParam(device.params, "\"nickname\": " + quoted(device.nickname));
            break;
        case 1:
            device.nickname = kKsvDefaultNickname;
            break;
        default:
            addParam(device.params, "\"nickname\": \"\"");
            break;
        }
        break;
    case Variation::TestNodeName:
        if (rng.below(3) != 0) {
            device.modelName = drawFrom(rng, kTestNodeNames);
            addParam(device.params, "\"modelName\": " + quoted(device.modelName));
        }
        if (rng.oneIn(4)) addParam(device.params, std::string("\"tarnModel\": ") + quoted(kTestNodeModels[1]));
        if (rng.oneIn(3)) addParam(device.params, "\"claimAtReset\": \"keep\"");
        break;
    case Variation::VTR08Model:
        addParam(device.params, "\"model\": " + std::to_string(drawFrom(rng, kVTR08ModelIds)) + ", \"version\": \"V1.0\"");
        break;
    case Variation::HB7Chips:
        addParam(device.params, "\"lq6Count\": " + std::to_string(rng.below(kMostLQ6Chips + 1)));
        break;
    case Variation::AsyncPortNames:
        device.nickname = rng.oneIn(2) ? drawFrom(rng, kAsyncPortNicknames) : "";
        addParam(device.params, "\"nickname\": " + quoted(device.nickname));
        addParam(device.params, "\"ports\": " + std::to_string(1 + rng.below(kMostAsyncPorts)));
        break;
    case Variation::None:
        break;
    }
}

StudioDevice drawDevice(SplitMix64& rng, const DeviceKind& kind, int ordinal) {
    StudioDevice device;
    device.kind = &kind;
    // The middle bytes at random, so that the order of GUIDs is not the chain's; the low byte tells the devices of
    // a studio apart and keeps a test node's set-up channels (0x10 + 2 x that byte) on the bus.
    device.guid = kind.guidPrefix << 24 | std::uint64_t{rng.below(0x10000)} << 8 | static_cast<std::uint64_t>(ordinal);
    device.speed = drawSpeed(rng, kind.speeds);
    device.params = kind.params;
    device.modelName = kind.modelName;
    vary(rng, device);
    return device;
}

// Slower devices last, each set of devices at one speed in the order it had.
void slowerLast(StudioBus& bus) {
    std::stable_sort(bus.devices.begin(), bus.devices.end(),
                     [](const StudioDevice& a, const StudioDevice& b) { return a.speed > b.speed; });
}

// The chain in the order the devices were drawn, or slower devices last. A device at S100 always ends it: in the
// middle it would bring every stream of the devices behind it down to S100 (DeviceKinds.h).
void orderChain(SplitMix64& rng, StudioBus& bus) {
    constexpr int kSlowest = kSpeedsMbps[0];
    if (!rng.oneIn(kAnyOrderOneIn)) {
        slowerLast(bus);
        return;
    }
    std::stable_partition(bus.devices.begin(), bus.devices.end(),
                          [](const StudioDevice& device) { return device.speed != kSlowest; });
}

// A first chain that slows a device a plug-in drives ends with its slower devices after all, but in one studio of
// kSlowingKeptOneIn. Drawn after everything else and set after the patch, which names devices by GUID, so that it
// changes nothing else a seed draws.
void settleSlowFirstChain(SplitMix64& rng, GeneratedStudio& studio) {
    const std::vector<const StudioDevice*> slowed = studio.slowedDevices();
    const bool slowsTheSeen = std::any_of(slowed.begin(), slowed.end(), [&studio](const StudioDevice* device) {
        return device->plugIn() && studio.busOf(*device) == 0;
    });
    if (slowsTheSeen && !rng.oneIn(kSlowingKeptOneIn)) slowerLast(studio.buses[0]);
}

// The first bus left tight by its other client (kTightBusOneIn): the client's channels stay as drawn.
void drawTightBus(std::uint64_t seed, StudioBus& bus) {
    SplitMix64 rng(seed ^ kTightBusStream);
    if (!rng.oneIn(kTightBusOneIn)) return;
    const int left = kFewestLeftOnATightBus + static_cast<int>(rng.below(kTightBusSteps)) * kHeldBandwidthStep;
    bus.heldBandwidth = kIsochronousUnits - left;
}

void drawOtherClient(SplitMix64& rng, StudioBus& bus) {
    if (!rng.oneIn(kOtherClientOneIn)) return;
    std::set<int> channels;
    const std::uint32_t count = rng.below(kMostHeldChannels + 1);
    while (channels.size() < count) channels.insert(static_cast<int>(rng.below(kHeldChannelRange)));
    bus.heldChannels.assign(channels.begin(), channels.end());
    bus.heldBandwidth = static_cast<int>(rng.below(kHeldBandwidthSteps)) * kHeldBandwidthStep;
}

class PatchDrawer {
public:
    PatchDrawer(SplitMix64& rng, const GeneratedStudio& studio) : m_rng(rng), m_devices(studio.devicesOnBus(0, true)) {}

    StudioPatchPlan draw(unsigned rates, bool slowBus) {
        if (slowBus && (rates & kSingleRates) != 0) rates &= kSingleRates;
        StudioPatchPlan patch;
        patch.rate = kRates[nthBit(rates, m_rng.below(static_cast<std::uint32_t>(std::popcount(rates))))];
        if (!m_rng.oneIn(kDefaultMasterOneIn)) patch.clockMaster = pick()->guid;
        const std::uint32_t count = m_rng.below(kMostConnections);
        for (std::uint32_t i = 0; i < count; ++i) {
            PatchConnection connection;
            connection.kind = m_rng.oneIn(kMIDIOneIn) ? "midi" : "audio";
            const StudioDevice* from = pick();
            const StudioDevice* to = pick();
            switch (m_rng.below(3)) {
            case 0:
                connection.from = deviceEnd(*from, connection.kind, false);
                connection.to = computerEnd(streamName("From ", *from));
                break;
            case 1:
                connection.from = computerEnd(streamName("To ", *to));
                connection.to = deviceEnd(*to, connection.kind, true);
                break;
            default:
                if (from == to) continue;
                connection.from = deviceEnd(*from, connection.kind, false);
                connection.to = deviceEnd(*to, connection.kind, true);
                break;
            }
            // An input takes one connection; the computer takes a device's output once.
            if (connection.to.guid != 0 &&
                !m_fedInputs.emplace(connection.to.guid, connection.kind, connection.to.plug).second) {
                continue;
            }
            if (connection.to.guid == 0 &&
                !m_recorded.emplace(connection.from.guid, connection.kind, connection.from.plug).second) {
                continue;
            }
            if (connection.from.guid != 0 && slowBus && m_senders.count(connection.from.guid) == 0 &&
                m_senders.size() >= kMostSendersOnASlowBus) {
                continue;
            }
            if (connection.from.guid != 0) m_senders.insert(connection.from.guid);
            patch.connections.push_back(connection);
        }
        return patch;
    }

private:
    const StudioDevice* pick() { return m_devices[m_rng.below(static_cast<std::uint32_t>(m_devices.size()))]; }

    PatchEnd deviceEnd(const StudioDevice& device, const std::string& kind, bool input) {
        // MIDI on the first plug, which every device has; audio on one of the plugs it has at every rate.
        const int plugs = kind == "midi" ? 1 : input ? device.kind->audioIns : device.kind->audioOuts;
        return {device.guid, 1 + static_cast<int>(m_rng.below(static_cast<std::uint32_t>(std::min(plugs, 2)))), ""};
    }

    // A stream of the computer, named as the studio's owner would; two streams never share a name.
    PatchEnd computerEnd(const std::string& name) {
        std::string unique = name;
        for (int n = 2; !m_streams.insert(unique).second; ++n) unique = name + " " + std::to_string(n);
        return {0, 0, unique};
    }

    SplitMix64& m_rng;
    std::vector<const StudioDevice*> m_devices;
    std::set<std::tuple<std::uint64_t, std::string, int>> m_fedInputs;
    std::set<std::tuple<std::uint64_t, std::string, int>> m_recorded;
    std::set<std::uint64_t> m_senders;
    std::set<std::string> m_streams;
};

}  // namespace

bool leftTight(const StudioBus& bus) { return bus.heldBandwidth >= kIsochronousUnits - kMostLeftOnATightBus; }

GeneratedStudio generateStudio(std::uint64_t seed) {
    SplitMix64 rng(seed);
    GeneratedStudio studio;
    studio.seed = seed;
    const bool twoInterfaces = rng.oneIn(kTwoInterfacesOneIn);
    int total = kFewestDevices + static_cast<int>(rng.below(kMostDevices - kFewestDevices + 1));
    if (twoInterfaces) total = std::max(total, kFewestWithPlugIn + 1);
    const int onSecond =
        twoInterfaces
            ? 1 + static_cast<int>(rng.below(static_cast<std::uint32_t>(std::min(kMostOnSecondBus, total - kFewestWithPlugIn))))
            : 0;
    const int onFirst = total - onSecond;

    int ordinal = 0;
    StudioBus& first = studio.buses.emplace_back();
    first.computerGuid = kComputerGuid;
    int withPlugIn = 0;
    for (int i = 0; i < onFirst; ++i) {
        // The last places go to devices a plug-in drives where the first bus still lacks them.
        const bool plugInOnly = kFewestWithPlugIn - withPlugIn >= onFirst - i;
        StudioDevice device = drawDevice(rng, drawKind(rng, plugInOnly), ++ordinal);
        withPlugIn += device.plugIn() ? 1 : 0;
        first.devices.push_back(device);
    }
    orderChain(rng, first);
    drawOtherClient(rng, first);
    if (twoInterfaces) {
        StudioBus& second = studio.buses.emplace_back();
        second.computerGuid = kComputerGuid + 1;
        for (int i = 0; i < onSecond; ++i) second.devices.push_back(drawDevice(rng, drawKind(rng, false), ++ordinal));
        orderChain(rng, second);
        drawOtherClient(rng, second);
    }
    const std::vector<StudioDevice>& chain = studio.buses[0].devices;
    const bool slowBus = std::any_of(chain.begin(), chain.end(),
                                     [](const StudioDevice& device) { return device.speed < kComputerSpeed; });
    studio.patch = PatchDrawer(rng, studio).draw(studio.commonRates(), slowBus);
    settleSlowFirstChain(rng, studio);
    drawTightBus(seed, studio.buses[0]);
    return studio;
}

}  // namespace tarn_test::studios

#include "fwsim/devices/ksv/KsvModel.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <span>
#include <stdexcept>
#include <string>
#include <utility>

#include "fwsim/bus/Bus.h"
#include "fwsim/devices/ksv/KsvPlugLayouts.h"
#include "fwsim/devices/ksv/KsvRegisterMap.h"
#include "fwsim/rom/RomDescription.h"

namespace fwsim {

using namespace ksv;

namespace {

// The KSV unit: the maker's specifier id with the version that marks a self-describing device, and the ids
// that name its transporter plug-in.
constexpr UInt32 kKsvVendor = 0x4C7E15;
constexpr UInt32 kKsvUnitVersion = 0xFFFFFF;
constexpr UInt32 kKsvModel = 0xF00007;

bool overlaps(UInt64 offset, UInt64 length, UInt64 start, UInt64 size) {
    return offset < start + size && start < offset + length;
}

bool inside(UInt64 offset, UInt64 length, UInt64 start, UInt64 size) {
    return offset >= start && offset + length <= start + size;
}

}  // namespace

// The whole register window as one range: the spaces' bytes, the behaviour of the few registers that have
// some, and the scripted answers.
class KsvModel::Window : public RegisterRange {
public:
    struct Scripted {
        IOReturn status;
        UInt32 times;
        std::optional<UInt32> offset;
    };

    std::vector<UInt8> image = std::vector<UInt8>(kWindowBytes, 0);
    std::vector<Scripted> scripted;
    std::vector<UInt32> busy;  // offsets answering busy until their event frees them
    UInt32 largestBlock = 0;
    UInt32 identifyCount = 0;
    UInt32 rebootCount = 0;
    UInt32 factoryBusyReads = 0;  // after a factory-set request: reads that still answer busy
    UInt32 factoryBusyAfterRequest = 0;
    std::vector<bool> refusesStart = std::vector<bool>(kIspCount, false);
    std::function<void()> onReboot;

    UInt32 quadlet(UInt32 offset) const { return loadBig32(image.data() + offset); }
    void setQuadlet(UInt32 offset, UInt32 value) { storeBig32(image.data() + offset, value); }
    UInt64 enabler() const { return loadBig64(image.data() + enablerOffset()); }
    void setEnabler(UInt64 value) { storeBig64(image.data() + enablerOffset(), value); }

    IOReturn read(UInt64 offset, UInt32 length, UInt8* out) override {
        if (IOReturn status = admit(offset, length); status != kIOReturnSuccess) return status;
        const UInt32 period = coreOffset(syncOutputRegister(kSyncOutPeriodCount));
        if (overlaps(offset, length, period, 4)) setQuadlet(period, periodCount());
        if (overlaps(offset, length, factorySetOffset(), 4)) answerFactorySet();
        std::memcpy(out, image.data() + offset, length);
        return kIOReturnSuccess;
    }

    IOReturn write(UInt64 offset, const UInt8* data, UInt32 length) override {
        if (IOReturn status = admit(offset, length); status != kIOReturnSuccess) return status;
        // The private space is fixed, and only a compare-and-swap changes the enabler address.
        if (offset < kPrivateSpaceBytes || overlaps(offset, length, enablerOffset(), 8)) return kIOFireWireTypeError;
        std::memcpy(image.data() + offset, data, length);
        if (inside(nodeControllerOffset(kIdentify), 4, offset, length)) ++identifyCount;
        if (overlaps(offset, length, factorySetOffset(), 4)) {
            // A request: the device restores its factory settings, busy for its scripted number of reads.
            factoryBusyReads = factoryBusyAfterRequest;
            setQuadlet(factorySetOffset(), factoryBusyReads == 0 ? kFactoryReady : kFactoryBusy);
        }
        for (UInt32 isp = 0; isp < kIspCount; ++isp) {
            const UInt32 start = coreOffset(ispRegister(isp, kIspStart));
            if (inside(start, 4, offset, length) && !refusesStart[isp])
                setQuadlet(coreOffset(ispRegister(isp, kIspRunning)), quadlet(start) & 1);
        }
        if (inside(nodeControllerOffset(kReboot), 4, offset, length) &&
            (quadlet(nodeControllerOffset(kReboot)) & 0xFFFF) == kRebootKey) {
            ++rebootCount;
            if (onReboot) onReboot();
        }
        return kIOReturnSuccess;
    }

    IOReturn lock(UInt64 offset, UInt32 size, UInt64 expected, UInt64 replacement, UInt64& old) override {
        if (IOReturn status = admit(offset, size); status != kIOReturnSuccess) return status;
        if (offset < kPrivateSpaceBytes) return kIOFireWireTypeError;
        UInt8* at = image.data() + offset;
        if (size == 8) {
            old = loadBig64(at);
            if (old == expected) storeBig64(at, replacement);
        } else {
            old = loadBig32(at);
            if (old == expected) storeBig32(at, static_cast<UInt32>(replacement));
        }
        return kIOReturnSuccess;
    }

private:
    static UInt32 factorySetOffset() { return kSpaces[kNodeApplicationSpace].offset + kFactorySetRegister; }
    // A read of the factory-set register while a request is under way: busy until the reads run out, then ready.
    void answerFactorySet() {
        if (factoryBusyReads > 0) {
            --factoryBusyReads;
        } else if (quadlet(factorySetOffset()) == kFactoryBusy) {
            setQuadlet(factorySetOffset(), kFactoryReady);
        }
    }
    // The sync output's sample period count: bus ticks (24.576 MHz) per sample of the rate of the source its
    // group selects, in 24 bits with 8 fractional bits dropped to whole ticks (48000 Hz: 512 << 8).
    UInt32 periodCount() const {
        constexpr UInt32 kRatesHz[] = {32000, 44100, 48000, 88200, 96000, 176400, 192000};
        constexpr UInt32 kTicksPerSecond = 24'576'000;
        const UInt32 group = quadlet(coreOffset(syncOutputRegister(kSyncOutGroupId))) & 0xFF;
        if (group != 0) return 0;  // the device has one group
        const UInt32 source = quadlet(coreOffset(syncGroupRegister(kSyncGroupCurrentSel))) & 0xFF;
        if (source >= kSyncSourceCount) return 0;
        const UInt32 sfc = quadlet(coreOffset(syncSourceRegister(source, kSyncSrcSfc)));
        for (UInt32 bit = 7; bit-- > 0;)
            if ((sfc >> bit) & 1) return ((kTicksPerSecond / kRatesHz[bit]) << 8) & 0x00FFFFFF;
        return 0;
    }
    static UInt32 nodeControllerOffset(UInt32 offset) { return kSpaces[kNodeControllerSpace].offset + offset; }
    static UInt32 enablerOffset() { return nodeControllerOffset(kEnablerAddress); }
    static UInt32 coreOffset(UInt32 offset) { return kSpaces[kCoreSpace].offset + offset; }

    // What every access meets first: a scripted answer, a busy register, an address no space covers, a block
    // longer than the device takes.
    IOReturn admit(UInt64 offset, UInt32 length) {
        for (auto it = scripted.begin(); it != scripted.end(); ++it) {
            if (it->offset && *it->offset != offset) continue;
            const IOReturn status = it->status;
            if (--it->times == 0) scripted.erase(it);
            return status;
        }
        if (std::find(busy.begin(), busy.end(), offset) != busy.end()) return kFWBusyErr;
        bool mapped = inside(offset, length, 0, kPrivateSpaceBytes);
        for (const SpaceRow& space : kSpaces) mapped = mapped || inside(offset, length, space.offset, space.size);
        if (!mapped) return kIOFireWireAddressError;
        if (length > 4 && largestBlock != 0 && length > largestBlock) return kIOFireWireTypeError;
        return kIOReturnSuccess;
    }
};

std::unique_ptr<DeviceModel> KsvDevice::makeModel() const { return std::make_unique<KsvModel>(*this); }

KsvModel::KsvModel(KsvDevice description) : m_description(std::move(description)) {}

KsvModel::~KsvModel() = default;

namespace {

void putNameRecord(std::vector<UInt8>& image, UInt32 at, const std::string& text) {
    // Header quadlet 0, the length, the text; the rest zero. A longer text keeps its first 31 bytes.
    const UInt32 length = std::min<UInt32>(static_cast<UInt32>(text.size()), kNameTextBytes);
    std::fill_n(image.begin() + at, kNameRecordBytes, UInt8{0});
    image[at + 4] = static_cast<UInt8>(length);
    std::copy_n(text.begin(), length, image.begin() + at + 5);
}

// The plug layout table from `at` on (it must end by `limit`): the layout count, then per layout a name
// offset (none) and the five sections, each length quadlet counting the bytes that follow it in its section.
// ISOCH_CH of a port at power-on: the transmitting ports (0 and 1) carry the valid bit and their channels from
// the description's first one; receiving ports have no channel until the computer gives them one.
UInt32 shippedChannel(const KsvDevice& d, UInt32 isp) {
    constexpr UInt32 kTransmittingPorts = 2;
    constexpr UInt32 kChannelValid = 0x8000;
    constexpr UInt32 kLastChannel = 63;
    if (isp >= kTransmittingPorts || d.firstOutputChannel + isp > kLastChannel) return 0;
    return kChannelValid | (d.firstOutputChannel + isp);
}

void writePlugLayoutTable(std::vector<UInt8>& image, UInt32 at, UInt32 limit,
                          std::span<const PlugLayoutRow> layouts) {
    std::vector<UInt32> q;
    auto section = [&q](UInt32 count, UInt32 itemQuadlets, auto&& items) {
        q.push_back(4 + 4 * count * itemQuadlets);
        q.push_back(count);
        items();
    };
    q.push_back(static_cast<UInt32>(layouts.size()));
    for (const PlugLayoutRow& layout : layouts) {
        q.push_back(0);
        section(static_cast<UInt32>(std::size(layout.isps)), kIspTypeEntryQuadlets, [&] {
            for (const IspTypeRow& r : layout.isps) {
                q.push_back(kIspTypeEntryQuadlets);
                q.push_back((UInt32{r.plugs} << 16) | r.start);
                q.push_back((UInt32{r.direction} << 24) | (UInt32{r.rates} << 16));
                q.push_back(0);  // no 16-bit values
            }
        });
        section(static_cast<UInt32>(std::size(layout.vtrs)), 2, [&] {
            for (const VtrTypeRow& r : layout.vtrs) {
                q.push_back((UInt32{r.plugs} << 16) | r.start);
                q.push_back((UInt32{r.direction} << 24) | (UInt32{r.rates} << 16) | r.subformats);
            }
        });
        auto offsets = [&](const auto& list) {
            section(static_cast<UInt32>(std::size(list)), 1, [&] {
                for (UInt32 offset : list) q.push_back(offset);
            });
        };
        offsets(kLayoutSyncSources);
        offsets(kLayoutSyncGroups);
        offsets(kLayoutSyncOutputs);
    }
    if (at + 4 * q.size() > limit) throw std::logic_error("the KSV plug layout table overruns the comm area");
    for (std::size_t i = 0; i < q.size(); ++i) storeBig32(image.data() + at + 4 * i, q[i]);
}

// Where a transmitting connection point sends at power-on: its port (ISP index), sequence and MIDI port.
struct TransmittingPlace {
    bool placed = false;
    UInt32 isp = 0;
    UInt32 sequence = 0;
    UInt32 subsequence = 0;
};

// The device lays out the streams it sends itself: in a layout, its transmitting connection points go to the
// layout's first transmitting port, the audio ones at sequences 0, 1, ... in table order, the MIDI ones behind
// the audio sequences, eight ports to a sequence (as the computer expects MIDI behind the audio). The layout the
// device starts in places them first; one it does not use takes its place from the first other layout that does.
std::array<TransmittingPlace, kVtrCount> transmittingPlaces(std::span<const PlugLayoutRow> layouts, UInt32 current) {
    constexpr UInt32 kPortsPerMidiSequence = 8;
    std::array<TransmittingPlace, kVtrCount> places{};
    auto place = [&places](const PlugLayoutRow& layout) {
        const auto port = std::find_if(std::begin(layout.isps), std::end(layout.isps),
                                       [](const IspTypeRow& r) { return (r.direction & kTransmits) != 0; });
        if (port == std::end(layout.isps)) return;
        auto transmitsMidi = [](const VtrTypeRow& r) { return (r.subformats & kMidiSubformats) != 0; };
        UInt32 audioSequences = 0;
        for (const VtrTypeRow& r : layout.vtrs)
            if ((r.direction & kTransmits) != 0 && !transmitsMidi(r)) audioSequences += r.plugs;
        UInt32 audio = 0;
        UInt32 midi = 0;
        for (const VtrTypeRow& r : layout.vtrs) {
            if ((r.direction & kTransmits) == 0) continue;
            for (UInt32 vtr = r.start; vtr < UInt32{r.start} + r.plugs; ++vtr) {
                TransmittingPlace at{true, port->start, audio, 0};
                if (transmitsMidi(r)) {
                    at.sequence = audioSequences + midi / kPortsPerMidiSequence;
                    at.subsequence = midi % kPortsPerMidiSequence;
                    ++midi;
                } else {
                    ++audio;
                }
                if (vtr < kVtrCount && !places[vtr].placed) places[vtr] = at;
            }
        }
    };
    if (current < layouts.size()) place(layouts[current]);
    for (const PlugLayoutRow& layout : layouts) place(layout);
    return places;
}

// The power-on image is written from these tables and the description; only the plug layouts, the port and
// connection-point blocks and the name records are written in loops.

// Where the core space's areas lie.
constexpr std::pair<UInt32, UInt32> kCoreAreas[] = {
    {kCoreIspOffset, kIspArea}, {kCoreVtrOffset, kVtrArea}, {kCoreSyncOffset, kSyncArea}, {kCoreCommOffset, kCommArea}};

// The sync sources: the local source and the SYT source (following ISP 2), both at 48 kHz and supporting
// 44.1 to 96 kHz; the mode is the source's index.
struct SyncSourceImage {
    const char* name;
    UInt32 sytIspId;
    UInt32 outputDelay;
};
constexpr UInt32 kSyncRate48k = 0x04;
constexpr UInt32 kSyncSupportedRates = 0x1E;
constexpr SyncSourceImage kSyncSourcesAtPowerOn[kSyncSourceCount] = {{"Internal", 0, 0}, {"SYT Sync", 2, 0x100}};

// Comm-area and node-controller registers that hold the description's value.
constexpr std::pair<UInt32, UInt32 KsvDevice::*> kCommFromDescription[] = {
    {kCommTransmissionMode, &KsvDevice::transmissionMode},
    {kCommTransmissionModesSupported, &KsvDevice::transmissionModesSupported},
    {kCommMaxTxSytOffset, &KsvDevice::maxTxSytOffset},
    {kCommMaxRxSytOffset, &KsvDevice::maxRxSytOffset},
    {kCommRxTargetPhase, &KsvDevice::rxTargetPhase},
    {kCommRxPhaseTolerance, &KsvDevice::rxPhaseTolerance},
};
constexpr std::pair<UInt32, UInt32 KsvDevice::*> kNodeControllerFromDescription[] = {
    {kTransporterMode, &KsvDevice::transporterMode},
    {kCurrentPlugLayout, &KsvDevice::currentPlugLayout},
};

// The node application space's factory-set registers.
constexpr std::pair<UInt32, UInt32> kFactorySet[] = {
    {kFactorySetOffset, kFactorySetRegister}, {kFactorySetAreaSize, kFactorySetAreaBytes},
    {kFactorySetRegister, kFactoryReady}};

}  // namespace

void KsvModel::install(Node& node, Bus& bus) {
    m_node = &node;
    m_bus = &bus;
    const KsvDevice& d = m_description;
    node.setContender(d.contender);

    RomDescription rom;
    rom.busInfo.guid = node.guid();
    rom.busInfo.maxRec = d.maxRec;
    rom.busInfo.linkSpeedCode = d.linkSpeedCode.value_or(static_cast<UInt32>(d.speed));
    rom.vendorId = kKsvVendor;
    rom.vendorName = d.vendorName;
    rom.modelId = kKsvModel;
    rom.modelName = d.modelName;
    UnitDescription unit;
    unit.specifierId = kKsvVendor;
    unit.softwareVersion = kKsvUnitVersion;
    unit.vendorId = kKsvVendor;
    unit.modelId = kKsvModel;
    unit.tarnVendor = kKsvVendor;
    unit.tarnModel = kKsvModel;
    rom.units.push_back(unit);
    node.setConfigRom(buildConfigRom(rom));

    m_window = std::make_shared<Window>();
    Window& w = *m_window;
    w.largestBlock = d.largestAcceptedBlock;
    for (std::size_t i = 0; i < 4; ++i) {
        w.setQuadlet(static_cast<UInt32>(8 * i), kSpaces[i].offset);
        w.setQuadlet(static_cast<UInt32>(8 * i + 4), kSpaces[i].size);
    }

    const UInt32 config = kSpaces[kConfigurationSpace].offset;
    w.setQuadlet(config + kCurrentBank, 0);
    w.setQuadlet(config + kNumBanks, d.banks);
    if (d.banks != 0) {
        w.setQuadlet(config + kFirstBankRecord, kShippedBankOffset);
        w.setQuadlet(config + kFirstBankRecord + 4, kShippedBankSize);
    }

    const UInt32 core = kSpaces[kCoreSpace].offset;
    for (const auto& [offset, area] : kCoreAreas) w.setQuadlet(core + offset, area);
    if (d.plugLayouts >= std::size(kPlugLayoutSets)) throw std::invalid_argument("no such KSV plug layout set");
    const PlugLayoutSet& layouts = kPlugLayoutSets[d.plugLayouts];
    writePlugLayoutTable(w.image, core + kCorePlugLayoutTable, core + kCommArea, layouts.layouts);
    const UInt32 attribute = d.plugAttribute << 16;
    constexpr UInt32 kSpeed400 = 2;
    for (UInt32 isp = 0; isp < kIspCount; ++isp) {
        for (UInt32 reg : {kIspStart, kIspWordClockId, kIspSytOffset, kIspSy})
            w.setQuadlet(core + ispRegister(isp, reg), attribute);
        w.setQuadlet(core + ispRegister(isp, kIspIsochChannel), attribute | shippedChannel(d, isp));
        w.setQuadlet(core + ispRegister(isp, kIspSpeed), attribute | kSpeed400);
    }
    // Connection points: the transmitting ones attached at their places, the receiving ones detached on ISP 0
    // (the computer attaches them); audio ones in multi-bit linear audio, MIDI ones MIDI capable.
    constexpr UInt32 kSubformatMultiBitLinear = 1;
    constexpr UInt32 kSubformatMidi = 5;
    constexpr UInt32 kAttached = 1;
    const auto places = transmittingPlaces(layouts.layouts, d.currentPlugLayout);
    for (UInt32 vtr = 0; vtr < kVtrCount; ++vtr) {
        const UInt32 name = kVtrNames + vtr * kNameRecordBytes;
        const bool midi = layouts.vtrs[vtr].midi;
        const TransmittingPlace& at = places[vtr];
        w.setQuadlet(core + vtrRegister(vtr, kVtrNameOffset), name);
        w.setQuadlet(core + vtrRegister(vtr, kVtrAttach), attribute | (at.placed ? kAttached : 0));
        w.setQuadlet(core + vtrRegister(vtr, kVtrIspId), attribute | at.isp);
        w.setQuadlet(core + vtrRegister(vtr, kVtrSequence), attribute | at.sequence);
        w.setQuadlet(core + vtrRegister(vtr, kVtrSubsequence), attribute | at.subsequence);
        w.setQuadlet(core + vtrRegister(vtr, kVtrSubformat),
                     attribute | (midi ? kSubformatMidi : kSubformatMultiBitLinear));
        putNameRecord(w.image, core + name, layouts.vtrs[vtr].name);
    }

    // Sync: the sources of kSyncSourcesAtPowerOn; the group selects the local one; the output takes the group.
    for (UInt32 source = 0; source < kSyncSourceCount; ++source) {
        const SyncSourceImage& image = kSyncSourcesAtPowerOn[source];
        const UInt32 name = kSyncNames + source * kNameRecordBytes;
        w.setQuadlet(core + syncSourceRegister(source, kSyncSrcNameOffset), name);
        w.setQuadlet(core + syncSourceRegister(source, kSyncSrcSfc), kSyncRate48k);
        w.setQuadlet(core + syncSourceRegister(source, kSyncSrcSytIspId), image.sytIspId);
        w.setQuadlet(core + syncSourceRegister(source, kSyncSrcMode), source);
        w.setQuadlet(core + syncSourceRegister(source, kSyncSrcOutputDelay), image.outputDelay);
        w.setQuadlet(core + syncSourceRegister(source, kSyncSrcSupportedSfc), kSyncSupportedRates);
        putNameRecord(w.image, core + name, image.name);
    }
    w.setQuadlet(core + syncGroupRegister(kSyncGroupCurrentSel), 0);
    w.setQuadlet(core + syncGroupRegister(kSyncGroupNumInputs), kSyncGroupInputs);
    for (UInt32 input = 0; input < kSyncGroupInputs; ++input)
        w.setQuadlet(core + syncGroupRegister(8 + 4 * input), input);
    w.setQuadlet(core + syncOutputRegister(kSyncOutGroupId), 0);

    const UInt32 comm = core + kCommArea;
    for (const auto& [offset, field] : kCommFromDescription) w.setQuadlet(comm + offset, d.*field);

    const UInt32 app = kSpaces[kNodeApplicationSpace].offset;
    for (const auto& [offset, value] : kFactorySet) w.setQuadlet(app + offset, value);
    w.factoryBusyAfterRequest = d.factoryBusyReads;

    const UInt32 nc = kSpaces[kNodeControllerSpace].offset;
    w.setEnabler(kFreeEnablerAddress);
    for (const auto& [offset, field] : kNodeControllerFromDescription) w.setQuadlet(nc + offset, d.*field);
    w.setQuadlet(nc + kNicknameOffset, kNicknameRecord);
    w.setQuadlet(nc + kFirmwareRevisionOffset, kFirmwareRevisionRecord);
    putNameRecord(w.image, nc + kNicknameRecord, d.nickname);
    putNameRecord(w.image, nc + kFirmwareRevisionRecord, d.firmwareRevision);

    // A reboot: the device leaves the bus (its claim gone) once the write is answered, and joins again when
    // it has started.
    w.onReboot = [this] {
        Bus* b = m_bus;
        const UInt64 guid = m_node->guid();
        const UInt32 rebootMs = m_description.rebootMs;
        b->events().scheduleInMs(0, [this, b, guid, rebootMs] {
            m_window->setEnabler(kFreeEnablerAddress);
            b->setPresent(guid, false);
            b->reset();
            b->events().scheduleInMs(rebootMs, [b, guid] {
                b->setPresent(guid, true);
                b->reset();
            });
        });
    };

    node.space().map(kWindowBase, kWindowBytes, m_window, "KSV register window");
}

void KsvModel::busReset(UInt32) { m_window->setEnabler(kFreeEnablerAddress); }

std::vector<Transmission> KsvModel::transmitting() const {
    std::lock_guard lock(m_bus->mutex());
    const Window& w = *m_window;
    const auto core = [&w](UInt32 offset) { return w.quadlet(kSpaces[kCoreSpace].offset + offset); };
    const auto layouts = kPlugLayoutSets[m_description.plugLayouts].layouts;
    const UInt32 current = w.quadlet(kSpaces[kNodeControllerSpace].offset + kCurrentPlugLayout);
    std::vector<Transmission> out;
    if (current >= layouts.size()) return out;  // no layout runs, so no port is set up to transmit
    for (const IspTypeRow& type : layouts[current].isps) {
        if ((type.direction & kTransmits) == 0) continue;
        for (UInt32 isp = type.start; isp < UInt32{type.start} + type.plugs && isp < kIspCount; ++isp) {
            const UInt32 channel = core(ispRegister(isp, kIspIsochChannel));
            if ((core(ispRegister(isp, kIspRunning)) & kIspRunningBit) == 0 || (channel & kIspChannelValid) == 0)
                continue;
            out.push_back({static_cast<UInt8>(channel & kIspChannelBits),
                           core(ispRegister(isp, kIspBandwidth)) & kIspBandwidthBits});
        }
    }
    return out;
}

const TransactionLog& KsvModel::log() const { return m_node->log(); }

void KsvModel::clearLog() {
    std::lock_guard lock(m_bus->mutex());
    m_node->clearLog();
}

UInt64 KsvModel::enablerAddress() const {
    std::lock_guard lock(m_bus->mutex());
    return m_window->enabler();
}

void KsvModel::setEnablerAddress(UInt64 address) {
    std::lock_guard lock(m_bus->mutex());
    m_window->setEnabler(address);
}

UInt32 KsvModel::quadlet(UInt32 windowOffset) const { return loadBig32(bytes(windowOffset, 4).data()); }

std::vector<UInt8> KsvModel::bytes(UInt32 windowOffset, UInt32 length) const {
    std::lock_guard lock(m_bus->mutex());
    if (UInt64{windowOffset} + length > kWindowBytes) throw std::out_of_range("outside the KSV register window");
    const auto from = m_window->image.begin() + windowOffset;
    return std::vector<UInt8>(from, from + length);
}

void KsvModel::setQuadlet(UInt32 windowOffset, UInt32 value) {
    std::vector<UInt8> data(4);
    storeBig32(data.data(), value);
    setBytes(windowOffset, data);
}

void KsvModel::setBytes(UInt32 windowOffset, const std::vector<UInt8>& data) {
    std::lock_guard lock(m_bus->mutex());
    if (UInt64{windowOffset} + data.size() > kWindowBytes) throw std::out_of_range("outside the KSV register window");
    std::copy(data.begin(), data.end(), m_window->image.begin() + windowOffset);
}

UInt32 KsvModel::identifyCount() const {
    std::lock_guard lock(m_bus->mutex());
    return m_window->identifyCount;
}

UInt32 KsvModel::rebootCount() const {
    std::lock_guard lock(m_bus->mutex());
    return m_window->rebootCount;
}

void KsvModel::refuseStart(UInt32 isp, bool refuse) {
    std::lock_guard lock(m_bus->mutex());
    m_window->refusesStart.at(isp) = refuse;
}

void KsvModel::setIspError(UInt32 isp, UInt32 error) {
    if (isp >= kIspCount) throw std::out_of_range("no such ISP");
    setQuadlet(kSpaces[kCoreSpace].offset + ispRegister(isp, kIspError), error);
}

void KsvModel::setVtrError(UInt32 vtr, bool error) {
    if (vtr >= kVtrCount) throw std::out_of_range("no such VTR");
    setQuadlet(kSpaces[kCoreSpace].offset + vtrRegister(vtr, kVtrError), error ? 1 : 0);
}

void KsvModel::setSyncOutError(UInt32 error) {
    setQuadlet(kSpaces[kCoreSpace].offset + syncOutputRegister(kSyncOutError), error);
}

void KsvModel::answerNext(IOReturn status, UInt32 times, std::optional<UInt32> windowOffset) {
    std::lock_guard lock(m_bus->mutex());
    if (times > 0) m_window->scripted.push_back({status, times, windowOffset});
}

void KsvModel::busyFor(UInt32 windowOffset, UInt32 ms) {
    std::lock_guard lock(m_bus->mutex());
    m_window->busy.push_back(windowOffset);
    std::weak_ptr<Window> window = m_window;
    m_bus->events().scheduleInMs(ms, [window, windowOffset] {
        if (auto w = window.lock()) w->busy.erase(std::find(w->busy.begin(), w->busy.end(), windowOffset));
    });
}

void KsvModel::shortTransferNext(UInt32 windowOffset, UInt32 bytes, UInt32 times) {
    std::lock_guard lock(m_bus->mutex());
    m_bus->faults().add(
        FaultRule::shortTransfer(bytes).onNode(m_node->guid()).at(kWindowBase + windowOffset).repeat(times));
}

}  // namespace fwsim

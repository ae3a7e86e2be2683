/*
 * Turns a device description into a node that answers on the bus. The constructor checks the
 * description, then install() publishes the ROM, fills the information area and maps one region
 * per port. The port table and the regions both take their addresses from portOffset(), so a host
 * that walks the tables arrives at mapped memory. With a boot delay the ROM is published twice:
 * first without the descriptor address, then again with it when the scheduled event fires.
 */
#include "fwsim/devices/asyncport/AsyncPortModel.h"

#include <stdexcept>

#include "fwsim/bus/Bus.h"
#include "fwsim/bus/Node.h"
#include "fwsim/devices/asyncport/AsyncPortLayout.h"
#include "fwsim/rom/RomDescription.h"

namespace fwsim {

using namespace asyncport;

std::unique_ptr<DeviceModel> AsyncPortDevice::makeModel() const { return std::make_unique<AsyncPortModel>(*this); }

AsyncPortModel::AsyncPortModel(AsyncPortDevice description) : m_description(std::move(description)) {
    // The port table starts at 0x100 and the nickname leaf at 0x200. A count and 21 entries take 4
    // + 21 x 12 = 256 bytes, so one more entry would run into the leaf.
    if (m_description.ports.size() > kMaxPorts) throw std::invalid_argument("asyncport: too many ports");
    // The leaf keeps the length in a single byte.
    if (m_description.nickname.size() > kMaxNicknameBytes) throw std::invalid_argument("asyncport: nickname too long");
    for (const AsyncPortEntry& port : m_description.ports)
        if (port.size == 0 || port.size > kMaxPortSize) throw std::invalid_argument("asyncport: port size");
}

UInt64 AsyncPortModel::portOffset(UInt32 port) { return kDescriptorBase + (UInt64{port} + 1) * kPortSpacing; }

void AsyncPortModel::install(Node& node, Bus& bus) {
    m_node = &node;
    m_booted = m_description.bootMs == 0;
    publishRom(m_booted);
    if (!m_booted) {
        // The event captures this, so the model has to outlive the boot delay.
        bus.events().scheduleInMs(m_description.bootMs, [this] {
            m_booted = true;
            publishRom(true);
        });
    }
    m_info = std::make_shared<MemoryRange>(kInfoAreaBytes, false);
    node.space().map(kDescriptorBase, kInfoAreaBytes, m_info, "async descriptor area");
    fillInfoArea();
    for (UInt32 i = 0; i < m_description.ports.size(); ++i) {
        auto port = std::make_shared<AsyncPortRegion>(bus, node, m_description.ports[i].size);
        node.space().map(portOffset(i), m_description.ports[i].size, port, "async port " + std::to_string(i));
        m_ports.push_back(port);
    }
}

void AsyncPortModel::publishRom(bool withDescriptor) {
    RomDescription rom;
    rom.busInfo.guid = m_node->guid();
    rom.busInfo.maxRec = m_description.maxRec;
    rom.vendorId = m_description.vendorId;
    rom.vendorName = m_description.vendorName;
    rom.modelId = m_description.modelId;
    rom.modelName = m_description.modelName;
    if (m_description.moduleDirectory)
        rom.module = ModuleDescription{m_description.moduleVendorId, "", m_description.moduleModelId, ""};
    UnitDescription unit;
    unit.specifierId = kUnitSpecifier;
    unit.softwareVersion = kUnitVersion;
    // Before boot the location is the pair 0, 0; afterwards it is 0xFFFFE1000000 and the end of
    // the area, 0xFFFFE1000400.
    const UInt64 base = withDescriptor ? kDescriptorBase : 0;
    unit.location = std::make_pair(base, base == 0 ? 0 : base + kInfoAreaBytes);
    rom.units.push_back(unit);
    m_node->setConfigRom(buildConfigRom(rom));
}

void AsyncPortModel::fillInfoArea() {
    m_info->setQuadlet(kDescriptorInfoOffsetAt, kInfoBlock);
    m_info->setQuadlet(kDescriptorFeatureOffsetAt, kFeatureTable);

    const std::string& nickname = m_description.nickname;
    // Counted from the information block, not from the base: 0x200 - 0x040 = 0x1C0.
    m_info->setQuadlet(kInfoBlock + kInfoNicknameOffsetAt, nickname.empty() ? 0 : kNicknameLeaf - kInfoBlock);
    m_info->setQuadlet(kNicknameLeaf, (UInt32{m_description.nicknameWidth} << 28) |
                                          (UInt32{m_description.nicknameCharacterSet & 0x0FFFu} << 16) |
                                          m_description.nicknameLanguage);
    std::vector<UInt8>& bytes = m_info->bytes();
    bytes[kNicknameLeaf + 4] = static_cast<UInt8>(nickname.size());
    for (std::size_t i = 0; i < nickname.size(); ++i) bytes[kNicknameLeaf + 5 + i] = static_cast<UInt8>(nickname[i]);

    // The revision feature first, then (when listed) the ports.
    UInt32 entries = 0;
    // Entries follow the 4-byte count, so the first lies at 0x084 and the second at 0x098. The
    // captured entries advances with each call and becomes the table's count below.
    const auto addFeature = [&](UInt32 feature, UInt32 first, UInt32 second, UInt32 third) {
        const UInt32 at = kFeatureTable + 4 + entries * kFeatureEntryBytes;
        m_info->setQuadlet(at, kMakerId);
        m_info->setQuadlet(at + 4, feature);
        m_info->setQuadlet(at + 8, first);
        m_info->setQuadlet(at + 12, second);
        m_info->setQuadlet(at + 16, third);
        ++entries;
    };
    addFeature(kRevisionFeatureId, kProtocolRevision, 0, 0);
    const auto portCount = static_cast<UInt32>(m_description.ports.size());
    // The first two values are the port table's distance from the feature table (0x080) and its
    // length in bytes, 28 for two ports.
    if (m_description.portFeature)
        addFeature(kPortFeatureId, kPortTable - kFeatureTable, 4 + portCount * kPortEntryBytes, kProtocolRevision);
    m_info->setQuadlet(kFeatureTable, entries);

    m_info->setQuadlet(kPortTable, portCount);
    for (UInt32 i = 0; i < portCount; ++i) {
        const UInt32 at = kPortTable + 4 + i * kPortEntryBytes;
        m_info->setQuadlet(at, m_description.ports[i].word);
        // The offset counts from the port table, so port 0 gives 0x1000 - 0x100 = 0xF00.
        m_info->setQuadlet(at + 4, static_cast<UInt32>(portOffset(i) - (kDescriptorBase + kPortTable)));
        // The size fills the upper half and leaves the spare bytes 0: 512 becomes 0x02000000.
        m_info->setQuadlet(at + 8, m_description.ports[i].size << 16);
    }
}

UInt32 AsyncPortModel::infoQuadlet(UInt32 offset) const { return m_info->quadlet(offset); }

void AsyncPortModel::setInfoQuadlet(UInt32 offset, UInt32 value) { m_info->setQuadlet(offset, value); }

}  // namespace fwsim

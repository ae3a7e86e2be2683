/*
 * Builds the node's ROM and registers in install and keeps shared pointers to the ranges it needs
 * later, so bus requests and the accessors work on the same bytes. install has to run first: until
 * then the bus and range pointers are null. The accessors lock the bus mutex, and transmitting
 * calls two of them while it holds that lock, so the mutex must be recursive. Data for the
 * claiming computer goes out through the bus, addressed by the claim register's current value.
 */
#include "fwsim/devices/testnode/TestNodeModel.h"

#include <cstring>
#include <functional>

#include "fwsim/bus/Bus.h"
#include "fwsim/devices/testnode/TestNodeRegisterMap.h"
#include "fwsim/rom/RomDescription.h"

namespace fwsim {

using namespace testnode;

namespace {

// The Tarn unit's identity: the maker's specifier id with the version that marks a Tarn device.

// A quadlet whose every write is reported; reads give the last value written.
class ReportingQuadlet : public RegisterRange {
public:
    explicit ReportingQuadlet(std::function<void(UInt32)> onWrite) : m_onWrite(std::move(onWrite)) {}
    IOReturn read(UInt64 offset, UInt32 length, UInt8* out) override {
        std::memcpy(out, m_bytes + offset, length);
        return kIOReturnSuccess;
    }
    IOReturn write(UInt64 offset, const UInt8* data, UInt32 length) override {
        std::memcpy(m_bytes + offset, data, length);
        // The callback gets the whole quadlet after the merge, even for a partial write: one byte
        // 0x05 at offset 3 of a zeroed register reports 0x00000005. Writing the same value again
        // is reported again.
        m_onWrite(loadBig32(m_bytes));
        return kIOReturnSuccess;
    }

private:
    UInt8 m_bytes[4] = {};
    std::function<void(UInt32)> m_onWrite;
};

}  // namespace

// The model gets its own copy of the description, so the TestNode may be gone before the model is.
std::unique_ptr<DeviceModel> TestNode::makeModel() const { return std::make_unique<TestNodeModel>(*this); }

TestNodeModel::TestNodeModel(TestNode description) : m_description(std::move(description)) {}

void TestNodeModel::install(Node& node, Bus& bus) {
    m_node = &node;
    m_bus = &bus;
    const TestNode& d = m_description;
    node.setContender(d.contender);

    // The guid comes from the node because the description's may be 0, which leaves the choice to
    // the network builder.
    node.setConfigRom(buildConfigRom(tarnDeviceRom({node.guid(), d.maxRec, static_cast<UInt32>(d.speed), d.vendorId,
                                                    d.vendorName, d.modelId, d.modelName, d.tarnVendor,
                                                    d.tarnModel})));

    AddressSpace& space = node.space();
    auto map = std::make_shared<MemoryRange>(kAddressMapBytes, false);
    // Eight bytes per space, offset first: the Tarn space, index 2, puts 0x1000 at byte 16 and
    // 0x200 at byte 20.
    for (std::size_t i = 0; i < 4; ++i) {
        map->setQuadlet(8 * i, kSpaces[i].offset);
        map->setQuadlet(8 * i + 4, kSpaces[i].size);
    }
    space.map(kAddressMapBase, kAddressMapBytes, map, "address map");
    space.mapMemory(kAddressMapBase + kSpaces[kBootSpace].offset, kSpaces[kBootSpace].size, "boot parameters");
    space.mapMemory(kAddressMapBase + kSpaces[kAppSpace].offset, kSpaces[kAppSpace].size, "application space");
    space.mapMemory(kAddressMapBase + kSpaces[kCoreSpace].offset, kCoreBackedBytes, "core space");
    auto version = std::make_shared<MemoryRange>(4, false);
    version->setQuadlet(0, d.coreVersion);
    // The register lies outside the backed start of the core space, at 0x100000 + 0xC0FFC0 =
    // 0xD0FFC0 from the address map's base, so it needs a mapping of its own.
    space.map(kAddressMapBase + kSpaces[kCoreSpace].offset + kCoreVersion, 4, version, "core-space version");

    m_enabler = std::make_shared<ClaimRegister>();
    m_inputPort = std::make_shared<ClaimRegister>();
    space.map(tarnRegister(kEnablerAddress), 8, m_enabler, "enabler address");
    space.map(tarnRegister(kInputPortAddress), 8, m_inputPort, "input-port address");
    // Four quadlets from 0x0C end at 0x1B, below the input-port address at 0x20.
    m_requests = space.mapMemory(tarnRegister(kFirstStreamRequest), 4 * kStreamRequestCount, "stream requests");
    m_sampleRate = space.mapMemory(tarnRegister(kSampleRate), 4, "sample rate");
    m_sampleRate->setQuadlet(0, kPowerUpSampleRate);
    // This callback and the next hold a plain pointer to the model, so the model has to live as
    // long as the node can take writes.
    space.map(tarnRegister(kSerialDataOut), 4,
              std::make_shared<ReportingQuadlet>([this](UInt32 v) { m_serialOut.push_back(v); }), "serial data out");
    space.map(tarnRegister(kIdentify), 4, std::make_shared<ReportingQuadlet>([this](UInt32) { ++m_identifyCount; }),
              "identify");
}

void TestNodeModel::busReset(UInt32) {
    // With Keep both claims survive the reset. Stream requests and the sample rate are left alone
    // in either case.
    if (m_description.claimAtReset == ClaimAtReset::Keep) return;
    m_enabler->set(kFreeAddress);
    m_inputPort->set(kFreeAddress);
}

std::vector<Transmission> TestNodeModel::transmitting() const {
    // Held over the whole loop, so that bandwidth and channel of a stream come from the same
    // moment.
    std::lock_guard lock(m_bus->mutex());
    std::vector<Transmission> out;
    for (UInt32 stream = 0; stream < kStreamRequestCount; ++stream) {
        const UInt16 units = bandwidthRequest(stream);
        const UInt16 channel = channelRequest(stream);
        // A request of 0x01400005 sends 320 units on channel 5. A zeroed request names channel 0
        // but has no bandwidth, so it stays silent.
        if (units != 0 && channel <= kLastChannel) out.push_back({static_cast<UInt8>(channel), units});
    }
    return out;
}

UInt64 TestNodeModel::enablerAddress() const {
    std::lock_guard lock(m_bus->mutex());
    return m_enabler->value();
}

UInt64 TestNodeModel::inputPortAddress() const {
    std::lock_guard lock(m_bus->mutex());
    return m_inputPort->value();
}

void TestNodeModel::setEnablerAddress(UInt64 address) {
    std::lock_guard lock(m_bus->mutex());
    m_enabler->set(address);
}

void TestNodeModel::setInputPortAddress(UInt64 address) {
    std::lock_guard lock(m_bus->mutex());
    m_inputPort->set(address);
}

UInt16 TestNodeModel::bandwidthRequest(UInt32 stream) const {
    std::lock_guard lock(m_bus->mutex());
    return stream < kStreamRequestCount ? static_cast<UInt16>(m_requests->quadlet(4 * stream) >> 16) : 0;
}

UInt32 TestNodeModel::sampleRate() const {
    std::lock_guard lock(m_bus->mutex());
    return m_sampleRate->quadlet(0);
}

UInt16 TestNodeModel::channelRequest(UInt32 stream) const {
    std::lock_guard lock(m_bus->mutex());
    // A stream index past the last gives 0, which is also a valid channel number; the bandwidth
    // request, 0 as well then, tells that no stream is meant.
    return stream < kStreamRequestCount ? static_cast<UInt16>(m_requests->quadlet(4 * stream)) : 0;
}

IOReturn TestNodeModel::sendInterrupt(UInt32 quadlet) {
    std::lock_guard lock(m_bus->mutex());
    const UInt64 to = m_enabler->value();
    // The top 16 bits of a claim are the node id to write to. All ones there mean unclaimed,
    // whatever the lower bits hold.
    if ((to >> 48) == 0xFFFF) return kIOReturnNotReady;
    return m_bus->execute(Request::writeQuadlet(static_cast<NodeId>(to >> 48), to & kOffsetMask, quadlet)
                              .from(m_node->nodeId()))
        .status;
}

IOReturn TestNodeModel::sendInputPort(const std::vector<UInt8>& bytes) {
    std::lock_guard lock(m_bus->mutex());
    // Checked before the claim, so data of a wrong length gives kIOReturnBadArgument even when
    // nobody has claimed the port.
    if (bytes.empty() || bytes.size() > 4) return kIOReturnBadArgument;
    const UInt64 to = m_inputPort->value();
    if ((to >> 48) == 0xFFFF) return kIOReturnNotReady;
    return m_bus->execute(Request::writeBlock(static_cast<NodeId>(to >> 48), to & kOffsetMask, bytes)
                              .from(m_node->nodeId()))
        .status;
}

}  // namespace fwsim

/*
 * Builds the computer's node from its description and hands out address ranges on it. install()
 * stores the node and bus and gives the node its ROM; it must run before any mapping, since every
 * mapping call uses both pointers. Ranges are placed one after another from m_nextOffset, which
 * only grows, so an unmapped offset is not handed out again.
 */
#include "fwsim/network/ComputerModel.h"

#include <cstring>

#include "fwsim/bus/Bus.h"
#include "fwsim/rom/RomDescription.h"

namespace fwsim {

namespace {

// Serves one client buffer as bus memory. Offsets are relative to the start of the space and are
// not checked here, so the caller must keep offset and length inside it.
class PseudoSpaceRange : public RegisterRange {
public:
    PseudoSpaceRange(UInt64 base, UInt8* store, std::shared_ptr<PseudoSpaceSink> sink)
        : m_base(base), m_store(store), m_sink(std::move(sink)) {}

    IOReturn read(UInt64 offset, UInt32 length, UInt8* out) override {
        std::memcpy(out, m_store + offset, length);
        return kIOReturnSuccess;
    }
    // A write without a known sender is reported to the sink as coming from node 0.
    IOReturn write(UInt64 offset, const UInt8* data, UInt32 length) override {
        return writeFrom(0, offset, data, length);
    }
    IOReturn writeFrom(NodeId source, UInt64 offset, const UInt8* data, UInt32 length) override {
        // The copy comes before the sink call, so a sink that looks at the store finds the new
        // bytes.
        std::memcpy(m_store + offset, data, length);
        if (m_sink) m_sink->written(source, m_base + offset, length);
        return kIOReturnSuccess;
    }

private:
    UInt64 m_base;
    UInt8* m_store;
    std::shared_ptr<PseudoSpaceSink> m_sink;
};

}  // namespace

ComputerModel::ComputerModel(Computer description) : m_description(std::move(description)) {}

void ComputerModel::install(Node& node, Bus& bus) {
    m_node = &node;
    m_bus = &bus;
    RomDescription rom;
    rom.busInfo.guid = m_description.guid;
    rom.busInfo.maxRec = m_description.maxRec;
    rom.busInfo.linkSpeedCode = static_cast<UInt32>(m_description.speed);
    rom.busInfo.busManagerCapable = true;
    // The top 24 bits of the GUID are the vendor: 0x000A270000000001 gives 0x000A27.
    rom.vendorId = static_cast<UInt32>(m_description.guid >> 40);
    rom.vendorName = m_description.vendorName;
    rom.modelName = m_description.modelName;
    rom.modelId = 0x000001;
    node.setConfigRom(buildConfigRom(rom));
}

UInt64 ComputerModel::mapRange(UInt32 length, std::shared_ptr<RegisterRange> range, std::string name) {
    std::lock_guard lock(m_bus->mutex());
    const UInt64 offset = m_nextOffset;
    m_node->space().map(offset, length, std::move(range), std::move(name));
    // Leaves the gap, then rounds up to a multiple of 0x100: a 0x10-byte range at 0x100000000 puts
    // the next one at 0x100000200.
    m_nextOffset = (offset + length + kPseudoSpaceGap + 0xFF) & ~UInt64{0xFF};
    return offset;
}

bool ComputerModel::unmapRange(UInt64 offset) {
    std::lock_guard lock(m_bus->mutex());
    if (!m_node->space().find(offset, 1)) return false;
    m_node->space().unmap(offset);
    return true;
}

UInt64 ComputerModel::mapPseudoSpace(UInt32 length, UInt8* backingStore, std::shared_ptr<PseudoSpaceSink> sink) {
    std::lock_guard lock(m_bus->mutex());
    // The range needs its own address before it is mapped. The lock is recursive and stays held
    // through mapRange, so that call picks this same offset.
    const UInt64 offset = m_nextOffset;
    mapRange(length, std::make_shared<PseudoSpaceRange>(offset, backingStore, std::move(sink)),
             "pseudo address space");
    ++m_spaces;
    return offset;
}

void ComputerModel::unmapPseudoSpace(UInt64 offset) {
    std::lock_guard lock(m_bus->mutex());
    // Counts down only when something was unmapped, so a repeated call leaves the count right.
    if (unmapRange(offset)) --m_spaces;
}

UInt64 ComputerModel::mapKernelRange(UInt32 length, std::shared_ptr<RegisterRange> range) {
    return mapRange(length, std::move(range), "kernel receive range");
}

void ComputerModel::unmapKernelRange(UInt64 offset) { unmapRange(offset); }

}  // namespace fwsim

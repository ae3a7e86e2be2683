#include "TarnBusResources.h"

#include <array>

#include "TarnWrap.h"

namespace {

// Room for the ids the lists answer; only the first interface and its first bus are looked at.
constexpr std::uint32_t kInterfaceRoom = 4;
constexpr std::uint32_t kBusRoom = 511;

// IEEE 1394 and IEEE 1212: the local bus's id in a node id's high ten bits, the node's physical id in the low six; a
// node's configuration ROM from 0xFFFF_F000_0400, its bus-information block's GUID in the quadlets at 0x40C (high)
// and 0x410 (low).
constexpr std::uint64_t kLocalBusNodeID = 0xFFC0;
constexpr std::uint64_t kPhysicalIDMask = 0x3F;
constexpr std::uint64_t kGuidHighAddress = 0xFFFFF000040Cull;
constexpr std::uint64_t kGuidLowAddress = 0xFFFFF0000410ull;

// The FireWire access objects made for one reading, closed and deleted however the reading ends.
class BusReading {
public:
    BusReading() { wrap_C1394_Create(&mRoot); }
    ~BusReading() {
        if (mBusOpen) wrap_C1394Bus_close(mBus);
        if (mBus != nullptr) wrap_C1394Bus_Delete(mBus);
        if (mInterfaceOpen) wrap_C1394Interface_close(mInterface);
        if (mInterface != nullptr) wrap_C1394Interface_Delete(mInterface);
        if (mRoot != nullptr) wrap_C1394_Delete(mRoot);
    }
    BusReading(const BusReading&) = delete;
    BusReading& operator=(const BusReading&) = delete;

    // The first bus of the first interface, opened; null when a step fails.
    WrapHandle Bus() {
        std::array<IEEE1394InterfaceObject*, kInterfaceRoom> interfaces{};
        std::uint32_t count = 0;
        if (mRoot == nullptr || wrap_GetInterfaceOIDList(mRoot, kInterfaceRoom, interfaces.data(), &count) != 0 ||
            count < 1) {
            return nullptr;
        }
        wrap_C1394Interface_Create(&mInterface, interfaces[0]);
        if (mInterface == nullptr || wrap_C1394Interface_open(mInterface) != 0) return nullptr;
        mInterfaceOpen = true;

        std::array<IEEE1394BusObject*, kBusRoom> buses{};
        count = 0;
        if (wrap_C1394Interface_GetBusOIDList(mInterface, kBusRoom, buses.data(), &count) != 0 || count < 1) {
            return nullptr;
        }
        wrap_C1394Bus_Create(&mBus, mInterface, buses[0]);
        if (mBus == nullptr || wrap_C1394Bus_open(mBus) != 0) return nullptr;
        mBusOpen = true;
        return mBus;
    }
    // The interface of the bus Bus() opened.
    WrapHandle Interface() const { return mInterfaceOpen ? mInterface : nullptr; }

private:
    WrapHandle mRoot = nullptr;
    WrapHandle mInterface = nullptr;
    WrapHandle mBus = nullptr;
    bool mInterfaceOpen = false;
    bool mBusOpen = false;
};

}  // namespace

std::optional<std::uint32_t> TarnReadBandwidthAvailable() {
    BusReading reading;
    WrapHandle bus = reading.Bus();
    std::uint32_t units = 0;
    std::uint32_t generation = 0;
    if (bus == nullptr || wrap_C1394Bus_GetBandwidthAvailable(bus, &units, &generation) != 0) return std::nullopt;
    return units;
}

std::optional<std::uint64_t> TarnReadNodeGuid(unsigned physicalID) {
    BusReading reading;
    WrapHandle bus = reading.Bus();
    std::uint32_t generation = 0;
    if (bus == nullptr || wrap_C1394Bus_GetBusGeneration(bus, &generation) != 0) return std::nullopt;
    const std::uint64_t node = (kLocalBusNodeID | (physicalID & kPhysicalIDMask)) << 48;
    std::uint32_t high = 0;
    std::uint32_t low = 0;
    if (wrap_C1394Interface_ReadQuadletAbsolute(reading.Interface(), node | kGuidHighAddress, generation, &high) != 0 ||
        wrap_C1394Interface_ReadQuadletAbsolute(reading.Interface(), node | kGuidLowAddress, generation, &low) != 0) {
        return std::nullopt;
    }
    return std::uint64_t{high} << 32 | low;
}

/*
 * Answers questions about a studio from its buses and the order of devices on each chain, and
 * builds a studio of a single device. The queries hand out pointers into the studio's own vectors,
 * so these hold only while the studio lives and no bus or device is added or removed. A device
 * passed in is known by its address: it has to come from the same studio, not be a copy. The chain
 * queries compare the nodes' speed field, not linkSpeed().
 */
#include "GeneratedStudio.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <stdexcept>

namespace tarn_test::studios {

// A kind with one speed has one bit set, and its place indexes kSpeedsMbps: kS400 is 4, of bit
// width 3, so index 2 and 400 Mbit/s. A slower node still caps it: a VTR08 at 100 gives 100.
int StudioDevice::linkSpeed() const {
    if (std::popcount(kind->speeds) != 1) return speed;
    return std::min(speed, kSpeedsMbps[std::bit_width(kind->speeds) - 1]);
}

const StudioDevice* GeneratedStudio::device(std::uint64_t guid) const {
    for (const StudioBus& bus : buses) {
        for (const StudioDevice& d : bus.devices) {
            if (d.guid == guid) return &d;
        }
    }
    return nullptr;
}

std::size_t GeneratedStudio::busOf(const StudioDevice& device) const {
    for (std::size_t bus = 0; bus < buses.size(); ++bus) {
        for (const StudioDevice& d : buses[bus].devices) {
            if (&d == &device) return bus;
        }
    }
    // One past the last bus: the device is not part of this studio.
    return buses.size();
}

std::vector<const StudioDevice*> GeneratedStudio::devices() const {
    std::vector<const StudioDevice*> all;
    for (const StudioBus& bus : buses) {
        for (const StudioDevice& d : bus.devices) all.push_back(&d);
    }
    return all;
}

std::vector<const StudioDevice*> GeneratedStudio::devicesOnBus(std::size_t bus, bool withPlugIn) const {
    std::vector<const StudioDevice*> found;
    if (bus >= buses.size()) return found;
    for (const StudioDevice& d : buses[bus].devices) {
        if (d.plugIn() == withPlugIn) found.push_back(&d);
    }
    return found;
}

std::vector<const StudioDevice*> GeneratedStudio::slowingDevices() const {
    std::vector<const StudioDevice*> slowing;
    for (const StudioBus& bus : buses) {
        const std::vector<StudioDevice>& chain = bus.devices;
        for (std::size_t i = 0; i < chain.size(); ++i) {
            int fastestBefore = bus.computerSpeed;
            for (std::size_t j = 0; j < i; ++j) fastestBefore = std::max(fastestBefore, chain[j].speed);
            // 0 stands for nothing behind the device, so the last of a chain never counts as
            // slowing. With the computer at 400 and devices at 200 and 400, the first is below 400
            // on both sides and is listed.
            int fastestAfter = 0;
            for (std::size_t j = i + 1; j < chain.size(); ++j) fastestAfter = std::max(fastestAfter, chain[j].speed);
            if (chain[i].speed < fastestBefore && chain[i].speed < fastestAfter) slowing.push_back(&chain[i]);
        }
    }
    return slowing;
}

std::vector<const StudioDevice*> GeneratedStudio::slowedDevices() const {
    std::vector<const StudioDevice*> slowed;
    for (const StudioBus& bus : buses) {
        int path = bus.computerSpeed;
        for (const StudioDevice& d : bus.devices) {
            // The path's speed can only fall along the chain: from 400, devices at 200 and 400
            // both get 200, and only the second is slowed.
            path = std::min(path, d.speed);
            if (path < d.speed) slowed.push_back(&d);
        }
    }
    return slowed;
}

std::vector<const StudioDevice*> GeneratedStudio::slowedBy(const StudioDevice& slower) const {
    std::vector<const StudioDevice*> slowed;
    for (const StudioBus& bus : buses) {
        bool behind = false;
        for (const StudioDevice& d : bus.devices) {
            if (behind && d.speed > slower.speed) slowed.push_back(&d);
            // Set after the test, so the slower device is not listed itself.
            behind = behind || &d == &slower;
        }
    }
    return slowed;
}

unsigned GeneratedStudio::commonRates() const {
    // Stays kAllRates when the first bus has no plug-in device; a QD4 with a ZK8 leaves 0xF & 0x3,
    // 44.1 and 48 kHz.
    unsigned rates = kAllRates;
    for (const StudioDevice* d : devicesOnBus(0, true)) rates &= d->kind->rates;
    return rates;
}

const DeviceKind& kindOfKey(const char* key) {
    for (const DeviceKind& kind : kDeviceKinds) {
        if (std::strcmp(kind.key, key) == 0) return kind;
    }
    throw std::invalid_argument(std::string("no device kind ") + key);
}

GeneratedStudio studioOfOneDevice(const DeviceKind& kind, int speed) {
    GeneratedStudio studio;
    StudioBus& bus = studio.buses.emplace_back();
    bus.computerGuid = 0x000A27005E0000A1;
    StudioDevice& device = bus.devices.emplace_back();
    // Kept by pointer, so the kind must outlive the studio, as the rows of kDeviceKinds do.
    device.kind = &kind;
    device.guid = kind.guidPrefix << 24 | 1;
    device.speed = speed;
    device.params = kind.params;
    if (kind.variation == Variation::VTR08Model) device.params = R"("model": 8, "version": "V1.0")";
    device.modelName = kind.modelName;
    return studio;
}

}  // namespace tarn_test::studios

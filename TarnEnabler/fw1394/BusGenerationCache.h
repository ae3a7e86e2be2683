// What the computer learnt from the bus in the current bus generation and may answer again without asking the
// bus: the configuration ROMs it read, and the values that its own compare-and-swaps left in the isochronous
// resource registers. A bus reset can change every one of them (nodes come and go, the resource manager's
// registers return to their initial values), so everything is kept with its generation and dropped as soon as
// another generation is asked for or the bus is recached.
#pragma once

#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "IEEE1394Objects.h"
#include "MacTypes.h"
#include "TarnSentinels.h"

namespace fw1394 {

class BusGenerationCache {
public:
    // Every value of an earlier generation goes; `generation` becomes the cache's.
    void enter(UInt32 generation) {
        if (generation == m_generation) return;
        clear();
        m_generation = generation;
    }
    void clear() {
        m_roms.clear();
        m_registers.clear();
        m_generation = VelmorTarn::kNoGeneration;
    }

    // A node's ROM image (host order, quadlet 0 first) read in that generation, or null.
    const std::vector<UInt32>* configROM(IEEE1394DeviceObject* node, UInt32 generation) const {
        if (generation != m_generation) return nullptr;
        const auto found = m_roms.find(node);
        return found == m_roms.end() ? nullptr : &found->second;
    }
    const std::vector<UInt32>& keepConfigROM(IEEE1394DeviceObject* node, UInt32 generation,
                                             std::vector<UInt32> image) {
        enter(generation);
        return m_roms[node] = std::move(image);
    }

    // The value a quadlet register was left holding by this computer's last swap in that generation.
    std::optional<UInt32> registerValue(UInt64 address, UInt32 generation) const {
        if (generation != m_generation) return std::nullopt;
        const auto found = m_registers.find(address);
        if (found == m_registers.end()) return std::nullopt;
        return found->second;
    }
    void keepRegisterValue(UInt64 address, UInt32 generation, UInt32 value) {
        enter(generation);
        m_registers[address] = value;
    }
    void forgetRegisterValue(UInt64 address) { m_registers.erase(address); }

private:
    UInt32 m_generation = VelmorTarn::kNoGeneration;
    std::map<IEEE1394DeviceObject*, std::vector<UInt32>> m_roms;
    std::map<UInt64, UInt32> m_registers;
};

}  // namespace fw1394

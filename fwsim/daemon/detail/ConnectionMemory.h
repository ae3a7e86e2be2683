// Internal to the daemon's server: the caller's memory that a user-client connection's kernel service reaches.
#pragma once

#include <algorithm>
#include <vector>

#include "fwsim/daemon/Messages.h"
#include "fwsim/kernel/KernelService.h"

namespace fwsim::daemon::detail {

// The caller's memory a connection's service reaches: the regions its calls brought, kept between calls, since a
// service may write into them later (a queued read that completes) and may keep the memory it was given. An
// address the kept regions do not hold whole is one the kernel cannot reach. What the service writes is marked,
// and goes back to the caller with the next answer or report.
class ConnectionMemory : public UserMemory {
public:
    // Takes in a call's regions; older copies they overlap are dropped (the caller maps each address once).
    void takeIn(const std::vector<wire::MemoryRegion>& regions) {
        for (const wire::MemoryRegion& region : regions) {
            const UInt64 end = UInt64{region.address} + region.bytes.size();
            m_kept.erase(std::remove_if(m_kept.begin(), m_kept.end(),
                                        [&](const Kept& kept) {
                                            const UInt64 keptEnd = UInt64{kept.region.address} + kept.region.bytes.size();
                                            return kept.region.address < end && region.address < keptEnd;
                                        }),
                         m_kept.end());
            m_kept.push_back(Kept{region, false});
        }
        // Regions the caller no longer sends are dropped oldest first, so a long-lived connection stays bounded.
        constexpr std::size_t kMaxKept = 4 * wire::kMaxMemoryRegions;
        if (m_kept.size() > kMaxKept) m_kept.erase(m_kept.begin(), m_kept.end() - kMaxKept);
    }

    // The call's regions as they are now; they need not come back in a report.
    void giveBack(std::vector<wire::MemoryRegion>& regions) {
        for (wire::MemoryRegion& region : regions) {
            for (Kept& kept : m_kept) {
                if (kept.region.address == region.address && kept.region.bytes.size() == region.bytes.size()) {
                    region.bytes = kept.region.bytes;
                    kept.written = false;
                }
            }
        }
    }

    // The regions written since they last went back, within the bounds of one message; the rest wait.
    std::vector<wire::MemoryRegion> takeWritten() {
        std::vector<wire::MemoryRegion> out;
        std::size_t bytes = 0;
        for (Kept& kept : m_kept) {
            if (!kept.written || out.size() == wire::kMaxMemoryRegions ||
                bytes + kept.region.bytes.size() > wire::kMaxMemoryBytes)
                continue;
            bytes += kept.region.bytes.size();
            out.push_back(kept.region);
            kept.written = false;
        }
        return out;
    }

    bool read(UInt32 address, UInt32 size, std::vector<UInt8>& out) const override {
        const std::size_t index = holding(address, size);
        if (index == kNone) return false;
        const wire::MemoryRegion& region = m_kept[index].region;
        const auto at = region.bytes.begin() + (address - region.address);
        out.assign(at, at + size);
        return true;
    }

    bool write(UInt32 address, const UInt8* data, UInt32 size) override {
        const std::size_t index = holding(address, size);
        if (index == kNone) return false;
        wire::MemoryRegion& region = m_kept[index].region;
        std::copy(data, data + size, region.bytes.begin() + (address - region.address));
        m_kept[index].written = true;
        return true;
    }

private:
    static constexpr std::size_t kNone = ~std::size_t{0};
    struct Kept {
        wire::MemoryRegion region;
        bool written = false;
    };

    std::size_t holding(UInt32 address, UInt32 size) const {
        for (std::size_t i = 0; i < m_kept.size(); ++i) {
            const wire::MemoryRegion& region = m_kept[i].region;
            if (address >= region.address && UInt64{address} + size <= UInt64{region.address} + region.bytes.size()) {
                return i;
            }
        }
        return kNone;
    }

    std::vector<Kept> m_kept;
};

}  // namespace fwsim::daemon::detail

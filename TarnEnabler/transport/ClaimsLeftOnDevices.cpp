// Claims of this computer's transporters that a device may still hold though no transporter owns them any more: a
// claim whose swap reached the device while its answer did not, a release the device did not answer, a transporter
// that went while it held the claim. Each is kept by the device's GUID with the bus generation it was left in; a bus
// reset ends every claim, so one of another generation is forgotten. A transporter that finds such a claim in the
// device's enabler-address register takes the device again as a free one: it is this computer's, not another
// program's.
#include "ClaimsLeftOnDevices.h"

#include <map>
#include <mutex>
#include <set>

namespace {

struct ClaimsLeft {
    UInt32 generation = 0;
    std::set<UInt64> addresses;
};

std::mutex& claimsMutex() {
    static std::mutex mutex;
    return mutex;
}

std::map<UInt64, ClaimsLeft>& claimsByDevice() {
    static std::map<UInt64, ClaimsLeft> claims;
    return claims;
}

}  // namespace

void noteClaimLeftOnDevice(UInt64 guid, UInt32 generation, UInt64 address) {
    const std::lock_guard lock(claimsMutex());
    ClaimsLeft& left = claimsByDevice()[guid];
    if (left.generation != generation) left = ClaimsLeft{generation, {}};
    left.addresses.insert(address);
}

bool isClaimLeftOnDevice(UInt64 guid, UInt32 generation, UInt64 address) {
    const std::lock_guard lock(claimsMutex());
    const auto left = claimsByDevice().find(guid);
    return left != claimsByDevice().end() && left->second.generation == generation &&
           left->second.addresses.count(address) != 0;
}

void forgetClaimsLeftOnDevice(UInt64 guid) {
    const std::lock_guard lock(claimsMutex());
    claimsByDevice().erase(guid);
}

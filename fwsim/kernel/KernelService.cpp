/*
 * Answers a user-client call with the failure scripted for its selector, or else through the
 * client, and empties the outputs of a failed call.
 */
#include "fwsim/kernel/KernelService.h"

namespace fwsim {

IOReturn KernelService::dispatch(UserClient& client, KernelCall& call, UserMemory& memory) {
    auto failure = m_failures.find(call.selector);
    if (failure != m_failures.end()) {
        call.status = failure->second.status;
        // With left at 2, the second failing call erases the entry; 0 is never counted down.
        if (failure->second.left != 0 && --failure->second.left == 0) m_failures.erase(failure);
    } else {
        call.status = client.externalMethod(call, memory);
    }
    if (call.status != kIOReturnSuccess) {
        call.scalarsOut.clear();
        call.structOut.clear();
    }
    return call.status;
}

void KernelService::failSelector(UInt32 selector, IOReturn status, UInt32 times) {
    m_failures[selector] = Failure{status, times};
}

}  // namespace fwsim

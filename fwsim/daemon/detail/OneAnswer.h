// Internal to the daemon's server: a request answered exactly once, whatever its handler does.
#pragma once

#include <exception>
#include <functional>
#include <string>

#include "MacErrors.h"
#include "fwsim/daemon/WireFormat.h"

namespace fwsim::daemon::detail {

// Runs a request's handler so that its client hears an answer, and one only: a client waits for the answer that
// carries its request's id, so a request left without one would hold the program that asked until it gives the
// daemon up, and a second answer would be taken for its next request's. A payload that does not decode (WireError)
// before an answer went out is refused as a bad argument, and the connection goes on. A fault of the daemon while
// answering (a kernel service or a device model that throws, whatever it throws, a malformed payload found after
// answering included) and a handler that returns without answering are that request's failure alone: refused
// with kIOReturnInternalError unless it was answered already. `answered` tells whether an answer went out;
// `refuse` sends the refusal. Returns what failed, for the daemon's log; empty when the handler answered by
// itself or the payload was refused.
inline std::string answerOnce(const std::function<void()>& handler, const std::function<bool()>& answered,
                              const std::function<void(IOReturn, const std::string&)>& refuse) {
    std::string failure;
    try {
        handler();
        if (!answered()) failure = "its handler returned without answering";
    } catch (const wire::WireError& error) {
        // A handler that found its payload malformed after it had answered is the daemon's fault.
        if (answered()) return error.what();
        refuse(kIOReturnBadArgument, error.what());
        return {};
    } catch (const std::exception& error) {
        failure = error.what();
    } catch (...) {
        failure = "an exception of unknown type";
    }
    if (!failure.empty() && !answered()) refuse(kIOReturnInternalError, "the daemon failed: " + failure);
    return failure;
}

}  // namespace fwsim::daemon::detail

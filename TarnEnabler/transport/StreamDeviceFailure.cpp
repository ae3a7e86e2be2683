/*
 * Keeps one record per process of the latest stream device failure, guarded by a mutex; a later
 * failure replaces an earlier one.
 */
#include "StreamDeviceFailure.h"

#include <cstdio>
#include <mutex>

#include "ETarnException.h"
#include "MacErrors.h"

namespace VelmorTarn {

namespace {

std::mutex& failureMutex() {
    static std::mutex mutex;
    return mutex;
}

// Built on first use, so it is ready even for a call made during static initialization.
std::optional<StreamDeviceFailure>& lastFailure() {
    static std::optional<StreamDeviceFailure> failure;
    return failure;
}

}  // namespace

bool StreamDeviceFailure::heldElsewhere() const { return call == "open" && status == kIOReturnExclusiveAccess; }

std::string StreamDeviceFailure::text() const {
    const std::string what = "The computer's stream device could not be used: " + call;
    if (status == kIOReturnSuccess) return what + ".";
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%08X", static_cast<unsigned>(status));
    return what + " answered " + hex + ".";
}

void noteStreamDeviceFailure(const char* call, IOReturn status) {
    std::lock_guard<std::mutex> lock(failureMutex());
    lastFailure() = StreamDeviceFailure{call, status};
}

void raiseStreamDeviceFailure(const char* call, IOReturn status) {
    // Noted first, because the raise does not return and a handler may then read the record.
    noteStreamDeviceFailure(call, status);
    raise<ETarnStreamingDriverError>();
}

std::optional<StreamDeviceFailure> lastStreamDeviceFailure() {
    std::lock_guard<std::mutex> lock(failureMutex());
    // The copy is made before the lock is released.
    return lastFailure();
}

}  // namespace VelmorTarn

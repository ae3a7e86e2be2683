/*
 * Keeps the pending flag of one command in step with its transaction. The completion clears it,
 * and so does a wait that manages to cancel. Otherwise the wait turns the event loop until the
 * completion arrives or time runs out.
 */
#include "C1394CommandVars.h"

#include <cstring>

#include "ByteOrder.h"
#include "CarbonEvents.h"
#include "IOFireWireLib.h"

C1394CommandVars::C1394CommandVars(C1394Command* ownerCommand, C1394CommandCallback completion, void* param)
    : owner(ownerCommand), callback(completion), parameter(param) {
    std::memset(reserved, 0xAA, sizeof reserved);
}

C1394CommandVars::~C1394CommandVars() {
    if (command != nullptr) (*command)->Release(command);
}

void C1394CommandVars::setData(std::uintptr_t word) {
    data = word;
    const auto quadlet = static_cast<UInt32>(word);
    QuadletToBusBytes(quadlet, dataQuadlet);
}

OSStatus C1394CommandVars::WaitForCallback() {
    if (!pending) return noErr;
    if (command == nullptr || (*command)->Cancel(command, kIOReturnAborted) == kIOReturnSuccess) {
        pending = 0;
        return noErr;
    }
    // The transaction can no longer be withdrawn: let the run loop deliver its completion, for a while.
    const UInt32 start = TickCount();
    while (pending) {
        EventRecord event{};
        WaitNextEvent(everyEvent, &event, 0, nullptr);
        if (!pending) break;
        // Unsigned subtraction survives a wrap of the tick count: 0x10 minus 0xFFFFFFF0 is 32.
        if (TickCount() - start > kWaitForCallbackTicks - 1) return kIOReturnTimeout;
    }
    return noErr;
}

void C1394CommandVars::Callback(void* state, int status) {
    auto* vars = static_cast<C1394CommandVars*>(state);
    if (vars == nullptr || vars->owner == nullptr) return;
    if (vars->command != nullptr) vars->transferred = (*vars->command)->GetTransferredBytes(vars->command);
    // Cleared before the callback runs, so a callback may submit the command again without losing
    // its new pending state.
    vars->pending = 0;
    if (vars->callback != nullptr) vars->callback(vars->owner, vars->parameter, status);
}

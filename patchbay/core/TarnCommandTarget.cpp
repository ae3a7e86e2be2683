#include "TarnCommandTarget.h"

#include <utility>

#include "LCommander.h"

namespace {
TarnCommandSender& Sender() {
    static TarnCommandSender sender;
    return sender;
}
}  // namespace

TarnCommandSender TarnSetCommandSender(TarnCommandSender sender) { return std::exchange(Sender(), std::move(sender)); }

// Without a target (no window yet) the command goes nowhere.
void TarnSendToTarget(std::int32_t command, void* param) {
    if (Sender()) Sender()(command, param);
    else if (LCommander* target = LCommander::GetTarget()) target->ProcessCommand(command, param);
}

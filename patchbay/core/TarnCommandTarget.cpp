#include "TarnCommandTarget.h"

#include <utility>

namespace {
TarnCommandSender& Sender() {
    static TarnCommandSender sender;
    return sender;
}
}  // namespace

TarnCommandSender TarnSetCommandSender(TarnCommandSender sender) { return std::exchange(Sender(), std::move(sender)); }

void TarnSendToTarget(std::int32_t command, void* param) {
    if (Sender()) Sender()(command, param);
}

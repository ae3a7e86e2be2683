// Commands the model sends up to the current target commander (the document's window). Until the windowed
// layer installs its sender, which hands the command to the target's ProcessCommand, commands go nowhere.
#pragma once

#include <cstdint>
#include <functional>

using TarnCommandSender = std::function<void(std::int32_t command, void* param)>;

// Installs the sender (an empty one drops commands); answers the one it replaces.
TarnCommandSender TarnSetCommandSender(TarnCommandSender sender);
void TarnSendToTarget(std::int32_t command, void* param);

// The main window's job command and its record: {job, argument}.
inline constexpr std::int32_t kTarnJobCommand = 10205;
struct TarnJobRecord {
    std::uint32_t job;
    std::uint32_t argument;
};

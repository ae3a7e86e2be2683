// Commands the model sends up to the current target commander (the document's window): by default to
// LCommander's target, which handles the command or hands it up its chain; a test or the windowed layer may
// install a sender of its own instead.
#pragma once

#include <cstdint>
#include <functional>

using TarnCommandSender = std::function<void(std::int32_t command, void* param)>;

// Installs the sender (an empty one restores the default); answers the one it replaces.
TarnCommandSender TarnSetCommandSender(TarnCommandSender sender);
void TarnSendToTarget(std::int32_t command, void* param);

// The main window's job command and its record: {job, argument}.
inline constexpr std::int32_t kTarnJobCommand = 10205;
struct TarnJobRecord {
    std::uint32_t job;
    std::uint32_t argument;
};
// 'GtBW': the application writes the bus bandwidth it last read (unsigned 32-bit) into the word param points to.
inline constexpr std::int32_t kTarnGetBandwidthCommand = 0x47744257;

// The progress bar of Apply and Update: a position from 0 to 1000 that moves while the main thread waits for
// the enabler. Its pace depends on the stage of the exchange, so that it slows down where the wait is long.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>

// The stage the main thread reports to the progress thread.
enum ProgressState : std::uint32_t {
    kProgressApplying = 1,   // Apply has started
    kProgressLoaded = 2,     // the enabler has finished loading
    kProgressUpdating = 3,   // Update is running
    kProgressStop = 4,       // stop now
};

inline constexpr std::uint32_t kProgressRange = 1000;
inline constexpr std::uint32_t kProgressFirstStep = 15;

// The step to add at position in that state, from the previous step.
std::uint32_t NextProgressStep(std::uint32_t position, std::uint32_t state, std::uint32_t step);

// The progress thread's run: shows each position (show) and waits (wait) until the position passes the range
// or the state says stop, then shows the end of the range.
void RunProgress(const std::atomic<std::uint32_t>& state, const std::function<void(std::uint32_t)>& show,
                 const std::function<void()>& wait);

/*
 * Moves a progress bar whose speed depends on how far it is and on a state that other threads may
 * change meanwhile. RunProgress reads the state afresh each round, lets NextProgressStep adapt the
 * step, shows the position, waits and then advances.
 */
#include "ProgressSteps.h"

namespace {

enum class StepChange { Reset, Plus1, Plus10, Minus1 };

// By position band (rows: below 300, 600, 800, 1000) and state (columns: 1, 2, 3).
constexpr std::uint32_t kBandEnds[] = {300, 600, 800, 1000};
constexpr StepChange kStepTable[4][3] = {
    {StepChange::Reset, StepChange::Plus1, StepChange::Plus10},
    {StepChange::Reset, StepChange::Reset, StepChange::Plus1},
    {StepChange::Minus1, StepChange::Minus1, StepChange::Plus1},
    {StepChange::Minus1, StepChange::Minus1, StepChange::Reset},
};
// A step brought down to nothing would stop the bar: it starts again from this.
constexpr std::uint32_t kRestartStep = 2;

}  // namespace

std::uint32_t NextProgressStep(std::uint32_t position, std::uint32_t state, std::uint32_t step) {
    if (state < kProgressApplying || state > kProgressUpdating) return step;
    // Band ends are exclusive: 299 is in band 0, 300 in band 1. The search stops at band 3, so a
    // position of 1000 or more uses the last row.
    std::size_t band = 0;
    while (band < 3 && position >= kBandEnds[band]) ++band;
    switch (kStepTable[band][state - 1]) {
        case StepChange::Reset: return kProgressFirstStep;
        case StepChange::Plus1: step += 1; break;
        case StepChange::Plus10: step += 10; break;
        case StepChange::Minus1: step -= 1; break;
    }
    // In state 1 at position 850, a step of 3 goes 2, 1, then 2 again instead of 0.
    return step == 0 ? kRestartStep : step;
}

void RunProgress(const std::atomic<std::uint32_t>& state, const std::function<void(std::uint32_t)>& show,
                 const std::function<void()>& wait) {
    std::uint32_t position = 0;
    std::uint32_t step = kProgressFirstStep;
    while (position < kProgressRange) {
        const std::uint32_t now = state.load();
        if (now == kProgressStop) break;
        step = NextProgressStep(position, now, step);
        show(position);
        wait();
        position += step;
    }
    // Reached after a stop as well as at the end, so the bar finishes full and a position past the
    // range is not shown.
    show(kProgressRange);
}

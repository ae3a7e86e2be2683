// The application's side of 'GtBW' for the model's bandwidth check: it answers with the bandwidth it last read
// from the bus, and counts the questions.
#pragma once

#include <cstdint>

#include "LCommander.h"
#include "TarnCommandTarget.h"

namespace patchbay_test {

class BandwidthAnswer : public LCommander {
public:
    bool ObeyCommand(CommandT command, void* param) override {
        if (command != kTarnGetBandwidthCommand) return false;
        ++asked;
        *static_cast<std::uint32_t*>(param) = units;
        return true;
    }
    std::uint32_t units = 4915;
    int asked = 0;
};

// The answer is the current target's while the object lives.
class StBandwidthTarget {
public:
    explicit StBandwidthTarget(BandwidthAnswer& answer) : m_previous(LCommander::sTarget) { LCommander::sTarget = &answer; }
    ~StBandwidthTarget() { LCommander::sTarget = m_previous; }
    StBandwidthTarget(const StBandwidthTarget&) = delete;
    StBandwidthTarget& operator=(const StBandwidthTarget&) = delete;

private:
    LCommander* m_previous;
};

}  // namespace patchbay_test

// The word-clock and sample-rate captions of the audio and word-clock boxes, and their master button's icons.
#pragma once

#include <cstdint>
#include <string>

#include "PPTypes.h"

class CTarnWClkNode;
class LView;

namespace nodeview {

// "MASTER-n", or "SLAVE-n" (with a leading blank when asked, as the audio box shows it when it is first set).
std::string ClockCaption(bool master, std::uint32_t clockNo, bool leadingBlank);
// Whole kilohertz as "%3d kHz", others with one decimal as "%3.1f kHz".
std::string RateCaption(std::uint32_t hertz);
// Shows the word-clock caption and the master button's icons of a box.
void ShowClockState(LView& box, const CTarnWClkNode* clock, bool disabled, bool leadingBlank);
// Shows the sample-rate caption of a box.
void ShowRate(LView& box, std::uint32_t hertz);

}  // namespace nodeview

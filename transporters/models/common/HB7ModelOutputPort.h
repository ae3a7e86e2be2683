// What the HB7 models with a word-clock output (QD4, RJ6) add to the family's output-port bits
// (HB7OutputPort.h): the time the device needs to settle on a new clock role, which SetWordClockMaster and the
// "WordClockMasterDelay" property report.
#pragma once

#include "HB7OutputPort.h"
#include "MacTypes.h"

namespace hb7model {

constexpr UInt32 kWordClockMasterDelayMs = 200;

}  // namespace hb7model

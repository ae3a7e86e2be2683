// Stand-in extensions of CoreMIDI for tests and the demo: what the MIDI server would show from outside.
#pragma once

#include "MacTypes.h"

// How many times MIDIRestart ran since the last reset.
UInt32 TarnMIDIRestartCount();
// Forgets every object and the restart count.
void TarnMIDIReset();

// Standard error as the program was started with. The enabler's service object may send the standard streams to
// /dev/null (unless its "EnableConsoleDebugOutput" is "1"), but a person must still read what the platform says
// (why there is no FireWire) and what the programs a program launches say: both go to this copy, taken when the
// platform is loaded, before any service exists.
#pragma once

#include <string>

namespace platform {

// The copy's descriptor (close-on-exec, above the standard three, so a program started with one of them closed
// still finds it closed); standard error itself where no copy could be taken.
int StartupStandardError();
// Writes the line there, whole (a line the system would not take is dropped).
void SayOnStartupStandardError(const std::string& line);

// Tests: the descriptor answered from now on (the caller keeps it open); -1 gives the copy back.
void SetStartupStandardErrorForTests(int descriptor);

}  // namespace platform

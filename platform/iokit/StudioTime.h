// The studio of a program started by hand keeps its own time, as hardware does: a device that restarts comes back
// on the bus when its time comes, whether or not the program asks the bus anything meanwhile. Without it a WV9
// board that restarted to take its host's name stayed away until the program's next transaction, and a program
// that waits for bus changes (the menu application's Devices menu) never saw it come back.
#pragma once

namespace fwsim {
class Network;
}

namespace iokitsim {

// From now on each event a device of the network schedules arms a one-shot timer of the main thread's run loop at
// its time, whose turn runs what is due on every bus of the network. The network lives as long as the process.
void KeepStudioTime(fwsim::Network& network);

}  // namespace iokitsim

// What the core's next bus-state check does (its next action, kept as an int).
#pragma once

enum NextAction : int {
    kNextLoad = 0,                // load a configuration when the network needs one
    kNextRecreateContainer = 1,   // make the bus container again (after a failed connection or rate change)
    kNextDeleteContainer = 2,     // give the network up
    kNextReloadAtRate = 3,        // load the configuration chosen for a new sample rate
    kNextRestoreRate = 4,         // load the configuration of the rate last applied again (after a failed change)
    kNextLoadAgain = 5,           // load the configuration again on the same container, whatever the network holds
};

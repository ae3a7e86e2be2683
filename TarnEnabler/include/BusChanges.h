// Bus changes reach the bus managers as notifications on the run loop of the thread that made them, the enabler's
// thread, and only when that loop runs. A program that must know the network as it is now, after a bus reset that
// may have come while it worked (a device that left is no longer listed, every device that stays is claimed again in
// the new generation), hears them first. A worker that holds the enabler's objects on loan (EnablerLoan.h) has no
// such notification on its own run loop: the bus managers hear what they have missed from the bus itself.
#pragma once

#include <vector>

#include "MacTypes.h"

namespace VelmorTarn {

class ITarnBusManager;
class ITarnDevice;
class ItCMS;

// Whether a bus manager's bus has moved on to a generation it has not heard. A bus that cannot tell its generation
// (it went) counts as changed.
bool busChangeNotHeard(const std::vector<ITarnBusManager*>& busManagers);

// One pass of this thread's run loop, which on the enabler's thread delivers the pending notifications (the
// program's own observers hear them too); then each bus manager whose bus has still moved on to a generation it has
// not heard brings its device map up to date. Never throws.
void hearBusChanges(const std::vector<ITarnBusManager*>& busManagers);

// A device whose streams a bus change stopped: it was connected, and after the change it did not start again, for the
// reason the enabler's code gives (1005 or 1012: another bus client took the bandwidth or the channels its streams
// held before they were taken again; 1002: it did not answer). The computer's own device stands for the computer's
// streams, which stop as a whole. Its connections stay, stopped: a program takes them down where it tells the person.
struct StoppedAtBusChange {
    ITarnDevice* device;
    ETarnCode why;
};

// Why a device's streams did not start again, as a person is told it: the bus had no room (1005: no bandwidth, 1012:
// no channel: another bus client took it first), the device did not answer (1002), or another failure.
enum class StoppedFor { NoRoom, NoAnswer, Other };
StoppedFor stoppedFor(ETarnCode why);

// What the last bus change each bus manager handled stopped, in the bus managers' order, each bus manager's computer
// first and then its devices by GUID: those not started since (by a connection, a load) and still listed. Until that
// bus manager handles its next change; a program reads it as it hears the change (the bus-change subject is raised
// after the handling).
std::vector<StoppedAtBusChange> stoppedAtBusChange(const std::vector<ITarnBusManager*>& busManagers);

// What a bus change stopped that a program is still to take down: the devices of stoppedAtBusChange still connected
// (one taken down already, or disconnected by the person since, is not told again), and the devices to disconnect for
// them, the computer aside: those stopped, or, where the computer's own streams stopped, every device connected (no
// link of the network runs then).
struct StoppedStreams {
    std::vector<StoppedAtBusChange> stopped;
    std::vector<ITarnDevice*> disconnected;
    bool computersStopped = false;
};
// Throws what the devices throw as they are asked.
StoppedStreams stoppedStillConnected(const std::vector<ITarnBusManager*>& busManagers);

// Takes them down: where the computer's streams stopped, the whole network (the service's disconnectAll), else each
// device disconnected from all its peers, so that no input listens where nothing of the network sends. Never throws:
// a failure is traced, and the other devices are taken down all the same.
void takeDownStoppedStreams(ItCMS& service, const StoppedStreams& stopped);

}  // namespace VelmorTarn

// Bus changes reach the bus managers as notifications on the run loop of the thread that made them, the enabler's
// thread, and only when that loop runs. A program that must know the network as it is now, after a bus reset that
// may have come while it worked (a device that left is no longer listed, every device that stays is claimed again in
// the new generation), hears them first. A worker that holds the enabler's objects on loan (EnablerLoan.h) has no
// such notification on its own run loop: the bus managers hear what they have missed from the bus itself.
#pragma once

#include <vector>

namespace VelmorTarn {

class ITarnBusManager;

// Whether a bus manager's bus has moved on to a generation it has not heard. A bus that cannot tell its generation
// (it went) counts as changed.
bool busChangeNotHeard(const std::vector<ITarnBusManager*>& busManagers);

// One pass of this thread's run loop, which on the enabler's thread delivers the pending notifications (the
// program's own observers hear them too); then each bus manager whose bus has still moved on to a generation it has
// not heard brings its device map up to date. Never throws.
void hearBusChanges(const std::vector<ITarnBusManager*>& busManagers);

}  // namespace VelmorTarn

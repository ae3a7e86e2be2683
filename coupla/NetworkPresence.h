// Whether the computer still has its FireWire network, and what the person is told when it has none. A simulated
// network whose daemon went, or fell silent for longer than the program waits, leaves the computer without a
// FireWire controller, as a Mac whose controller went away: no device is to blame then, and the person hears that
// the network has not answered rather than being told to power a device off and on.
#pragma once

#include <functional>

#include <QString>

// The computer's FireWire controllers as the enabler lists them: at least one.
bool fireWireNetworkPresent();
// Tests over recording fakes, whose network is not one of FireWire controllers, answer fireWireNetworkPresent
// themselves; null gives the question back to the enabler.
void answerNetworkPresenceWith(std::function<bool()> answer);

// "The simulated FireWire network has not answered."
QString networkSilentText();

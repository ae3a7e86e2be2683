// Whether the computer still has its FireWire network, and what the person is told when the application cannot
// work with it. A simulated network whose daemon went, or fell silent for longer than the program waits, leaves the
// computer without a FireWire controller, as a Mac whose controller went away: no device is to blame then, and the
// person hears that the network has not answered rather than being told to power a device off and on. Neither is a
// device to blame when another program holds the network, the computer's stream device failed or the studio's file
// could not be read: the enabler tells those causes (NetworkTrouble.h), and the start-up warning names them.
#pragma once

#include <functional>
#include <vector>

#include <QString>

#include "MacTypes.h"
#include "NetworkSending.h"
#include "NetworkTrouble.h"

// The computer's FireWire controllers as the enabler lists them: at least one.
bool fireWireNetworkPresent();
// The devices that did not answer when the network was read (VelmorTarn::NetworkSending), by GUID, in its order.
std::vector<UInt64> devicesThatDidNotAnswer(const VelmorTarn::NetworkSending& reading);
// Tests over recording fakes, whose network is not one of FireWire controllers, has no studio file of its own and
// whose devices no reading can ask, answer these questions themselves; null gives them back to the enabler.
void answerNetworkPresenceWith(std::function<bool()> answer);
void answerNetworkTroubleWith(std::function<VelmorTarn::NetworkTrouble(ETarnCode)> answer);
void answerDevicesThatDidNotAnswerWith(std::function<std::vector<UInt64>()> answer);

// "The simulated FireWire network has not answered."
QString networkSilentText();

// What the start-up warning says: the cause the enabler names for the failure the service threw while it made the
// bus managers (VelmorTarn::kNoFailure when it threw none there): another program holding the network, the
// computer's stream device that failed (the enabler's text for its code, then what failed), the studio's file that
// could not be read; else that the network has not answered when there is none, and the power-cycle advice when
// there is.
QString startUpWarningText(ETarnCode failure);

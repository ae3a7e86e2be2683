// The patch the demo makes on the studio by hand, as a user would in the menu application. Every recognised
// device gets connections: the word-clock master's clock goes to every other device, the computer's audio to
// each device's first input (MIDI where a device has no audio) and the master's first audio output to the
// computer; last the master's clock goes to the computer too, as the menu application clocks the computer from a
// device master once a device is connected to it. A scenario's patch section (PatchSection.h) sets the rate, the
// master and the connections instead.
// The computer runs its streams once a connection to or from it stands, as the menu application runs them.
#pragma once

#include <vector>

#include "PatchSection.h"

namespace VelmorTarn {
class ITarnBusManager;
class ITarnDevice;
}  // namespace VelmorTarn

namespace demo {

// The devices of the bus other than the computer, in the bus manager's order.
std::vector<VelmorTarn::ITarnDevice*> studioDevices(VelmorTarn::ITarnBusManager& busManager);
// Needs two devices. Throws std::runtime_error naming the entry of the patch and what is wrong: a device or plug
// the studio lacks, devices that cannot run at the rate (named with the rate each keeps), or a connection the
// enabler refuses, with the enabler's reason ("FILE: patch.connections[1]: KSV Device (0x4C7E1500000000C1) audio
// out 1 -> the computer's new stream "B": code 1011 (...)"); where the bus has no room for the streams a connection
// starts, the device whose streams they are: the source of a connection between devices, the device that joins the
// computer, or the computer when it runs its streams again ("code 1005 (... Computer (000a270000000001).)"). Other
// failures of the enabler come as its codes. A patch refused part way is taken back whole (PatchTakeBack.h), and
// the refusal says so after the reason ("; the demo took back the 2 connections the patch had made, leaving the
// network as it was"), with each step of the taking back that failed.
void patchStudio(VelmorTarn::ITarnBusManager& busManager, const PatchSection& section);

}  // namespace demo

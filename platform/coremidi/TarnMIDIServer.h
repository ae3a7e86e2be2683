// Stand-in extension: the MIDI server as tests, benchmarks and the demo drive it. It loads the MIDI driver bundles
// installed in "/Library/Audio/MIDI Drivers" (under the system root), starts and stops them on the calling thread
// (which plays the server's thread that manages drivers, so the drivers' notifications arrive on its run loop),
// sends to a destination through its driver as a client's MIDISend would, and records what the drivers deliver
// with MIDIReceived. The driver I/O thread runs its run loop from the first use until the process ends.
#pragma once

#include <vector>

#include "CoreMIDIServer.h"

inline constexpr const char kTarnMIDIDriversFolder[] = "/Library/Audio/MIDI Drivers";

// What MIDIReceived delivered: one entry per packet.
struct TarnMIDIReceipt {
    MIDIEndpointRef source = 0;
    MIDITimeStamp timeStamp = 0;
    std::vector<Byte> bytes;
};

// Loads every driver bundle ("*.plugin" or "*.bundle", in name order) that makes kMIDIDriverTypeID and answers
// the driver interface; answers how many drivers are loaded. Loading again adds nothing.
UInt32 TarnMIDIServerLoadDrivers();
// Loads the drivers when none is loaded, then calls FindDevices and Start of each driver not started yet with
// its device list; answers the first status that is not 0.
OSStatus TarnMIDIServerStart();
// Stop of each started driver.
void TarnMIDIServerStop();
// Stops the drivers that run and lets every driver go (its last reference); the bundles stay loaded.
void TarnMIDIServerUnloadDrivers();

// Sends the list to a destination as a client would: the driver of the destination's device gets it with the
// destination's two reference constants. kMIDIUnknownEndpoint when the destination has no loaded driver.
OSStatus TarnMIDIServerSend(MIDIEndpointRef destination, const MIDIPacketList* list);

// Runs everything queued on the driver I/O run loop now, and what that work queues in turn, before returning.
void TarnMIDIServerFlushIO();

std::vector<TarnMIDIReceipt> TarnMIDIServerReceived();
void TarnMIDIServerClearReceived();

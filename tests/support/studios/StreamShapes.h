// What a device of each kind sends once its output runs, as its plug-in programs it: a transporter starts every
// output stream of its device at once (the KSV's ports that carry sequences, the HB7 family's transmitters, the
// VTR08's one output; the test device's streams take no bandwidth), each stream with its audio and MIDI sequences,
// its overhead in allocation units and its data blocks per packet at the rate. And the computer's output streams,
// whose sequences are what the connections ask of it. Checked against the plug-ins on the simulator
// (tests/studios/BandwidthJudgeTest.cpp).
#pragma once

#include <vector>

#include "DeviceKinds.h"

namespace tarn_test::studios {

struct OutputStream {
    int sequences = 0;
    int overhead = 0;  // allocation units
    int blocks = 0;    // data blocks per packet
    bool allocates = true;  // its units are taken at the resource manager (its channel always is)
};

// The output streams of a device of the kind at the rate; none for a kind no plug-in drives.
std::vector<OutputStream> outputStreamsOf(const DeviceKind& kind, int rate);
// One output stream of the computer with that many sequences at the rate.
OutputStream computerOutputStream(int sequences, int rate);

}  // namespace tarn_test::studios

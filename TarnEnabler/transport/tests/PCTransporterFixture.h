// A computer with one test node on the simulated network and its computer-side transporter, plus helpers that
// create plugs of the computer the way the computer device does.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "CPCTransporter.h"
#include "ComputerOnSimulator.h"
#include "FailureOf.h"
#include "fwsim/kernel/StreamDeviceRecords.h"
#include "fwsim/testing/SimNetwork.h"

namespace pctest {

constexpr UInt32 kNone = 0xFFFFFFFF;
constexpr UInt32 kAudio = 0x40;
constexpr UInt32 kMIDI = 0x80;
constexpr UInt32 kClock = 0x1000;

struct MadeStream {
    UInt32 isochID = kNone;
    UInt32 sequence = kNone;
    UInt32 channel = kNone;
    UInt32 subSequence = kNone;
};

using tarn_test::failureOf;

class PCTransporterTest : public ::testing::Test {
protected:
    fwsim::SimNetwork net = fwsim::SimNetwork::withComputerAnd(fwsim::TestNode{});
    StagedSystemRoot root;
    ComputerOnSimulator computer;
    std::unique_ptr<CPCTransporter> transporter = std::make_unique<CPCTransporter>(&computer.bus(), 0);

    fwsim::StreamDevice& kernel() { return net.streamDevice(); }
    fwsim::IsochResourceManager& irm() { return net.irm(); }

    MadeStream create(bool input, UInt32 seqType, UInt32 dataType, UInt32 isochID, UInt32 sequence,
                      UInt32 subSequence, UInt32 rate, UInt32 channel, const std::string& name) {
        MadeStream made;
        made.isochID = transporter->CreateNewStream(input, seqType, dataType, isochID, sequence, subSequence, rate,
                                                    channel, &made.sequence, &made.channel, &made.subSequence,
                                                    "{" + name + "}", name);
        return made;
    }
    MadeStream outputAudio(const std::string& name, UInt32 isochID = kNone, UInt32 sequence = kNone,
                           UInt32 rate = 48000) {
        return create(false, 0, kAudio, isochID, sequence, kNone, rate, kNone, name);
    }
    MadeStream inputAudio(const std::string& name, UInt32 isochID, UInt32 channel, UInt32 sequence = 0) {
        return create(true, 0, kAudio, isochID, sequence, 0, 48000, channel, name);
    }

    // The kernel's audio stream by name, or null.
    const fwsim::StreamDevice::AudioStream* audioStream(const std::string& name) {
        for (const auto& [handle, stream] : kernel().audioStreams())
            if (stream.name == name) return &stream;
        return nullptr;
    }
    // Compare-and-swap transactions the resource manager (the test node) received at a register.
    std::size_t locksAt(UInt64 offset) {
        std::size_t n = 0;
        for (const auto& t : net.node(1).log())
            if (t.kind == fwsim::TxKind::Lock32 && t.offset == offset) ++n;
        return n;
    }
};

}  // namespace pctest

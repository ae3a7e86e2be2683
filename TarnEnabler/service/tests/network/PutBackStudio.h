// The studio of the put-back's tests (PutBackTest, PutBackUnderFaultsTest): two KSVs, A and B, and a VTR08, C, with
// whatever devices a test sets between A and C; B, last, is the root and keeps the resource registers through C's
// leaving. Its network: A's first output to B, A's second output and C's first to the computer, the computer to B's
// second input, A's clock to B and C; a test adds its own links before the computer's streams start.
//
//   startStudio(qd4);
//   connectStudio();
//   connectToComputer(plug(device(kQd4), kOut, kPlugTypeAudio), "From D");
//   startComputersStreams();
#pragma once

#include <set>

#include "HeardLinks.h"
#include "ServiceNetworkFixture.h"
#include "fwsim/devices/ksv/KsvDevice.h"
#include "fwsim/devices/vtr08/VTR08Device.h"

namespace tarn_test {

inline constexpr UInt64 kPutBackVtr08 = 0x7A30080000000002ull;

class PutBackStudio : public ServiceNetworkFixture {
protected:
    template <class... Between>
    void startStudio(const Between&... between) {
        start(fwsim::SimNetwork::withComputerAnd(fwsim::KsvDevice{.guid = kGuidA}, between...,
                                                 fwsim::VTR08Device{.guid = kPutBackVtr08},
                                                 fwsim::KsvDevice{.guid = kGuidB}));
    }
    void connectStudio() {
        VelmorTarn::ITarnDevice* a = device(kGuidA);
        VelmorTarn::ITarnDevice* b = device(kGuidB);
        VelmorTarn::ITarnDevice* c = device(kPutBackVtr08);
        plug(a, kOut, kPlugTypeAudio)->connect(plug(b, kIn, kPlugTypeAudio), false);
        plug(a, kOut, kPlugTypeWordClock)->connect(plug(b, kIn, kPlugTypeWordClock), false);
        plug(a, kOut, kPlugTypeWordClock)->connect(plug(c, kIn, kPlugTypeWordClock), false);
        connectToComputer(plug(a, kOut, kPlugTypeAudio, 1), "From A");
        connectToComputer(plug(c, kOut, kPlugTypeAudio), "From C");
        connectFromComputer(plug(b, kIn, kPlugTypeAudio, 1), "To B");
    }
    void startComputersStreams() {
        computer()->start(kOut);
        computer()->start(kIn);
    }

    // What the devices show the network holds, once what is pending has run.
    std::set<HeardLink> heard() {
        pump();
        return heardLinks(net(), busManager());
    }
    bool onTheBus(UInt64 guid) { return heard::nodeOf(net(), guid) != nullptr; }
    // The device leaves the bus, and the bus manager hears of it.
    void leaves(UInt64 guid) {
        net().bus().setPresent(guid, false);
        net().resetBus();
        pump();
        ASSERT_FALSE(onTheBus(guid));
        ASSERT_EQ(device(guid), nullptr);
    }
};

}  // namespace tarn_test

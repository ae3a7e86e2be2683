// The devices of the menu application's studio tests: one stream each way, eight audio channels and a MIDI port
// in it, sent on a channel of its own; the first two channels of each direction selected.
#pragma once

#include "SimulatedStudioFixture.h"

namespace tarn_test {

inline void scriptEightChannelDevices() {
    TestTransporters::script(kAnyNode, [](CTestTransporter& t) {
        t.script().removeLastStream(false);
        t.script().removeLastStream(true);
        t.script().halProperties["audioOutputChanMask"] = "AAAAAAAA";
        t.script().halProperties["selOutputChanMask"] = "AA------";
        t.script().halProperties["outputConnectionOrder"] = "A";
        t.script().halProperties["audioInputChanMask"] = "AAAAAAAA";
        t.script().halProperties["selInputChanMask"] = "AA------";
        t.script().halProperties["inputConnectionOrder"] = "A";
    });
}

}  // namespace tarn_test

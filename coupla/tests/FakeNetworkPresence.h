// The recording fakes' FireWire network, which no list of FireWire controllers shows and no studio file makes: while
// one of these lives, the menu application asks it whether the network is there, and why it cannot work with it
// (NetworkPresence.h): it is there while `present` says so, and the cause is `trouble`, whatever the failure.
#pragma once

#include "NetworkPresence.h"

namespace tarn_test {

struct FakeNetworkPresence {
    FakeNetworkPresence() {
        answerNetworkPresenceWith([this] { return present; });
        answerNetworkTroubleWith([this](ETarnCode) { return trouble; });
    }
    ~FakeNetworkPresence() {
        answerNetworkPresenceWith(nullptr);
        answerNetworkTroubleWith(nullptr);
    }
    FakeNetworkPresence(const FakeNetworkPresence&) = delete;
    FakeNetworkPresence& operator=(const FakeNetworkPresence&) = delete;

    bool present = true;
    VelmorTarn::NetworkTrouble trouble;
};

}  // namespace tarn_test

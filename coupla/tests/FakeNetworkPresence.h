// The recording fakes' FireWire network, which no list of FireWire controllers shows and no studio file makes: while
// one of these lives, the menu application asks it whether the network is there, and why it cannot work with it
// (NetworkPresence.h): it is there while `present` says so, the cause is `trouble`, whatever the failure, and the
// devices that did not answer a reading of it are `silent`.
#pragma once

#include <vector>

#include "NetworkPresence.h"

namespace tarn_test {

struct FakeNetworkPresence {
    FakeNetworkPresence() {
        answerNetworkPresenceWith([this] { return present; });
        answerNetworkTroubleWith([this](ETarnCode) { return trouble; });
        answerDevicesThatDidNotAnswerWith([this] { return silent; });
    }
    ~FakeNetworkPresence() {
        answerNetworkPresenceWith(nullptr);
        answerNetworkTroubleWith(nullptr);
        answerDevicesThatDidNotAnswerWith(nullptr);
    }
    FakeNetworkPresence(const FakeNetworkPresence&) = delete;
    FakeNetworkPresence& operator=(const FakeNetworkPresence&) = delete;

    bool present = true;
    VelmorTarn::NetworkTrouble trouble;
    std::vector<UInt64> silent;
};

}  // namespace tarn_test

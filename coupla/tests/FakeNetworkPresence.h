// The recording fakes' FireWire network, which no list of FireWire controllers shows: while one of these lives,
// the menu application asks it whether the network is there (NetworkPresence.h), and it is while `present` says so.
#pragma once

#include "NetworkPresence.h"

namespace tarn_test {

struct FakeNetworkPresence {
    FakeNetworkPresence() { answerNetworkPresenceWith([this] { return present; }); }
    ~FakeNetworkPresence() { answerNetworkPresenceWith(nullptr); }
    FakeNetworkPresence(const FakeNetworkPresence&) = delete;
    FakeNetworkPresence& operator=(const FakeNetworkPresence&) = delete;

    bool present = true;
};

}  // namespace tarn_test

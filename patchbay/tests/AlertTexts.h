// The messages of the alerts the answerer was asked, in order.
#pragma once

#include <string>
#include <vector>

#include "Answerer.h"

namespace patchbay_test {

inline std::vector<std::string> Alerts() {
    std::vector<std::string> texts;
    for (const platform::Question& q : platform::answerer::asked()) texts.push_back(q.text);
    return texts;
}

}  // namespace patchbay_test

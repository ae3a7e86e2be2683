// The messages of the alerts the answerer was asked, in order, as a person reads them: the marks that keep each name
// in its own direction (platform::IsolatedName) show nothing and are left out.
#pragma once

#include <string>
#include <vector>

#include "Answerer.h"
#include "BidiIsolation.h"

namespace patchbay_test {

inline std::vector<std::string> Alerts() {
    std::vector<std::string> texts;
    for (const platform::Question& q : platform::answerer::asked()) texts.push_back(platform::WithoutIsolation(q.text));
    return texts;
}

}  // namespace patchbay_test

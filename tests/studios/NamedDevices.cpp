#include "NamedDevices.h"

#include <regex>

#include "BidiIsolation.h"
#include "GuidWords.h"

namespace tarn_test::studios {

std::vector<NamedDevice> namedDevices(const std::string& said, const std::vector<const StudioDevice*>& among) {
    // The names as a person reads them: the marks that isolate each in its line show nothing.
    const std::string list = platform::WithoutIsolation(said);
    // A name: the model, then its nickname in quotes where it says more, then its GUID in brackets where another
    // device reads the same.
    static const std::regex kName(
        R"re((?:^|, | and )the ([^"(,]+?)(?: "([^"]*)")?(?: \((GUID [0-9a-f]{16})\))?(?=, | and |$))re");
    std::vector<NamedDevice> named;
    for (auto it = std::sregex_iterator(list.begin(), list.end(), kName); it != std::sregex_iterator(); ++it) {
        const std::smatch& match = *it;
        NamedDevice device{match.str(0), {}};
        for (const StudioDevice* candidate : among) {
            if (candidate->modelName != match.str(1)) continue;
            // Without a nickname in the name, the device has none that says more than its model.
            const bool plain = candidate->nickname.empty() || candidate->nickname == candidate->modelName;
            if (match[2].matched ? candidate->nickname != match.str(2) : !plain) continue;
            if (match[3].matched && platform::GuidWords(candidate->guid) != match.str(3)) continue;
            device.candidates.push_back(candidate);
        }
        named.push_back(device);
    }
    return named;
}

}  // namespace tarn_test::studios

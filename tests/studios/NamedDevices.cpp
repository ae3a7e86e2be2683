#include "NamedDevices.h"

#include "BidiIsolation.h"
#include "GuidWords.h"

namespace tarn_test::studios {

namespace {

constexpr const char* kThe = "the ";
// What comes between two names of the list.
constexpr const char* kBetween[] = {", ", " and "};
// What a device no model names goes by.
constexpr const char* kNoModel = "device";

bool at(const std::string& text, std::size_t position, const std::string& words) {
    return text.compare(position, words.size(), words) == 0;
}

// Where the next name of the list begins after `position`, past what comes between: the list's end where none
// follows.
std::size_t nextName(const std::string& list, std::size_t position) {
    for (const char* between : kBetween) {
        if (at(list, position, std::string(between) + kThe)) return position + std::string(between).size();
    }
    return list.size();
}

// Whether a name can end at `position`: the list ends there, or another name follows.
bool endsAName(const std::string& list, std::size_t position) {
    return position == list.size() || nextName(list, position) != list.size();
}

// Every way the program can name the device: without a nickname where it has none that says more than its model,
// each alone and with its GUID in brackets.
std::vector<std::string> namesOf(const StudioDevice& device, Naming naming) {
    const std::string guid = " (" + platform::GuidWords(device.guid) + ")";
    if (naming == Naming::ModelAlone) return {device.modelName, device.modelName + guid, kNoModel + guid};
    const bool plain = device.nickname.empty() || device.nickname == device.modelName;
    const std::string name = plain ? device.modelName : device.modelName + " \"" + device.nickname + "\"";
    return {name, name + guid};
}

}  // namespace

std::vector<NamedDevice> namedDevices(const std::string& said, const std::vector<const StudioDevice*>& among,
                                      Naming naming) {
    // The names as a person reads them: the marks that isolate each in its line show nothing.
    const std::string list = platform::WithoutIsolation(said);
    std::vector<NamedDevice> named;
    std::size_t position = 0;
    while (position < list.size()) {
        if (!at(list, position, kThe)) {
            named.push_back({list.substr(position), {}});
            break;
        }
        const std::size_t start = position + std::string(kThe).size();
        // The longest of the studio's names that the list holds here whole: followed by the list's end or the next
        // name.
        std::string longest;
        bool found = false;
        for (const StudioDevice* device : among) {
            for (const std::string& name : namesOf(*device, naming)) {
                if (at(list, start, name) && endsAName(list, start + name.size()) &&
                    (!found || name.size() > longest.size())) {
                    longest = name;
                    found = true;
                }
            }
        }
        if (!found) {
            // No device of the studio is named so: the words up to the next name.
            std::size_t end = start;
            while (end < list.size() && nextName(list, end) == list.size()) ++end;
            named.push_back({list.substr(start, end - start), {}});
            position = nextName(list, end);
            continue;
        }
        NamedDevice device{longest, {}};
        for (const StudioDevice* candidate : among) {
            for (const std::string& name : namesOf(*candidate, naming)) {
                if (name == longest) {
                    device.candidates.push_back(candidate);
                    break;
                }
            }
        }
        named.push_back(device);
        position = nextName(list, start + longest.size());
    }
    return named;
}

}  // namespace tarn_test::studios

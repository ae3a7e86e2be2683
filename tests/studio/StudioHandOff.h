// What a configuration file of the studio run says, as the run checks it: the devices by GUID, the connections
// between their plugs, each device's sample rate and name. The files are the programs' hand-off files in
// "$HOME/Tarn" (and the enabler's last-configuration pair there), in the enabler's configuration format.
#pragma once

#include <map>
#include <set>
#include <string>
#include <utility>

namespace studiotest {

// GUIDs as the configuration files write them: lower-case hexadecimal without leading zeros.
std::string guidText(std::string hex);

struct Configuration {
    // Reads the file; an unreadable or empty one holds nothing.
    static Configuration of(const std::string& file);

    // Every device, the computer's own included, by GUID.
    std::set<std::string> devices;
    // Connections as pairs of plug locators (source, destination), and as pairs of device GUIDs: all of them, and
    // by the source plug's type as the file names it ("audio", "midi", "clock").
    std::set<std::pair<std::string, std::string>> links;
    std::set<std::pair<std::string, std::string>> deviceLinks;
    std::map<std::string, std::set<std::pair<std::string, std::string>>> deviceLinksOfType;
    // By device GUID, the computer's own included: the sample rate its profile gives (empty for none) and the name the
    // user gave it.
    std::map<std::string, std::string> rates;
    std::map<std::string, std::string> nicknames;
    // By device GUID: where the patchbay's document places its box in the audio panel ("x,y"; empty for none).
    std::map<std::string, std::string> audioPositions;
    // The GUID of the device of that model ("QD4"), empty when there is none.
    std::string deviceOfModel(const std::string& model) const;

    std::map<std::string, std::string> models;  // GUID -> model
};

}  // namespace studiotest

// The menu application on a simulated studio, as a person uses it before the patchbay starts: Preferences' rate
// with nothing connected, each device's "Connect to Mac" in turn, the configuration saved; then it ends. And a
// configuration file's links as a person would check them, each end the plug of the file it names, and as the
// network holds them.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <cctype>
#include <cstdint>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <QString>

#include "CTarnBusContainer.h"
#include "ITarnDevice.h"
#include "ItCMS.h"
#include "WrapNetworkFixture.h"

namespace document_test {

// The clock source chosen in the menu application's Preferences: "Internal (Mac)", or "External", the first device
// the Preferences list, whose clock the computer and every device joined after it then follow.
enum class ClockSource { Computer, External };

// Joins the devices to the computer at the rate and on the clock source, in that order, and saves the configuration
// to file; then, where given, does more before the menu application ends.
inline void JoinInMenuApplication(UInt32 rate, const std::vector<std::uint64_t>& guids, const std::string& file,
                                  ClockSource clock = ClockSource::Computer,
                                  const std::function<void(CTarnBusContainer&)>& then = {}) {
    VelmorTarn::ItCMS* service = VelmorTarn::createtCMS();
    {
        CTarnBusContainer container(service);
        container.setSampleRate(rate);
        std::vector<VelmorTarn::ITarnDevice*> devices;
        container.getAllDevices(devices);
        if (clock == ClockSource::External) {
            const auto first = std::find_if(devices.begin(), devices.end(),
                                            [](VelmorTarn::ITarnDevice* d) { return !d->isStreamingDriver(); });
            ASSERT_NE(first, devices.end()) << "no device to follow";
            container.setClockMaster(*first);
        }
        for (std::uint64_t guid : guids) {
            const auto found = std::find_if(devices.begin(), devices.end(), [&](VelmorTarn::ITarnDevice* d) {
                return !d->isStreamingDriver() && d->getGUID() == guid;
            });
            ASSERT_NE(found, devices.end()) << std::hex << guid;
            container.connectDeviceToStreamingDriver(*found, container.streamingDriver(), false, 0, 1);
        }
        ASSERT_TRUE(container.saveConfiguration(QString::fromStdString(file)));
        if (then) then(container);
    }
    VelmorTarn::releaseCMS();
}

// An endpoint id as both programs and the network compare it: lower-case, without braces.
inline std::string Endpoint(std::string id) {
    id.erase(std::remove_if(id.begin(), id.end(), [](char c) { return c == '{' || c == '}'; }), id.end());
    std::transform(id.begin(), id.end(), id.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return id;
}

// A file's links ("Patch" elements), each end resolved to the plug of the file its endpoint names:
// "<device> <type> <direction> <endpoint>", the device its GUID text or "computer" for the streaming driver;
// "nowhere <endpoint>" for an end no plug of the file has. Those from a word-clock output apart as well.
struct FileLinks {
    std::multiset<std::string> all;
    std::multiset<std::string> clock;
    std::size_t nowhere = 0;  // ends that name no plug of the file
};

inline FileLinks LinksOf(const std::string& text) {
    const auto attribute = [](const std::string& line, const char* name) {
        const std::regex pattern(std::string("[ <]") + name + "=\"([^\"]*)\"");
        std::smatch match;
        return std::regex_search(line, match, pattern) ? match[1].str() : std::string();
    };
    struct Plug {
        std::string text;
        bool clockOutput = false;
    };
    std::map<std::string, Plug> plugs;
    std::vector<std::pair<std::string, std::string>> patches;
    std::istringstream lines(text);
    std::string device;
    for (std::string line; std::getline(lines, line);) {
        if (line.find("<IEEE1394Device ") != std::string::npos) {
            device = attribute(line, "model") == "Streaming Driver" ? "computer" : attribute(line, "GUID");
        } else if (line.find("<TarnDevicePlug ") != std::string::npos) {
            const std::string type = attribute(line, "plugType");
            const std::string direction = attribute(line, "direction");
            const std::string endpoint = Endpoint(attribute(line, "uniqueStreamEndpointID"));
            plugs[endpoint] = {device + " " + type + " " + direction + " " + endpoint,
                               type == "clock" && direction == "out"};
        } else if (line.find("<Patch ") != std::string::npos) {
            patches.emplace_back(Endpoint(attribute(line, "srcEndPointLocator")),
                                 Endpoint(attribute(line, "destEndPointLocator")));
        }
    }
    FileLinks links;
    const auto end = [&](const std::string& endpoint) {
        const auto found = plugs.find(endpoint);
        if (found != plugs.end()) return found->second.text;
        ++links.nowhere;
        return "nowhere " + endpoint;
    };
    for (const auto& [from, to] : patches) {
        const std::string link = end(from) + " -> " + end(to);
        links.all.insert(link);
        const auto output = plugs.find(from);
        if (output != plugs.end() && output->second.clockOutput) links.clock.insert(link);
    }
    return links;
}

// A file's links by their endpoints alone, as the network's connections name them.
inline std::set<std::pair<std::string, std::string>> EndpointLinksOf(const std::string& text) {
    static const std::regex patch(R"re(<Patch srcEndPointLocator="([^"]*)" destEndPointLocator="([^"]*)")re");
    std::set<std::pair<std::string, std::string>> links;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), patch); it != std::sregex_iterator(); ++it) {
        links.emplace(Endpoint((*it)[1]), Endpoint((*it)[2]));
    }
    return links;
}

// The network's connections by their endpoints alone.
inline std::set<std::pair<std::string, std::string>> EndpointLinksOf(const std::set<tarn_test::Connection>& held) {
    std::set<std::pair<std::string, std::string>> links;
    for (const tarn_test::Connection& c : held) links.emplace(Endpoint(std::get<1>(c)), Endpoint(std::get<3>(c)));
    return links;
}

}  // namespace document_test

/*
 * Turns a configuration file into sets and maps the tests can compare, using regular expressions
 * and plain text search, not an XML parser. Configuration::of() goes over the text three times,
 * and the order matters: transporters give the sample rates, devices then look up their rate and
 * register their plugs, and patches are last resolved to devices through those plugs. GUIDs pass
 * through guidText(), so that different spellings of one GUID meet under one key.
 */
#include "StudioHandOff.h"

#include <cctype>
#include <regex>

#include "StudioProcesses.h"

namespace studiotest {

namespace {

// The value of an attribute in an element's attribute text; empty when it has none.
std::string attribute(const std::string& attributes, const std::string& name) {
    // The name must follow white space or the start of the text, so asking for "model" does not
    // find the end of a longer name such as "submodel".
    const std::regex pattern("(?:^|\\s)" + name + "=\"([^\"]*)\"");
    std::smatch match;
    return std::regex_search(attributes, match, pattern) ? match[1].str() : std::string();
}

// Each element of that name: its attribute text and its content.
template <class Visit>
void eachElement(const std::string& text, const std::string& name, Visit visit) {
    // The space after the name keeps "Transporter" from matching a longer element name that begins
    // the same way; an element without attributes is therefore not visited.
    const std::string open = "<" + name + " ";
    const std::string close = "</" + name + ">";
    for (std::size_t at = text.find(open); at != std::string::npos; at = text.find(open, at + 1)) {
        const std::size_t attributesEnd = text.find('>', at);
        if (attributesEnd == std::string::npos) return;
        const std::size_t end = text.find(close, attributesEnd);
        // With no closing tag left, the content runs to the end of the text.
        const std::size_t contentEnd = end == std::string::npos ? text.size() : end;
        visit(text.substr(at + open.size(), attributesEnd - at - open.size()),
              text.substr(attributesEnd + 1, contentEnd - attributesEnd - 1));
    }
}

}  // namespace

std::string guidText(std::string hex) {
    for (char& c : hex) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const std::size_t first = hex.find_first_not_of('0');
    // "000A27" becomes "a27"; an empty text and one of zeros alone both become "0", so the result
    // is never empty.
    return first == std::string::npos ? "0" : hex.substr(first);
}

Configuration Configuration::of(const std::string& file) {
    const std::string text = readFile(file);
    Configuration configuration;
    // Each device's transporter profile, by the id the device names it with.
    std::map<std::string, std::string> rateOfTransporter;
    eachElement(text, "Transporter", [&](const std::string& attributes, const std::string& content) {
        std::smatch rate;
        if (std::regex_search(content, rate, std::regex("profileSampleRate=\"([0-9]*)\""))) {
            rateOfTransporter[attribute(attributes, "halID")] = rate[1].str();
        }
    });
    std::map<std::string, std::string> ownerOfPlug;
    std::map<std::string, std::string> typeOfPlug;
    eachElement(text, "IEEE1394Device", [&](const std::string& attributes, const std::string& content) {
        const std::string guid = guidText(attribute(attributes, "GUID"));
        configuration.devices.insert(guid);
        configuration.models[guid] = attribute(attributes, "model");
        configuration.nicknames[guid] = attribute(attributes, "nickName");
        std::smatch at;
        if (std::regex_search(content, at, std::regex("<AudioPosition x=\"(-?[0-9]+)\" y=\"(-?[0-9]+)\""))) {
            configuration.audioPositions[guid] = at[1].str() + "," + at[2].str();
        }
        // A device names its transporter; the computer names its own (the computer-side transporter) otherwise.
        std::string transporter = attribute(content, "associatedDeviceTransporter");
        if (transporter.empty()) transporter = attribute(content, "associatedPCTransporter");
        // The count() test comes first because operator[] would add an entry for an unknown
        // transporter; such a device gets an empty rate.
        configuration.rates[guid] = rateOfTransporter.count(transporter) != 0 ? rateOfTransporter[transporter] : "";
        const std::regex plug("<TarnDevicePlug ([^>]*)>");
        for (auto it = std::sregex_iterator(content.begin(), content.end(), plug); it != std::sregex_iterator(); ++it) {
            const std::string endpoint = attribute((*it)[1].str(), "uniqueStreamEndpointID");
            ownerOfPlug[endpoint] = guid;
            typeOfPlug[endpoint] = attribute((*it)[1].str(), "plugType");
        }
    });
    const std::regex patch("<Patch srcEndPointLocator=\"([^\"]+)\" destEndPointLocator=\"([^\"]+)\"");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), patch); it != std::sregex_iterator(); ++it) {
        const std::string source = (*it)[1].str();
        const std::string destination = (*it)[2].str();
        configuration.links.insert({source, destination});
        // A locator that no device listed as its plug gives an empty GUID here, so the connection
        // still shows up in the set instead of vanishing.
        configuration.deviceLinks.insert({ownerOfPlug[source], ownerOfPlug[destination]});
        // The source plug alone decides the type; the destination's is not compared.
        configuration.deviceLinksOfType[typeOfPlug[source]].insert({ownerOfPlug[source], ownerOfPlug[destination]});
    }
    return configuration;
}

std::string Configuration::deviceOfModel(const std::string& model) const {
    for (const auto& [guid, name] : models) {
        if (name == model) return guid;
    }
    return {};
}

}  // namespace studiotest

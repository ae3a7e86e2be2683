#include "ComparableContent.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <set>
#include <sstream>
#include <vector>

namespace {

// An id as the writers put it: 8-4-4-4-12 hexadecimal digits in braces.
constexpr std::size_t kGroupLengths[] = {8, 4, 4, 4, 12};
constexpr std::size_t kIdLength = 38;  // with the braces and the four hyphens

constexpr char kLinkStart[] = "<Patch ";
constexpr char kPlugStart[] = "<TarnDevicePlug ";
constexpr char kPlugEnd[] = "</TarnDevicePlug>";
// The computer's plugs, and only they, carry the streaming driver's description.
constexpr char kComputerPlugStart[] = "<TarnPCPlug ";
constexpr char kClockOutput[] = R"(plugType="clock" direction="out")";
constexpr char kEndpoint[] = "uniqueStreamEndpointID=";
constexpr char kSource[] = "srcEndPointLocator=";
// What every link from a word-clock output of the computer's names as its source.
constexpr char kAnyComputerClockOutput[] = R"("{computer's clock output}")";

bool IsLink(const std::string& line) {
    const std::size_t start = line.find_first_not_of(" \t");
    return start != std::string::npos && line.compare(start, std::size(kLinkStart) - 1, kLinkStart) == 0;
}

// The quoted value of an attribute of the line (with its quotes); empty when the line has none.
std::string QuotedValue(const std::string& line, const char* attribute) {
    const std::size_t at = line.find(attribute);
    if (at == std::string::npos) return {};
    const std::size_t open = at + std::strlen(attribute);
    const std::size_t close = open < line.size() && line[open] == '"' ? line.find('"', open + 1) : std::string::npos;
    return close == std::string::npos ? std::string() : line.substr(open, close - open + 1);
}

bool IsIdAt(const std::string& text, std::size_t at) {
    if (at + kIdLength > text.size() || text[at] != '{' || text[at + kIdLength - 1] != '}') return false;
    std::size_t i = at + 1;
    for (std::size_t group = 0; group < std::size(kGroupLengths); ++group) {
        if (group != 0 && text[i++] != '-') return false;
        for (std::size_t n = 0; n < kGroupLengths[group]; ++n, ++i) {
            if (std::isxdigit(static_cast<unsigned char>(text[i])) == 0) return false;
        }
    }
    return true;
}

}  // namespace

std::string WithIdsNumbered(const std::string& configuration) {
    std::map<std::string, std::size_t> numbers;
    std::string out;
    out.reserve(configuration.size());
    for (std::size_t i = 0; i < configuration.size();) {
        if (!IsIdAt(configuration, i)) {
            out.push_back(configuration[i++]);
            continue;
        }
        std::string id = configuration.substr(i, kIdLength);
        for (char& c : id) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        const auto [entry, added] = numbers.emplace(id, numbers.size());
        out += "{" + std::to_string(entry->second) + "}";
        i += kIdLength;
    }
    return out;
}

std::string WithLinksSorted(const std::string& numbered) {
    std::istringstream lines(numbered);
    std::string out;
    out.reserve(numbered.size());
    std::vector<std::string> links;
    const auto flush = [&] {
        std::sort(links.begin(), links.end());
        for (const std::string& link : links) out += link + '\n';
        links.clear();
    };
    for (std::string line; std::getline(lines, line);) {
        if (IsLink(line)) {
            links.push_back(line);
            continue;
        }
        flush();
        out += line + '\n';
    }
    flush();
    if (!numbered.empty() && numbered.back() != '\n' && !out.empty()) out.pop_back();
    return out;
}

std::string WithComputerClockOutputsAlike(const std::string& numbered) {
    std::vector<std::string> lines;
    std::istringstream in(numbered);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    // The endpoints of the computer's word-clock outputs: a clock output's plug whose description is the computer's.
    std::set<std::string> outputs;
    std::string plug;  // the endpoint of the clock output being read, until its end
    for (const std::string& line : lines) {
        if (line.find(kPlugStart) != std::string::npos) {
            plug = line.find(kClockOutput) != std::string::npos ? QuotedValue(line, kEndpoint) : std::string();
        } else if (line.find(kPlugEnd) != std::string::npos) {
            plug.clear();
        } else if (!plug.empty() && line.find(kComputerPlugStart) != std::string::npos) {
            outputs.insert(plug);
        }
    }
    std::string out;
    out.reserve(numbered.size());
    for (std::string& line : lines) {
        if (IsLink(line)) {
            const std::string source = QuotedValue(line, kSource);
            if (outputs.count(source) != 0) {
                line.replace(line.find(kSource) + std::strlen(kSource), source.size(), kAnyComputerClockOutput);
            }
        }
        out += line + '\n';
    }
    if (!numbered.empty() && numbered.back() != '\n' && !out.empty()) out.pop_back();
    return out;
}

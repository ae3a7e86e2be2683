// The judgement of a bus's speeds as a table of daisy chains: where the slow node sits (first, in the middle, at
// the end), chains of equal speeds, devices whose own link is slower than their node, a slow computer, the
// computer at either end or in the middle, and nodes that no plug-in drives.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "SlowChain.h"

namespace {

using slow_chain::ChainDevice;

// A chain in the order of its physical ids, one node a word, speeds in hundreds of Mbit/s: "C4" the computer at
// S400, "2" a device at S200, "4/2" a device whose node runs at S400 and whose own link at S200, "?2" a node at
// S200 that no plug-in drives. Devices are named "A", "B", ... in their order. The judgement is told the
// computer's speed, not where it is.
struct Chain {
    std::uint32_t computerSpeed = 0;
    std::vector<ChainDevice> devices;
};

Chain chainOf(const std::string& text) {
    std::vector<std::uint32_t> nodeSpeeds;
    std::vector<std::pair<unsigned, std::uint32_t>> devices;  // position, own speed
    unsigned computer = 0;
    std::istringstream words(text);
    for (std::string word; words >> word;) {
        const auto position = static_cast<unsigned>(nodeSpeeds.size());
        const bool isComputer = word[0] == 'C';
        const bool unknown = word[0] == '?';
        if (isComputer || unknown) word.erase(0, 1);
        const std::size_t slash = word.find('/');
        const std::uint32_t nodeSpeed = 100u * static_cast<std::uint32_t>(std::stoul(word.substr(0, slash)));
        const std::uint32_t ownSpeed =
            slash == std::string::npos ? nodeSpeed : 100u * static_cast<std::uint32_t>(std::stoul(word.substr(slash + 1)));
        nodeSpeeds.push_back(nodeSpeed);
        if (isComputer) {
            computer = position;
        } else if (!unknown) {
            devices.emplace_back(position, ownSpeed);
        }
    }
    Chain chain{nodeSpeeds.at(computer), {}};
    for (const auto& [position, own] : devices) {
        // The bus reports the speed of the slowest node from the computer to the device, both ends included.
        const auto [from, to] = std::minmax(position, computer);
        const std::uint32_t path = *std::min_element(nodeSpeeds.begin() + from, nodeSpeeds.begin() + to + 1);
        chain.devices.push_back({position, path, own});
    }
    return chain;
}

std::string namesOf(const std::vector<std::size_t>& indexes) {
    std::string names;
    for (std::size_t index : indexes) names += static_cast<char>('A' + index);
    return names;
}

struct Case {
    const char* what;
    const char* chain;
    const char* slowing;  // the devices named as slowing others down
    const char* slowed;   // the devices reached more slowly than they could be
    const char* unlisted = "";  // the physical ids of nodes no plug-in drives named as slowing others
};

const Case kCases[] = {
    {"all nodes at one speed", "C4 4 4 4", "", ""},
    {"the slow device first", "C4 2 4 4", "A", "BC"},
    {"the slow device in the middle", "C4 4 2 4", "B", "C"},
    {"the slow device last", "C4 4 4 2", "", ""},
    {"two slow devices at the end", "C4 4 2 2", "", ""},
    {"two slower and slower devices", "C4 2 1 4", "AB", "C"},
    {"a slow device behind one as slow: only the first is known to be slow", "C4 2 2 4", "A", "C"},
    {"a device whose link is slower than its node, in the middle", "C4 4 4/2 4", "", ""},
    {"a device whose link is slower than its node, last", "C4 4 4 4/2", "", ""},
    {"a device whose link is slower than its node, behind a slow one", "C4 2 4/2 4", "A", "C"},
    {"a slow computer", "C2 4 4", "", ""},
    {"the computer last, the slow device between", "4 2 4 C4", "B", "A"},
    {"the computer in the middle, a slow device on each side", "4 2 C4 2 4", "BC", "AD"},
    {"the computer in the middle, or past the end behind a node no plug-in drives: nobody is named", "4 2 C4 4", "",
     "A"},
    {"the computer in the middle, slow devices at both ends", "2 4 C4 4 2", "", ""},
    {"a slow node no plug-in drives: no device to name, the node by its id", "C4 4 ?2 4", "", "B", "2"},
    {"a slow node no plug-in drives just behind the computer", "C4 ?1 4 4", "", "AB", "1"},
    {"a slow device just behind a node no plug-in drives: it cannot be told from that node", "C4 ?4 2 4", "", "B"},
    {"two nodes no plug-in drives before the fall: either could be the slow one", "C4 ?4 ?2 4", "", "A"},
    {"a slow node no plug-in drives at the end slows nobody", "C4 4 4 ?1", "", ""},
    {"a slow device two nodes behind a node no plug-in drives", "C4 ?4 4 2 4", "B", "C"},
};

class SlowChainTable : public testing::TestWithParam<Case> {};

TEST_P(SlowChainTable, NamesOnlyTheDevicesThatSlowAFasterOneOnItsPath) {
    const Case& c = GetParam();
    const Chain chain = chainOf(c.chain);
    const slow_chain::SlowDevices found = slow_chain::findSlowDevices(chain.computerSpeed, chain.devices);
    EXPECT_EQ(namesOf(found.slowing), c.slowing) << c.what << ": " << c.chain;
    EXPECT_EQ(namesOf(found.slowed), c.slowed) << c.what << ": " << c.chain;
    EXPECT_EQ(found.any(), *c.slowed != '\0');
    std::string unlisted;
    for (unsigned at : found.unlistedSlowing) unlisted += (unlisted.empty() ? "" : " ") + std::to_string(at);
    EXPECT_EQ(unlisted, c.unlisted) << c.what << ": " << c.chain;
}

INSTANTIATE_TEST_SUITE_P(Chains, SlowChainTable, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& param) { return "Chain" + std::to_string(param.index); });

}  // namespace

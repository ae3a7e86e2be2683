// A configuration ROM built from a description reads back from its node, quadlet by quadlet and in blocks, as
// the bytes of the description.
#include <gtest/gtest.h>

#include "fwsim/rom/RomDescription.h"
#include "fwsim/testing/SimNetwork.h"

using namespace fwsim;

TEST(ConfigRomRead, ReadsBackQuadletByQuadletAndInBlocksAsTheDescriptionsBytes) {
    SimNetwork net = SimNetwork::withComputerAnd(TestNode{.maxRec = 4, .modelName = "Quite A Long Model Name"});
    const std::vector<UInt32>& rom = net.node(1).configRom();
    ASSERT_GT(rom.size(), 20u);

    std::vector<UInt32> byQuadlet;
    for (std::size_t i = 0; i < rom.size(); ++i) {
        const Response r = net.fromComputer(Request::readQuadlet(nodeIdOf(1), kConfigRomOffset + 4 * i));
        ASSERT_EQ(r.status, kIOReturnSuccess) << i;
        byQuadlet.push_back(r.quadlet);
    }
    EXPECT_EQ(byQuadlet, rom);

    // Blocks of max_rec 4 (32 bytes), the last one shorter.
    std::vector<UInt32> byBlock;
    for (std::size_t i = 0; i < rom.size(); i += 8) {
        const UInt32 count = static_cast<UInt32>(std::min<std::size_t>(8, rom.size() - i));
        const Response r = net.fromComputer(Request::readBlock(nodeIdOf(1), kConfigRomOffset + 4 * i, 4 * count));
        ASSERT_EQ(r.status, kIOReturnSuccess) << i;
        for (UInt32 k = 0; k < count; ++k) byBlock.push_back(loadBig32(r.data.data() + 4 * k));
    }
    EXPECT_EQ(byBlock, rom);

    // Reading past the end of the ROM is an address error.
    EXPECT_EQ(net.fromComputer(Request::readQuadlet(nodeIdOf(1), kConfigRomOffset + 4 * rom.size())).status,
              kIOFireWireAddressError);
}

TEST(ConfigRomRead, TheTestNodesRomCarriesTheTarnUnit) {
    SimNetwork net = SimNetwork::withComputerAnd(TestNode{.tarnModel = 0x00F0FE});
    const std::vector<UInt32>& rom = net.node(1).configRom();
    std::vector<UInt32> unitKeys;
    for (UInt32 q : rom)
        if ((q >> 24) == 0x12 || (q >> 24) == 0x13 || (q >> 24) == 0x38 || (q >> 24) == 0x39) unitKeys.push_back(q);
    EXPECT_EQ(unitKeys, (std::vector<UInt32>{0x124C7E15, 0x13FFFFFF, 0x384C7E15, 0x3900F0FE}));
    // The computer's ROM has no unit directory at all.
    for (UInt32 q : net.computer().configRom()) EXPECT_NE(q >> 24, 0xD1u);
}

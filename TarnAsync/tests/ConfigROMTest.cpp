// Reading configuration ROMs of simulated nodes: the block sizes the node sees, the textual descriptors, the
// directory and unit limits, and the ROMs that are refused as malformed.
#include <algorithm>
#include <memory>
#include <string>

#include "BusFixture.h"
#include "C1394Device.h"
#include "FireWireStatus.h"
#include "IEEE1394DeviceObject.h"
#include "UConfigROM.h"
#include "fwsim/bus/Faults.h"
#include "fwsim/rom/RomDirectory.h"

using namespace tarnasync;
using namespace tarnasync::test;
using fwsim::RomDirectory;
using fwsim::RomEntry;
using fwsim::TestNode;

namespace {

constexpr UInt64 kROMOffset = 0xFFFF'F000'0400ull;

RomDirectory validRoot(std::vector<RomEntry> more = {}) {
    RomDirectory root;
    root.entries = {RomEntry::immediate(0x03, 0x4C7E15), RomEntry::text("Velmor"), RomEntry::immediate(0x0C, 0x0083C0),
                    RomEntry::immediate(0x17, 0x00A002), RomEntry::text("AP2")};
    for (RomEntry& e : more) root.entries.push_back(std::move(e));
    return root;
}

// A text leaf from raw quadlets after the type and language quadlets.
RomEntry textLeaf(std::vector<UInt32> text) {
    std::vector<UInt32> q{0, 0};
    q.insert(q.end(), text.begin(), text.end());
    return RomEntry::leafOf(0x81, std::move(q));
}

// Node 1's ROM read through a device on the open bus.
class ConfigROMs : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(sim.bus->Open(), kIOReturnSuccess); }

    void giveNode(const RomDirectory& root, UInt32 maxRec = 8) {
        fwsim::BusInfo info;
        info.guid = sim.net.node(1).guid();
        info.maxRec = maxRec;
        sim.net.node(1).setConfigRom(fwsim::layOutConfigRom(info, root));
        sim.net.node(1).clearLog();
    }
    IOReturn read(SConfigROM& rom) {
        IEEE1394DeviceObject* handle = nullptr;
        EXPECT_TRUE(sim.bus->SearchDeviceByNodeID(1, &handle, nullptr));
        C1394Device device(sim.bus.get(), handle);
        return UConfigROM::GetConfigROM(&device, &rom);
    }
    // The ROM reads node 1 answered: (first quadlet, quadlets) in order.
    std::vector<std::pair<UInt32, UInt32>> romReads(bool answeredOnly = true) {
        std::vector<std::pair<UInt32, UInt32>> reads;
        for (const fwsim::LoggedTransaction& t : sim.fromComputer(1)) {
            if (answeredOnly && t.status != kIOReturnSuccess) continue;
            reads.emplace_back(static_cast<UInt32>((t.offset - kROMOffset) / 4), t.length / 4);
        }
        return reads;
    }

    BusOnSim sim{TestNode{}};
    SConfigROMUnitInfo units[8] = {};
};

}  // namespace

TEST_F(ConfigROMs, TheNodeIsReadOnceFrontToBackInBlocksItsMaxRecAllows) {
    struct Case {
        UInt32 maxRec;
        UInt32 largestQuadlets;  // the largest read the node may see
    };
    for (const Case c : {Case{8, 128}, Case{2, 2}, Case{1, 1}, Case{0, 1}}) {
        giveNode(validRoot({RomEntry::directoryOf(0xD1, RomDirectory{{RomEntry::immediate(0x12, 0x00A02D),
                                                                       RomEntry::immediate(0x13, 0x000300)}})}),
                 c.maxRec);
        SConfigROM rom{};
        ASSERT_EQ(read(rom), kIOReturnSuccess) << c.maxRec;
        EXPECT_EQ(rom.maxBytesPerRead, c.largestQuadlets * 4) << c.maxRec;
        const auto reads = romReads();
        // The bus-info block quadlet by quadlet, then never a quadlet twice.
        ASSERT_GE(reads.size(), 5u);
        UInt32 next = 0;
        for (std::size_t i = 0; i < reads.size(); ++i) {
            EXPECT_EQ(reads[i].first, next) << c.maxRec << " read " << i;
            EXPECT_LE(reads[i].second, i < 5 ? 1u : c.largestQuadlets) << c.maxRec << " read " << i;
            next = reads[i].first + reads[i].second;
        }
        EXPECT_EQ(next, sim.net.node(1).configRom().size()) << c.maxRec;
    }
}

TEST_F(ConfigROMs, ABlockSizeTheNodeRefusesIsCutAndStaysCutForTheRestOfTheScan) {
    // The model name's leaf of 80 quadlets (17 to 96): with max_rec 7 it is first asked for in 64-quadlet blocks.
    RomDirectory root{{RomEntry::immediate(0x03, 0x4C7E15), RomEntry::text("Velmor"),
                       RomEntry::immediate(0x0C, 0x0083C0), RomEntry::immediate(0x17, 0x00A002),
                       textLeaf(std::vector<UInt32>(78, 0x41414141))}};
    giveNode(root, 7);
    const std::vector<UInt32>& image = sim.net.node(1).configRom();
    const std::size_t refused = sim.net.faults().add(fwsim::FaultRule::timeout()
                                                          .onNode(sim.net.node(1).guid())
                                                          .onKind(fwsim::TxKind::ReadBlock)
                                                          .within(kROMOffset + 4 * 17, kROMOffset + 4 * image.size())
                                                          .repeat(1));
    SConfigROM rom{};
    ASSERT_EQ(read(rom), kIOReturnSuccess);
    EXPECT_EQ(sim.net.faults().remaining(refused), 0u);  // the 64-quadlet read was tried and timed out
    const auto reads = romReads();
    const std::vector<std::pair<UInt32, UInt32>> leaf(reads.end() - 5, reads.end());
    EXPECT_EQ(leaf, (std::vector<std::pair<UInt32, UInt32>>{{17, 16}, {33, 16}, {49, 16}, {65, 16}, {81, 16}}));
    EXPECT_EQ(rom.modelIDDescriptor.length, 255);
}

TEST_F(ConfigROMs, TextualDescriptorsKeepTheirTextAndDropAtMostThreePaddingBytes) {
    struct Case {
        const char* what;
        std::vector<UInt32> text;
        std::string expected;
    };
    const Case cases[] = {
        {"ABCDE and three zeros", {0x41424344, 0x45000000}, "ABCDE"},
        {"ABCD and four zeros", {0x41424344, 0x00000000}, std::string("ABCD\0", 5)},
        {"126 quadlets without zeros", std::vector<UInt32>(126, 0x61626364), std::string(255, 'a')},
        {"no text", {}, ""},
    };
    for (const Case& c : cases) {
        giveNode(validRoot({RomEntry::directoryOf(
            0xD1, RomDirectory{{RomEntry::immediate(0x12, 0x00A02D), RomEntry::immediate(0x13, 0x000300),
                                RomEntry::immediate(0x38, 7), textLeaf(c.text)}})}));
        SConfigROM rom{};
        rom.unitCount = 1;
        rom.units = units;
        ASSERT_EQ(read(rom), kIOReturnSuccess) << c.what;
        const STextualDescriptor& d = units[0].key38Descriptor;
        ASSERT_EQ(d.length, c.expected.size()) << c.what;
        std::string text(reinterpret_cast<const char*>(d.text), d.length);
        if (c.expected.size() == 255) {
            // Four bytes per quadlet: "abcd" repeated.
            for (std::size_t i = 0; i < text.size(); ++i) EXPECT_EQ(text[i], "abcd"[i % 4]) << i;
        } else {
            EXPECT_EQ(text, c.expected) << c.what;
        }
    }
}

TEST_F(ConfigROMs, ALeafTooShortForTypeAndLanguageIsNoDescriptor) {
    giveNode(validRoot({RomEntry::immediate(0x38, 7), RomEntry::leafOf(0x81, {0x41424344})}));
    SConfigROM rom{};
    rom.unitCount = 0;
    ASSERT_EQ(read(rom), kIOReturnSuccess);
    // The vendor and model names are read; the broken leaf after 0x38 is simply not one.
    EXPECT_EQ(rom.moduleVendorIDDescriptor.length, 6);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(rom.moduleVendorIDDescriptor.text)), "Velmor");
    EXPECT_EQ(rom.modelIDDescriptor.length, 3);
}

TEST_F(ConfigROMs, DirectoriesAndUnitsAreReadUpToTheirLimits) {
    // 40 root entries: the 32 read hold the vendor, capabilities and 20 units; of those 16 are taken.
    RomDirectory unitDirectory{{RomEntry::immediate(0x12, 0x00A02D), RomEntry::immediate(0x13, 0x000300),
                                RomEntry::immediate(0x03, 0x111111), RomEntry::immediate(0x3A, 0x222222),
                                RomEntry::text("uv")}};
    RomDirectory root{{RomEntry::immediate(0x03, 0x4C7E15), RomEntry::immediate(0x0C, 0x0083C0)}};
    for (int i = 0; i < 20; ++i) root.entries.push_back(RomEntry::directoryOf(0xD1, unitDirectory));
    for (int i = 0; i < 10; ++i) root.entries.push_back(RomEntry::immediate(0x38, static_cast<UInt32>(i)));
    for (int i = 0; i < 8; ++i) root.entries.push_back(RomEntry::immediate(0x17, 0x000123));  // beyond the 32
    giveNode(root);
    SConfigROM rom{};
    rom.unitCount = 8;
    rom.units = units;
    ASSERT_EQ(read(rom), kIOReturnSuccess);
    EXPECT_EQ(rom.unitCount, 16u);
    EXPECT_EQ(rom.modelID, 0xFFFFFFFFu);  // entry 33 and later are never read
    EXPECT_EQ(units[7].unitSpecID, 0x00A02Du);
    EXPECT_EQ(units[7].vendorID, 0x222222u);
    EXPECT_EQ(units[7].vendorIDDescriptor.length, 2);
    EXPECT_EQ(units[7].modelID, 0xFFFFFFFFu);
}

TEST_F(ConfigROMs, ROMsThatBreakTheirOwnRulesAreMalformed) {
    // Not "1394": refused before any directory is read.
    giveNode(validRoot());
    std::vector<UInt32> image = sim.net.node(1).configRom();
    image[1] = 0x31333935;
    sim.net.node(1).setConfigRom(image);
    SConfigROM rom{};
    EXPECT_EQ(read(rom), kMalformedConfigROM);
    for (const auto& r : romReads()) EXPECT_LT(r.first, 5u);

    // A bus-info block of another length.
    image = sim.net.node(1).configRom();
    image[1] = 0x31333934;
    image[0] = (image[0] & 0x00FFFFFF) | 0x03000000;
    sim.net.node(1).setConfigRom(image);
    EXPECT_EQ(read(rom), kMalformedConfigROM);

    // No node capabilities in the root directory.
    RomDirectory noCapabilities{{RomEntry::immediate(0x03, 0x4C7E15)}};
    giveNode(noCapabilities);
    EXPECT_EQ(read(rom), kMalformedConfigROM);

    // A block that comes back short.
    giveNode(validRoot());
    sim.net.faults().add(fwsim::FaultRule::shortTransfer(4).onNode(sim.net.node(1).guid()).onKind(fwsim::TxKind::ReadBlock));
    EXPECT_EQ(read(rom), kMalformedConfigROM);

    // A unit directory that points past the ROM's 1 KB: the unit is skipped and the scan reports it.
    giveNode(validRoot({RomEntry::immediate(0x38, 0)}));
    image = sim.net.node(1).configRom();
    image[11] = 0xD1000400;  // the sixth root entry, now a unit directory 1024 quadlets on
    sim.net.node(1).setConfigRom(image);
    rom.unitCount = 8;
    rom.units = units;
    EXPECT_EQ(read(rom), kMalformedConfigROM);
    EXPECT_EQ(rom.unitCount, 0u);
    for (const auto& r : romReads(false)) EXPECT_LE(r.first + r.second, 256u);
}

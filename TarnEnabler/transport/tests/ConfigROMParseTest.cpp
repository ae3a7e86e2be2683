// The configuration-ROM scan over ROM images in memory: what it takes from a well-formed ROM, and what it makes of
// malformed ones (every one must end with a status, inside the image).
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ConfigROMImages.h"
#include "ConfigROMScan.h"
#include "MacErrors.h"
#include "TarnStatus.h"
#include "UConfigROM.h"
#include "UOUI.h"
#include "fwsim/rom/RomDirectory.h"

namespace {

using namespace rom_images;

struct Parsed {
    explicit Parsed(const std::vector<UInt32>& quadlets, UInt32 capacity = 8) {
        // The filler goes in before the inputs are set, because it covers the whole record. A
        // field the parser leaves unwritten then shows as 0xA5A5A5A5 and cannot pass for a genuine
        // 0 or empty text.
        std::memset(&rom, 0xA5, sizeof rom);
        std::memset(units, 0xA5, sizeof units);
        // unitCount works both ways: it goes in as the room in units and comes back as the number
        // of units found, which can be larger than that room.
        rom.unitCount = capacity;
        rom.units = units;
        status = UConfigROM::ParseConfigROM(quadlets.data(), static_cast<UInt32>(quadlets.size()), &rom);
    }
    SConfigROM rom;
    SConfigROMUnitInfo units[16];
    OSStatus status;
};

std::vector<UInt32> layOut(const fwsim::RomDescription& description) { return fwsim::buildConfigRom(description); }

// The text of a descriptor leaf of `quadlets` data quadlets whose text bytes are 'a', 'b', 'c', ...
std::vector<UInt32> textLeafData(UInt32 quadlets) {
    // The first two data quadlets are the descriptor's type and specifier word and its language
    // word. They stay 0 here for the caller to fill, so a leaf of 0, 1 or 2 quadlets has no text
    // at all.
    std::vector<UInt32> data(quadlets, 0);
    for (UInt32 i = 2; i < quadlets; ++i) {
        UInt32 word = 0;
        // Text is packed with its first byte in the top bits of the quadlet. Quadlet 2 becomes
        // 0x61626364, "abcd"; the letters wrap after 26, so quadlet 8 holds "yzab".
        for (UInt32 k = 0; k < 4; ++k) word |= UInt32('a' + ((i - 2) * 4 + k) % 26) << (24 - 8 * k);
        data[i] = word;
    }
    return data;
}

// Repeats the letter sequence of textLeafData, so a text cut at any length can be compared byte
// for byte; a quadlet dropped or swapped shows up as a break in the alphabet.
std::string expectedText(std::size_t length) {
    std::string text;
    for (std::size_t i = 0; i < length; ++i) text += static_cast<char>('a' + i % 26);
    return text;
}

}  // namespace

TEST(ConfigROMParse, ReadsEveryFieldOfATarnDevice) {
    fwsim::RomDescription description = tarnDevice();
    description.module = fwsim::ModuleDescription{0x4C7E15, "VELMOR AUDIO", 0x000123, "Nexa QT 2"};
    fwsim::UnitDescription& unit = description.units[0];
    unit.specifierText = "Tarn";
    unit.softwareVersionText = "v1";
    unit.vendorId = 0x00A02D;
    unit.vendorText = "Package Vendor";
    unit.modelId = 0x10;
    unit.modelText = "Package Model";
    unit.tarnVendorText = "HAL vendor";
    unit.tarnModelText = "HAL model";
    // One location is a pair of 64-bit addresses, base and upper bound. The record holds each as
    // two words, so the base 0x0000FFFFE0000000 is checked below as 0x0000FFFF and 0xE0000000.
    unit.location = {{0x0000FFFFE0000000ull, 0x0000FFFFE0010000ull}};
    const std::vector<UInt32> image = layOut(description);

    Parsed parsed(image);
    ASSERT_EQ(parsed.status, noErr);
    const SConfigROM& rom = parsed.rom;
    // tarnDevice() has max_rec 8, and a block read carries 2^(8+1) = 512 bytes.
    EXPECT_EQ(rom.bytesPerBlockRead, 512u);
    EXPECT_EQ(rom.busOptions, image[2]);
    // The GUID 0x4C7E15000000ABCD splits into 24 bits of company id, 0x4C7E15, then 8 bits of chip
    // id high, 0x00, and 32 bits of chip id low, 0x0000ABCD.
    EXPECT_EQ(rom.nodeCompanyId, 0x4C7E15u);
    EXPECT_EQ(rom.chipIdHi, 0x00u);
    EXPECT_EQ(rom.chipIdLo, 0x0000ABCDu);
    EXPECT_EQ(rom.nodeCapabilities, 0x0083C0u);
    EXPECT_EQ(rom.vendorId, 0x4C7E15u);
    EXPECT_STREQ(rom.vendorName.text, "Velmor");
    EXPECT_EQ(rom.modelId, 0x00F0FFu);
    EXPECT_STREQ(rom.modelName.text, "Tarn Test Node");
    EXPECT_EQ(rom.moduleInfo.vendorId, 0x4C7E15u);
    EXPECT_STREQ(rom.moduleInfo.vendorText.text, "VELMOR AUDIO");
    EXPECT_EQ(rom.moduleInfo.modelId, 0x000123u);
    EXPECT_STREQ(rom.moduleInfo.modelText.text, "Nexa QT 2");
    // The module's EUI-64 is its first two entry quadlets: the vendor entry and its descriptor entry.
    EXPECT_EQ(rom.moduleEUI64.companyId, 0x034C7Eu);
    // The vendor entry is 0x034C7E15: its top 24 bits were taken as the company id above, and its
    // last byte, 0x15, lands here.
    EXPECT_EQ(rom.moduleEUI64.chipIdHi, 0x15u);
    // The second entry is key 0x81 with the leaf's offset in the low 24 bits. The offset depends
    // on how the builder lays out the ROM, so only the key byte is compared.
    EXPECT_EQ(rom.moduleEUI64.chipIdLo >> 24, 0x81u);

    // This has to be fatal: with no unit stored, units[0] would hold only the filler and every
    // check after it would fail for the wrong reason.
    ASSERT_EQ(rom.unitCount, 1u);
    const SConfigROMUnitInfo& u = parsed.units[0];
    EXPECT_EQ(u.specifierId, 0x4C7E15u);
    EXPECT_STREQ(u.specifierIdText.text, "Tarn");
    EXPECT_EQ(u.softwareVersion, 0xFFFFFFu);
    EXPECT_STREQ(u.softwareVersionText.text, "v1");
    EXPECT_EQ(u.vendorId, 0x00A02Du);
    EXPECT_STREQ(u.vendorText.text, "Package Vendor");
    EXPECT_EQ(u.modelId, 0x10u);
    EXPECT_STREQ(u.modelText.text, "Package Model");
    EXPECT_EQ(u.tarnVendorId, 0x4C7E15u);
    EXPECT_STREQ(u.tarnVendorText.text, "HAL vendor");
    EXPECT_EQ(u.tarnModelId, 0xF00007u);
    EXPECT_STREQ(u.tarnModelText.text, "HAL model");
    EXPECT_EQ(u.locationBaseHi, 0x0000FFFFu);
    EXPECT_EQ(u.locationBaseLo, 0xE0000000u);
    EXPECT_EQ(u.locationUpperBoundHi, 0x0000FFFFu);
    EXPECT_EQ(u.locationUpperBoundLo, 0xE0010000u);
}

// The minimal image has no model, module, text leaf or location, so each of those fields has to
// come from the parser's defaults. As Parsed fills the record with 0xA5 first, the defaults must
// really be written.
TEST(ConfigROMParse, AbsentKeysReadAsAllOnesAndEmptyTexts) {
    Parsed parsed(minimal());
    ASSERT_EQ(parsed.status, noErr);
    EXPECT_EQ(parsed.rom.bytesPerBlockRead, 128u);
    EXPECT_EQ(parsed.rom.modelId, kAbsentConfigROMValue);
    EXPECT_STREQ(parsed.rom.vendorName.text, "");
    EXPECT_EQ(parsed.rom.moduleInfo.vendorId, kAbsentConfigROMValue);
    EXPECT_EQ(parsed.rom.moduleInfo.modelId, kAbsentConfigROMValue);
    EXPECT_EQ(parsed.rom.moduleEUI64.companyId, kAbsentConfigROMValue);
    EXPECT_EQ(parsed.rom.moduleEUI64.chipIdHi, kAbsentConfigROMValue);
    EXPECT_EQ(parsed.rom.moduleEUI64.chipIdLo, kAbsentConfigROMValue);
    ASSERT_EQ(parsed.rom.unitCount, 1u);
    const SConfigROMUnitInfo& u = parsed.units[0];
    EXPECT_EQ(u.vendorId, kAbsentConfigROMValue);
    EXPECT_EQ(u.modelId, kAbsentConfigROMValue);
    EXPECT_STREQ(u.tarnModelText.text, "");
    // Location words default to 0, unlike the ids, which default to the absent value. The OR is 0
    // only if all four words are.
    EXPECT_EQ(u.locationBaseHi | u.locationBaseLo | u.locationUpperBoundHi | u.locationUpperBoundLo, 0u);
}

TEST(ConfigROMParse, BytesPerBlockReadFollowMaxRec) {
    struct Case {
        UInt32 maxRec;
        UInt32 bytes;
    };
    // The size is 2^(max_rec + 1) bytes but not below one quadlet: max_rec 0 would give 2 and is
    // raised to 4, max_rec 1 gives 4 by itself, and 15 gives 65536.
    for (const Case c : {Case{0, 4}, Case{1, 4}, Case{2, 8}, Case{6, 128}, Case{8, 512}, Case{15, 65536}}) {
        std::vector<UInt32> image = minimal();
        // max_rec occupies bits 12 to 15 of the bus options. The mask clears the old value before
        // the new one is set: 0xE0646102 with max_rec 8 becomes 0xE0648102, and the other option
        // bits stay as they were.
        image[kBusOptions] = (image[kBusOptions] & ~0xF000u) | (c.maxRec << 12);
        Parsed parsed(image);
        EXPECT_EQ(parsed.status, noErr) << c.maxRec;
        EXPECT_EQ(parsed.rom.bytesPerBlockRead, c.bytes) << c.maxRec;
        // The decoder gets a word with nothing but the max_rec bits set, which shows that the
        // result does not depend on the other bus options.
        EXPECT_EQ(configrom::DecodeMaxRec(c.maxRec << 12), c.bytes);
    }
}

TEST(ConfigROMParse, DescriptorPairsOnlyWithTheEntryBeforeIt) {
    // Root: vendor, model (not a descriptor, so the vendor keeps no name), capabilities.
    fwsim::RomDirectory root;
    // The first text follows the model and names it. The vendor is followed by another immediate
    // entry and gets no text, while "orphan" follows the capabilities and must not turn up as the
    // name of either id.
    root.entries = {fwsim::RomEntry::immediate(0x03, 0x4C7E15), fwsim::RomEntry::immediate(0x17, 0x42),
                    fwsim::RomEntry::text("Model"), fwsim::RomEntry::immediate(0x0C, 0x83C0),
                    fwsim::RomEntry::text("orphan")};
    Parsed parsed(fwsim::layOutConfigRom(fwsim::BusInfo{}, root));
    ASSERT_EQ(parsed.status, noErr);
    EXPECT_STREQ(parsed.rom.vendorName.text, "");
    EXPECT_EQ(parsed.rom.modelId, 0x42u);
    EXPECT_STREQ(parsed.rom.modelName.text, "Model");
    EXPECT_EQ(parsed.rom.nodeCapabilities, 0x83C0u);
}

// The text length is (data quadlets - 2) * 4, cut at 255: 65 quadlets give 252 bytes, while 66
// would give 256 and lose one. The leaf is checked through the vendor name, and the data words in
// front of the text are checked on their own.
TEST(ConfigROMParse, TextualLeavesAreCutAt255BytesAndNeedTwoDataQuadlets) {
    struct Case {
        UInt32 dataQuadlets;
        std::size_t textLength;
    };
    // 70 data quadlets carry 272 bytes of text; 130 exceed the 128 quadlets read of a leaf.
    for (const Case c : {Case{0, 0}, Case{1, 0}, Case{2, 0}, Case{3, 4}, Case{65, 252}, Case{66, 255},
                         Case{70, 255}, Case{130, 255}}) {
        std::vector<UInt32> data = textLeafData(c.dataQuadlets);
        // The size checks matter because data has exactly dataQuadlets elements: with 0 there is
        // no data[0] to write, and with 1 there is no data[1].
        if (c.dataQuadlets >= 1) data[0] = 0x01ABCDEF;  // type 1, specifier 0xABCDEF
        if (c.dataQuadlets >= 2) data[1] = 0x80000409;
        fwsim::RomDirectory root;
        // The leaf must come directly after the vendor entry to count as its name, so the
        // capabilities go first. They cannot be dropped, since a root without them is refused.
        root.entries = {fwsim::RomEntry::immediate(0x0C, 0x83C0), fwsim::RomEntry::immediate(0x03, 0x4C7E15),
                        fwsim::RomEntry::leafOf(0x81, data)};
        Parsed parsed(fwsim::layOutConfigRom(fwsim::BusInfo{}, root));
        ASSERT_EQ(parsed.status, noErr) << c.dataQuadlets;
        const STextualDescriptor& name = parsed.rom.vendorName;
        // Building the string from a plain char array relies on the terminator. The record was
        // filled with 0xA5 beforehand, so a text left unterminated would come out longer than
        // expected.
        EXPECT_EQ(std::string(name.text), expectedText(c.textLength)) << c.dataQuadlets;
        // A leaf too short for text still gives what it has: one data quadlet is enough for type
        // and specifier, two for the language word. Whatever is missing reads as 0.
        EXPECT_EQ(name.descriptorType, c.dataQuadlets >= 1 ? 1u : 0u) << c.dataQuadlets;
        EXPECT_EQ(name.specifierId, c.dataQuadlets >= 1 ? 0xABCDEFu : 0u) << c.dataQuadlets;
        EXPECT_EQ(name.languageWord, c.dataQuadlets >= 2 ? 0x80000409u : 0u) << c.dataQuadlets;
    }
}

TEST(ConfigROMParse, MoreUnitsThanTheCapacityAreCountedButNotStored) {
    fwsim::RomDescription description = tarnDevice();
    description.units = {unit(0x4C7E15, 0xFFFFFF, 1), unit(0x4C7E15, 0xFFFFFF, 2), unit(0x4C7E15, 0xFFFFFF, 3)};
    const std::vector<UInt32> image = layOut(description);

    // The parser is told of one slot although the array has 16, so a store beyond the capacity
    // lands in units[1], where it can be seen, and not in foreign memory.
    Parsed one(image, 1);
    ASSERT_EQ(one.status, noErr);
    EXPECT_EQ(one.rom.unitCount, 3u);
    EXPECT_EQ(one.units[0].tarnModelId, 1u);
    // The slot after the capacity still holds the filler from Parsed, which proves that the second
    // unit was counted without being written.
    EXPECT_EQ(one.units[1].specifierId, 0xA5A5A5A5u);

    // Capacity 0, or no array at all: counted, nothing stored.
    Parsed none(image, 0);
    EXPECT_EQ(none.rom.unitCount, 3u);
    // A null array beats the stated capacity: unitCount promises room for 5, yet nothing may be
    // stored, and the count still comes back as 3.
    SConfigROM record{};
    record.unitCount = 5;
    record.units = nullptr;
    EXPECT_EQ(UConfigROM::ParseConfigROM(image.data(), static_cast<UInt32>(image.size()), &record), noErr);
    EXPECT_EQ(record.unitCount, 3u);
}

TEST(ConfigROMParse, AtMost16UnitDirectoriesAnd32EntriesPerDirectory) {
    // 18 unit directories: 16 are read.
    fwsim::RomDirectory root;
    root.entries = {fwsim::RomEntry::immediate(0x03, 0x4C7E15), fwsim::RomEntry::immediate(0x0C, 0x83C0)};
    // Each unit carries its own index as its Tarn model, so finding 15 in slot 15 shows that the
    // first 16 were kept in order. Two plain entries and 18 directories make 20 root entries,
    // which stays below the limit of 32.
    for (UInt32 i = 0; i < 18; ++i) {
        fwsim::RomDirectory unitDirectory;
        unitDirectory.entries = {fwsim::RomEntry::immediate(0x39, i)};
        root.entries.push_back(fwsim::RomEntry::directoryOf(0xD1, unitDirectory));
    }
    // The capacity is the full 16 slots. A count of 16 must come from the limit on directories,
    // because units beyond the capacity would still be counted.
    Parsed parsed(fwsim::layOutConfigRom(fwsim::BusInfo{}, root), 16);
    ASSERT_EQ(parsed.status, noErr);
    EXPECT_EQ(parsed.rom.unitCount, 16u);
    EXPECT_EQ(parsed.units[15].tarnModelId, 15u);

    // 40 root entries with the capabilities as the 33rd: never seen, so the ROM is refused.
    fwsim::RomDirectory longRoot;
    longRoot.entries.push_back(fwsim::RomEntry::immediate(0x03, 0x4C7E15));
    // Key 0x3F is filler the scan has no field for. The vendor is entry 0, so the position of the
    // capabilities alone decides whether this root is accepted.
    for (UInt32 i = 1; i < 40; ++i) longRoot.entries.push_back(fwsim::RomEntry::immediate(0x3F, i));
    longRoot.entries[32] = fwsim::RomEntry::immediate(0x0C, 0x83C0);
    EXPECT_EQ(Parsed(fwsim::layOutConfigRom(fwsim::BusInfo{}, longRoot)).status, kTarnBadConfigROM);
    // Index 31 is the 32nd entry and the last one read, so moving the capabilities there makes the
    // same root acceptable. The copy still at index 32 plays no part.
    longRoot.entries[31] = fwsim::RomEntry::immediate(0x0C, 0x83C0);
    EXPECT_EQ(Parsed(fwsim::layOutConfigRom(fwsim::BusInfo{}, longRoot)).status, noErr);
}

TEST(ConfigROMParse, AUnitThatCannotBeReadIsSkippedAndOnlyTheLastOneDecidesTheStatus) {
    // Unit 1 points past the ROM, unit 2 is fine.
    std::vector<UInt32> image = minimal();
    // The root needs a count of 4 for the inserted entry. The insertion moves all later quadlets
    // up by one, so the constants after kRootUnit no longer fit this image.
    image[kRootHeader] = 0x00040000;
    image.insert(image.begin() + kRootUnit, 0xD1FFFFFF);  // unit directory 16 M quadlets away
    // Offsets count from the entry itself. The good entry now sits at quadlet 9, and 9 + 1 = 10 is
    // where the unit's header has moved to.
    image[kRootUnit + 1] = 0xD1000001;
    Parsed parsed(image);
    EXPECT_EQ(parsed.status, noErr);
    ASSERT_EQ(parsed.rom.unitCount, 1u);
    EXPECT_EQ(parsed.units[0].tarnModelId, 0xF00007u);

    // The same two units the other way round: the good one is stored, the failure is the result.
    std::vector<UInt32> reversed = minimal();
    reversed[kRootHeader] = 0x00040000;
    // The good entry comes first here, at quadlet 8, so it needs offset 2 to reach the header at
    // quadlet 10.
    reversed.insert(reversed.begin() + kRootUnit, 0xD1000002);
    reversed[kRootUnit + 1] = 0xD1FFFFFF;
    Parsed last(reversed);
    // An error status does not mean an empty record: the unit read before the failure is stored
    // and counted all the same.
    EXPECT_EQ(last.status, kTarnBadConfigROM);
    ASSERT_EQ(last.rom.unitCount, 1u);
    EXPECT_EQ(last.units[0].tarnModelId, 0xF00007u);
}

TEST(ConfigROMParse, ANullRecordIsAParameterError) {
    const std::vector<UInt32> image = minimal();
    // 14 is the full size of the minimal image, so only the null pointer can be the cause of the
    // error.
    EXPECT_EQ(UConfigROM::ParseConfigROM(image.data(), 14, nullptr), paramErr);
    SConfigROM record{};
    EXPECT_EQ(UConfigROM::ParseConfigROM(nullptr, 14, &record), paramErr);
}

// Malformed ROMs, each a spoilt copy of the minimal image. None may read outside the image, loop or crash.
TEST(ConfigROMParse, MalformedROMsEndWithAStatus) {
    struct Case {
        const char* what;
        void (*spoil)(std::vector<UInt32>&);
        OSStatus status;
        UInt32 units;
    };
    // An offset or length that leads outside the image but stays within the first 1 KB gives the
    // reader's address error; bad contents or an offset past 1 KB give kTarnBadConfigROM. Faults
    // in a unit's descriptor leaf or location are forgiven, so those cases end with noErr and the
    // unit counted. An entry with offset 0 is read as its own header: 0xD1000000 then claims
    // 0xD100 entries and runs off the image.
    const Case cases[] = {
        {"zero header", [](std::vector<UInt32>& r) { r[kHeader] = 0; }, kTarnBadConfigROM, 0},
        {"bus-info length 1 (minimal ROM)", [](std::vector<UInt32>& r) { r[kHeader] = 0x01000000; },
         kTarnBadConfigROM, 0},
        {"bus name 1395", [](std::vector<UInt32>& r) { r[kBusName] = 0x31333935; }, kTarnBadConfigROM, 0},
        {"image ends inside the bus-info block", [](std::vector<UInt32>& r) { r.resize(3); },
         kIOFireWireAddressError, 0},
        {"image of the header only", [](std::vector<UInt32>& r) { r.resize(1); }, kIOFireWireAddressError, 0},
        {"empty image", [](std::vector<UInt32>& r) { r.clear(); }, kIOFireWireAddressError, 0},
        {"no root directory", [](std::vector<UInt32>& r) { r.resize(5); }, kIOFireWireAddressError, 0},
        {"root longer than the image", [](std::vector<UInt32>& r) { r[kRootHeader] = 0x00200000; },
         kIOFireWireAddressError, 0},
        {"root header of 65535 entries", [](std::vector<UInt32>& r) { r[kRootHeader] = 0xFFFF0000; },
         kIOFireWireAddressError, 0},
        {"root without capabilities", [](std::vector<UInt32>& r) { r[kRootCapabilities] = 0x17000001; },
         kTarnBadConfigROM, 0},
        {"root without vendor", [](std::vector<UInt32>& r) { r[kRootVendor] = 0x17000001; }, kTarnBadConfigROM, 0},
        {"empty root", [](std::vector<UInt32>& r) { r[kRootHeader] = 0; }, kTarnBadConfigROM, 0},
        {"unit directory past the image", [](std::vector<UInt32>& r) { r[kRootUnit] = 0xD1000020; },
         kIOFireWireAddressError, 0},
        {"unit directory past 1 KB", [](std::vector<UInt32>& r) { r[kRootUnit] = 0xD1FFFFFF; }, kTarnBadConfigROM,
         0},
        {"unit directory longer than the image", [](std::vector<UInt32>& r) { r[kUnitHeader] = 0x00100000; },
         kIOFireWireAddressError, 0},
        {"unit directory entry pointing at itself", [](std::vector<UInt32>& r) { r[kRootUnit] = 0xD1000000; },
         kIOFireWireAddressError, 0},
        {"unit directory of 65535 entries", [](std::vector<UInt32>& r) { r[kUnitHeader] = 0xFFFF0000; },
         kIOFireWireAddressError, 0},
        {"module directory past 1 KB", [](std::vector<UInt32>& r) { r[kRootUnit] = 0xC7FFFFFF; },
         kTarnBadConfigROM, 0},
        {"module directory of one entry",
         [](std::vector<UInt32>& r) { r[kRootUnit] = 0xC7000001; r[kUnitHeader] = 0x00010000; }, kTarnBadConfigROM,
         0},
        {"module directory of no entries",
         [](std::vector<UInt32>& r) { r[kRootUnit] = 0xC7000001; r[kUnitHeader] = 0; }, kTarnBadConfigROM, 0},
        {"descriptor leaf past the image", [](std::vector<UInt32>& r) { r[kUnitVersion] = 0x81000020; }, noErr, 1},
        {"descriptor leaf past 1 KB", [](std::vector<UInt32>& r) { r[kUnitVersion] = 0x81FFFFFF; }, noErr, 1},
        {"descriptor leaf longer than the image",
         [](std::vector<UInt32>& r) { r[kUnitVersion] = 0x81000002; r[kUnitTarnModel] = 0xFFFF0000; }, noErr, 1},
        {"descriptor leaf that is its own entry", [](std::vector<UInt32>& r) { r[kUnitVersion] = 0x81000000; },
         noErr, 1},
        {"unit location past the image", [](std::vector<UInt32>& r) { r[kUnitTarnModel] = 0x95000050; }, noErr, 1},
        {"unit location past 1 KB", [](std::vector<UInt32>& r) { r[kUnitTarnModel] = 0x95FFFFFF; }, noErr, 1},
        {"unit location cut by the image end", [](std::vector<UInt32>& r) { r[kUnitTarnModel] = 0x95000000; },
         noErr, 1},
    };
    for (const Case& c : cases) {
        std::vector<UInt32> image = minimal();
        c.spoil(image);
        // The image lives in exactly as many bytes as it has, so a read past it is caught by the sanitizers.
        std::unique_ptr<UInt32[]> exact(new UInt32[image.size()]);
        std::copy(image.begin(), image.end(), exact.get());
        SConfigROMUnitInfo units[2];
        SConfigROM record{};
        record.unitCount = 2;
        record.units = units;
        // The empty image goes in as null with size 0. That counts as a ROM whose first read
        // fails, not as a parameter error, which null gives when the size is not 0.
        const OSStatus status =
            UConfigROM::ParseConfigROM(image.empty() ? nullptr : exact.get(), static_cast<UInt32>(image.size()),
                                       &record);
        EXPECT_EQ(status, c.status) << c.what;
        EXPECT_EQ(record.unitCount, c.units) << c.what;
    }
}

TEST(ConfigROMParse, AUnitLocationThatCannotBeReadLeavesNoLocation) {
    std::vector<UInt32> image = minimal();
    // The entry is the last quadlet, 13, so offset 1 points at quadlet 14, where the appended leaf
    // begins. Its header announces four data quadlets and only three follow.
    image[kUnitTarnModel] = 0x95000001;
    image.insert(image.end(), {0x00040000, 0x0000FFFF, 0xE0000000, 0x0000FFFF});  // upper bound cut short
    Parsed parsed(image);
    ASSERT_EQ(parsed.status, noErr);
    ASSERT_EQ(parsed.rom.unitCount, 1u);
    // The base could be read in full, yet it stays 0: a location is taken whole or not at all.
    EXPECT_EQ(parsed.units[0].locationBaseHi, 0u);
    EXPECT_EQ(parsed.units[0].locationBaseLo, 0u);
    // The missing quadlet is the low word of the upper bound. With it the same leaf is accepted,
    // so the failure above came from the cut and not from the entry or its offset.
    image.push_back(0xE0010000);
    Parsed whole(image);
    EXPECT_EQ(whole.units[0].locationBaseLo, 0xE0000000u);
    EXPECT_EQ(whole.units[0].locationUpperBoundLo, 0xE0010000u);
}

// A reader over two images that switches from the first to the second after a number of reads, as a ROM that
// a device rewrites while it is read.
class SwitchingReader : public configrom::IConfigROMReader {
public:
    // reads is the number of Read calls answered from the first image; with 0 the scan sees only
    // the second one.
    SwitchingReader(std::vector<UInt32> before, std::vector<UInt32> after, int reads)
        : m_before(std::move(before)), m_after(std::move(after)), m_reads(reads) {}
    OSStatus Read(configrom::SConfigROMScanParam&, UInt32* destination, UInt32 first, UInt32 count) override {
        const std::vector<UInt32>& image = m_reads-- > 0 ? m_before : m_after;
        // The start is checked first so that the subtraction cannot wrap, and the count is
        // compared with what is left because first + count could overflow. With 14 quadlets, a
        // read of 2 at 13 fails since only 1 is left. A refused read leaves the destination
        // untouched.
        if (first >= image.size() || count > image.size() - first) return kIOFireWireAddressError;
        std::copy_n(image.begin() + first, count, destination);
        return noErr;
    }

private:
    std::vector<UInt32> m_before;
    std::vector<UInt32> m_after;
    int m_reads;
};

TEST(ConfigROMParse, AROMThatChangesWhileItIsReadStillEndsWithAStatus) {
    // Every switch point from a good ROM to an image of another shape, and back.
    fwsim::RomDescription description = tarnDevice();
    description.units.push_back(unit(0x00A02D, 0x000300));
    const std::vector<UInt32> good = layOut(description);
    std::vector<UInt32> other(good.size() + 8);
    // The pattern gives each quadlet another value, so lengths and offsets come out wild: quadlet
    // 5, the root header, is 0x06040505 and claims 0x0604 = 1540 entries.
    for (std::size_t i = 0; i < other.size(); ++i) other[i] = 0x00FF0000u + static_cast<UInt32>(i) * 0x01010101u;
    // A proper header and bus name get this image past the bus-info check, so that a scan starting
    // on it goes on to the directories.
    other[0] = 0x04000000;
    other[1] = 0x31333934;
    for (const auto& [from, to] : {std::pair{good, other}, std::pair{other, good}}) {
        for (int reads = 0; reads < 40; ++reads) {
            SwitchingReader reader(from, to, reads);
            configrom::SConfigROMScanParam scan{&reader, nullptr};
            SConfigROMUnitInfo units[2];
            SConfigROM record{};
            record.unitCount = 2;
            record.units = units;
            const OSStatus status = configrom::ScanConfigROM(scan, &record);
            // Which status comes out depends on where the switch falls, so any of the three is
            // accepted. A wrong read or an endless loop is what would make this test fail.
            EXPECT_TRUE(status == noErr || status == kTarnBadConfigROM || status == kIOFireWireAddressError)
                << reads << " " << status;
            // The count may exceed the two slots given, since surplus units are still counted; its
            // bound is the limit of 16 unit directories.
            EXPECT_LE(record.unitCount, 16u);
        }
    }
}

TEST(ConfigROMSearch, FindsAKeyInSubdirectories) {
    // Root -> unit directory -> dependent directory holding key 0x3A.
    fwsim::RomDirectory dependent;
    dependent.entries = {fwsim::RomEntry::immediate(0x3A, 7)};
    fwsim::RomDirectory unitDirectory;
    unitDirectory.entries = {fwsim::RomEntry::immediate(0x12, 1), fwsim::RomEntry::directoryOf(0xD4, dependent)};
    fwsim::RomDirectory root;
    root.entries = {fwsim::RomEntry::immediate(0x03, 1), fwsim::RomEntry::immediate(0x0C, 1),
                    fwsim::RomEntry::directoryOf(0xD1, unitDirectory)};
    const std::vector<UInt32> image = fwsim::layOutConfigRom(fwsim::BusInfo{}, root);

    configrom::BufferROMReader reader(image.data(), static_cast<UInt32>(image.size()));
    configrom::SConfigROMScanParam scan{&reader, nullptr};
    // The result is the quadlet position of the entry, not its value. 0 can stand for "not found"
    // because quadlet 0 is the ROM header and never a directory entry.
    const UInt32 found = configrom::SearchDirectory(scan, configrom::kRootDirectoryQuadlet, 0x3A);
    ASSERT_NE(found, 0u);
    EXPECT_EQ(image[found], 0x3A000007u);
    EXPECT_EQ(configrom::SearchDirectory(scan, configrom::kRootDirectoryQuadlet, 0x3B), 0u);
}

TEST(ConfigROMSearch, DirectoriesReachedManyWaysAreSearchedOnce) {
    // Six directories of 32 entries, every entry pointing at the next directory: 32^5 paths, 6 directories.
    // Entries that point at themselves are taken as directories too.
    constexpr UInt32 kDirectories = 6;
    std::vector<UInt32> image = minimal();
    // Only the bus-info block is kept, so the first directory appended below becomes the root. The
    // six directories take 6 * 33 = 198 quadlets, which keeps the image within 1 KB.
    image.resize(configrom::kRootDirectoryQuadlet);
    UInt32 reads = 0;
    for (UInt32 d = 0; d < kDirectories; ++d) {
        image.push_back(32u << 16);
        for (UInt32 i = 0; i < 32; ++i) {
            const bool last = d + 1 == kDirectories;
            // A directory is a header and 32 entries, so from entry i the next header is 32 - i
            // quadlets away: 32 from the first entry, 1 from the last. In the last directory the
            // offset is 0, which makes every entry point at itself.
            image.push_back(last ? 0xD1000000 : 0xD1000000 | (32 - i));
        }
    }
    image.push_back(0);  // so that the last directory's self-pointing entries read as directories

    class CountingReader : public configrom::BufferROMReader {
    public:
        CountingReader(const std::vector<UInt32>& image, UInt32& reads)
            : BufferROMReader(image.data(), static_cast<UInt32>(image.size())), m_reads(reads) {}
        // Each call is counted before it is passed on, so refused reads count too.
        OSStatus Read(configrom::SConfigROMScanParam& scan, UInt32* destination, UInt32 first,
                      UInt32 count) override {
            ++m_reads;
            return BufferROMReader::Read(scan, destination, first, count);
        }

    private:
        UInt32& m_reads;
    };
    // The reader is given image.data(), so it is made only after the last push_back; growing the
    // vector later could move the quadlets away from under it.
    CountingReader reader(image, reads);
    configrom::SConfigROMScanParam scan{&reader, nullptr};
    EXPECT_EQ(configrom::SearchDirectory(scan, configrom::kRootDirectoryQuadlet, 0x3A), 0u);
    // The bound grows with the size of the ROM and not with the number of paths. A search that
    // followed every path would enter the last directory 32^5 = 33,554,432 times.
    EXPECT_LT(reads, 2u * configrom::kROMQuadlets);
}

TEST(CompanyNames, TheTableNamesAppleAndVelmor) {
    struct Case {
        UInt32 oui;
        const char* name;
    };
    for (const Case c : {Case{0x000393, "Apple"}, Case{0x000502, "Apple"}, Case{0x000A27, "Apple"},
                         Case{0x003065, "Apple"}, Case{0x0050E4, "Apple"}, Case{0x00A040, "Apple"},
                         Case{0x080007, "Apple"}, Case{0x4C7E15, "Velmor"}, Case{0x00A02D, ""}, Case{0, ""}}) {
        // The old text shows that this function replaces the name in every case: an unknown OUI
        // must leave it empty and not "previous".
        std::string name = "previous";
        UOUI::GetCompanyNamePrimitive(c.oui, name);
        EXPECT_EQ(name, c.name) << std::hex << c.oui;
    }
}

TEST(CompanyNames, AFilledNameIsLeftAloneAndGUIDsGiveTheirCompany) {
    std::string name;
    // The argument is the high word of a GUID, with the company id in its top 24 bits: 0x00039312
    // >> 8 is 0x000393, and the last byte belongs to the chip id.
    UOUI::GetCompanyNameByGUID(0x00039312, name);
    EXPECT_EQ(name, "Apple");
    // The name is still "Apple" from the call before. A lookup that would find "Velmor" must not
    // overwrite it, so callers need to pass an empty string to get a fresh name.
    UOUI::GetCompanyNameByGUID(0x4C7E1500, name);
    EXPECT_EQ(name, "Apple");
    std::string velmor;
    UOUI::GetCompanyName(0x4C7E15, velmor);
    EXPECT_EQ(velmor, "Velmor");
    std::string file;
    UOUI::GetCompanyNameFromFile(0x4C7E15, file);
    EXPECT_EQ(file, "Vendor Name Lookup not implemented");
}

// Host packets as the board delivers them: what each one changes in the host's configuration, and which writes
// into the serial space count as packets.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "CSerialPacket.h"
#include "HostConfiguration.h"

using wv9::EHostFields;
using wv9::SHostConfiguration;

namespace {

using Bytes = std::vector<UInt8>;

// The configuration before a packet: values no packet below carries, so untouched fields show.
SHostConfiguration Before() {
    SHostConfiguration host;
    std::strcpy(host.version, "0.9");
    host.moduleID = 0x0A0B0C;
    std::strcpy(host.moduleName, "Previous");
    host.numAudioIn = 3;
    host.numAudioOut = 5;
    host.numMIDIIn = 7;
    host.numMIDIOut = 9;
    host.sfcMask = 0x0F;
    return host;
}

// A view over a copy of exactly the packet's length, so that a read past the bytes received is caught by the
// sanitizers; the copy goes with the view.
struct ExactPacket {
    explicit ExactPacket(const Bytes& packet)
        : bytes(Copy(packet)), view(static_cast<UInt32>(packet.size()), bytes.get()) {}
    static std::unique_ptr<UInt8[]> Copy(const Bytes& packet) {
        std::unique_ptr<UInt8[]> exact(new UInt8[packet.size() == 0 ? 1 : packet.size()]);
        if (!packet.empty()) std::memcpy(exact.get(), packet.data(), packet.size());
        return exact;
    }
    std::unique_ptr<UInt8[]> bytes;
    CSerialPacket view;
};

EHostFields Apply(const Bytes& packet, SHostConfiguration& host) {
    return wv9::ApplyHostPacket(ExactPacket(packet).view, host);
}

Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

// A framed packet whose count byte is the field area's length.
Bytes Framed(const Bytes& fields) {
    Bytes packet = {0xF0, static_cast<UInt8>(fields.size() + 1)};
    packet.insert(packet.end(), fields.begin(), fields.end());
    packet.push_back(0xF7);
    return packet;
}

const Bytes kVersion = {0x80, 'V', '2', '.', '1', 0x00};
const Bytes kModuleID = {0x81, 0x00, 0x01, 0x02, 0x03};
const Bytes kName = {0x82, 'S', 'y', 'n', 't', 'h', 0x00};
const Bytes kCounts = {0x83, 0x02, 0x06, 0x01, 0x02};
const Bytes kRates = {0x84, 0x05};

struct Expect {
    std::string version;
    UInt32 moduleID;
    std::string name;
    UInt8 counts[4];
    UInt8 sfcMask;
};

void ExpectHost(const SHostConfiguration& host, const Expect& e, const std::string& what) {
    EXPECT_EQ(std::string(host.version), e.version) << what;
    EXPECT_EQ(host.moduleID, e.moduleID) << what;
    EXPECT_EQ(wv9::ModuleNameText(host), e.name) << what;
    EXPECT_EQ(host.numAudioIn, e.counts[0]) << what;
    EXPECT_EQ(host.numAudioOut, e.counts[1]) << what;
    EXPECT_EQ(host.numMIDIIn, e.counts[2]) << what;
    EXPECT_EQ(host.numMIDIOut, e.counts[3]) << what;
    EXPECT_EQ(host.sfcMask, e.sfcMask) << what;
}

const Expect kUnchanged = {"0.9", 0x0A0B0C, "Previous", {3, 5, 7, 9}, 0x0F};

}  // namespace

TEST(HostPacket, FieldsAreTakenInOrderUntilTheFirstMissingOne) {
    struct Case {
        const char* what;
        Bytes packet;
        EHostFields taken;
        Expect host;
    } cases[] = {
        {"complete", Framed(Concat({kVersion, kModuleID, kName, kCounts, kRates})), EHostFields::kAll,
         {"V2.1", 0x010203, "Synth", {2, 6, 1, 2}, 0x05}},
        {"fields in another order", Framed(Concat({kRates, kCounts, kName, kModuleID, kVersion})), EHostFields::kAll,
         {"V2.1", 0x010203, "Synth", {2, 6, 1, 2}, 0x05}},
        {"version, counts, no module id",
         {0xF0, 0x0C, 0x80, 0x56, 0x31, 0x2E, 0x30, 0x00, 0x83, 0x08, 0x10, 0x04, 0x04, 0xF7}, EHostFields::kVersion,
         {"V1.0", 0x0A0B0C, "Previous", {3, 5, 7, 9}, 0x0F}},
        {"only a version", Framed(kVersion), EHostFields::kVersion, {"V2.1", 0x0A0B0C, "Previous", {3, 5, 7, 9}, 0x0F}},
        {"no name", Framed(Concat({kVersion, kModuleID, kCounts, kRates})), EHostFields::kModuleID,
         {"V2.1", 0x010203, "Previous", {3, 5, 7, 9}, 0x0F}},
        {"no rates", Framed(Concat({kVersion, kModuleID, kName, kCounts})), EHostFields::kPlugCounts,
         {"V2.1", 0x010203, "Synth", {2, 6, 1, 2}, 0x0F}},
        {"version of five characters without a zero", Framed(Concat({{0x80, '1', '2', '3', '4', '5', '6'}})),
         EHostFields::kVersion, {"12345", 0x0A0B0C, "Previous", {3, 5, 7, 9}, 0x0F}},
    };
    for (const Case& c : cases) {
        SHostConfiguration host = Before();
        EXPECT_EQ(Apply(c.packet, host), c.taken) << c.what;
        ExpectHost(host, c.host, c.what);
    }
}

TEST(HostPacket, ModuleIDBytesCarryTheTopBitsInTheirFirstByte) {
    struct Case {
        Bytes bytes;
        UInt32 id;
    } cases[] = {
        {{0x07, 0x7F, 0x7F, 0x7F}, 0xFFFFFF},
        {{0x00, 0x01, 0x02, 0x03}, 0x010203},
        {{0x04, 0x00, 0x00, 0x00}, 0x800000},
        {{0x02, 0x00, 0x00, 0x00}, 0x008000},
        {{0x01, 0x00, 0x00, 0x00}, 0x000080},
        {{0x78, 0x00, 0x00, 0x00}, 0x000000},  // bits above bit 2 carry nothing
    };
    for (const Case& c : cases) {
        SHostConfiguration host = Before();
        Bytes field = {0x81};
        field.insert(field.end(), c.bytes.begin(), c.bytes.end());
        EXPECT_EQ(Apply(Framed(Concat({kVersion, field})), host), EHostFields::kModuleID);
        EXPECT_EQ(host.moduleID, c.id) << std::hex << c.id;
    }
}

// Whole: the field area byte 1 counts arrived; the transporter refuses a valid packet that is not.
TEST(HostPacket, MalformedPacketsChangeNothingBeyondWhatTheyCarry) {
    struct Case {
        const char* what;
        Bytes packet;
        EHostFields taken;
        std::string version;
        bool whole;
    } cases[] = {
        {"empty", {}, EHostFields::kNone, "0.9", false},
        {"start and count only", {0xF0, 0x05}, EHostFields::kNone, "0.9", false},
        {"no start byte", {0xF1, 0x06, 0x80, 'V', '1', 0x00, 0xF7}, EHostFields::kNone, "0.9", false},
        {"end right after the count", {0xF0, 0x06, 0xF7, 0x80, 'V', '1', 0x00}, EHostFields::kNone, "0.9", false},
        {"count of zero", {0xF0, 0x00, 0x80, 'V', '1', 0x00, 0xF7}, EHostFields::kNone, "0.9", true},
        // The count claims far more than arrived: the scan ends with the bytes received.
        {"count past the bytes received", {0xF0, 0x7F, 0x80, 'V', '3'}, EHostFields::kNone, "V39", false},
        {"count past a complete field", {0xF0, 0xFF, 0x80, 'V', '3', 0x00}, EHostFields::kVersion, "V3", false},
        {"count one past the bytes received", {0xF0, 0x05, 0x80, 'V', '3', 0x00}, EHostFields::kVersion, "V3", false},
        // A version cut short by the end byte counts as missing, but keeps what it copied.
        {"version cut by the end", {0xF0, 0x08, 0x80, 'A', 'B', 0xF7, 0x81, 1, 2, 3, 4}, EHostFields::kNone, "AB9",
         true},
        // The count ends the scan before the version's zero byte.
        {"version cut by the count", {0xF0, 0x03, 0x80, 'X', 'Y', 0x00, 0xF7}, EHostFields::kNone, "XY9", true},
        // A value cut short moves the scan past its end byte, where a later field is still found.
        {"second version after a cut one", {0xF0, 0x0A, 0x80, 'A', 0xF7, 0x80, 'B', 'C', 0x00, 0xF7},
         EHostFields::kVersion, "BC", false},
    };
    for (const Case& c : cases) {
        SHostConfiguration host = Before();
        EXPECT_EQ(Apply(c.packet, host), c.taken) << c.what;
        EXPECT_EQ(std::string(host.version), c.version) << c.what;
        EXPECT_EQ(host.moduleID, 0x0A0B0Cu) << c.what;
        EXPECT_EQ(host.numAudioIn, 3) << c.what;
        EXPECT_EQ(ExactPacket(c.packet).view.IsWhole(), c.whole) << c.what;
    }
}

TEST(HostPacket, ATagByteInsideAValueIsTakenAsTheField) {
    // 0x84 first appears inside the module-id field's value, so the rate mask is read from there: the scan looks
    // for the tag byte at every position, as the host's framing relies on 7-bit values.
    SHostConfiguration host = Before();
    const Bytes ids = {0x81, 0x00, 0x84, 0x02, 0x03};
    EXPECT_EQ(Apply(Framed(Concat({kVersion, ids, kName, kCounts, kRates})), host), EHostFields::kAll);
    EXPECT_EQ(host.sfcMask, 0x02);
}

TEST(HostPacket, AThirtyTwoCharacterNameFillsTheNameWithoutATerminator) {
    const std::string name32 = "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345";
    Bytes name = {0x82};
    name.insert(name.end(), name32.begin(), name32.end());
    name.push_back('!');  // a 33rd character is not read
    SHostConfiguration host = Before();
    EXPECT_EQ(Apply(Framed(Concat({kVersion, kModuleID, name, kCounts, kRates})), host), EHostFields::kAll);
    EXPECT_EQ(std::memcmp(host.moduleName, name32.data(), 32), 0);
    EXPECT_EQ(wv9::ModuleNameText(host), name32);
}

TEST(HostPacket, LookupsRefuseBuffersTooSmallForTheirField) {
    const Bytes packet = Framed(Concat({kVersion, kModuleID, kName}));
    const CSerialPacket view(static_cast<UInt32>(packet.size()), packet.data());
    char small[31] = {};
    EXPECT_FALSE(view.GetVersionStr(small, 4));
    EXPECT_FALSE(view.GetModuleNameStr(small, sizeof small));
    EXPECT_EQ(small[0], 0);
    char version[5] = {};
    EXPECT_TRUE(view.GetVersionStr(version, sizeof version));
    EXPECT_STREQ(version, "V2.1");
}

TEST(SerialRxWrite, OnlyAWriteAtTheStartOfTheSpaceIsAPacketAndItIsCopied) {
    constexpr UInt64 kSpace = 0xFFC1'0001'0000'0200ull;  // node ffc1, offset 0x0001_0000_0200
    UInt8 bytes[161];
    for (UInt32 i = 0; i < sizeof bytes; ++i) bytes[i] = static_cast<UInt8>(i);
    struct Case {
        const char* what;
        UInt64 address;
        UInt32 length;
        bool taken;
    } cases[] = {
        {"start of the space", 0x0001'0000'0200ull, 14, true},
        {"start with the node id", kSpace, 14, true},
        {"start, another node id", 0xFFC0'0001'0000'0200ull, 14, true},
        {"whole space", kSpace, 160, true},
        {"into the space", kSpace + 4, 10, false},
        {"before the space", kSpace - 4, 14, false},
        {"longer than the space", kSpace, 161, false},
    };
    for (const Case& c : cases) {
        wv9::SSerialRxPacket packet;
        packet.length = 99;
        EXPECT_EQ(wv9::TakeSerialRxWrite(kSpace, c.address, c.length, bytes, &packet), c.taken) << c.what;
        EXPECT_EQ(packet.length, c.taken ? c.length : 99u) << c.what;
        if (c.taken) {
            EXPECT_EQ(std::memcmp(packet.data, bytes, c.length), 0) << c.what;
        }
    }
    // The copy is the packet's own: the board's next write into the space does not change it.
    wv9::SSerialRxPacket packet;
    ASSERT_TRUE(wv9::TakeSerialRxWrite(kSpace, kSpace, 4, bytes, &packet));
    bytes[0] = 0xEE;
    EXPECT_EQ(packet.data[0], 0);
}

TEST(HostPacketDump, ShowsEightBytesALine) {
    const UInt8 bytes[10] = {0xF0, 0x0C, 0x80, 0x56, 0x31, 0x2E, 0x30, 0x00, 0x83, 0xF7};
    EXPECT_EQ(wv9::FormatPacketDump(10, bytes), "F0 0C 80 56 31 2E 30 00\n83 F7\n");
    EXPECT_EQ(wv9::FormatPacketDump(0, nullptr), "");
}

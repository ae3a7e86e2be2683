// The WV9 board's configuration-ROM image and restart on the simulated board: a host identity that changes the
// image writes exactly the quadlets that changed and restarts the board, which comes back with the new module
// identity; an identical one writes nothing; the entry-address and flash-access rules of the boot program; and
// a restart that cannot go on.
#include <array>
#include <ostream>
#include <string>
#include <vector>

#include "C1394Device.h"
#include "HB7Status.h"
#include "WV9Fixture.h"
#include "fwsim/devices/hb7/WV9BoardRegisterMap.h"

using namespace fwsim;
namespace reg = fwsim::wv9dev;

namespace {

constexpr UInt64 kOffsetBits = 0x0000FFFFFFFFFFFFull;
const UInt64 kImage = reg::bootAddress(reg::kROMImage) & kOffsetBits;
const UInt64 kFlash = reg::kFlashAccess & kOffsetBits;

class WV9BoardReset : public WV9Fixture {
protected:
    void receiveHostPacket() {
        transporter->waitForPolling();
        SimulatedBus::pump();  // the claim and the request
        sim->net.advanceMs(board().host().answerMs);
        SimulatedBus::pump();
        ASSERT_TRUE(transporter->waitForBodies(1));
        SimulatedBus::pump();
    }
    // The writes the board's image received, in order.
    static TransactionLog imageWrites(const Node& wv9) {
        TransactionLog writes;
        for (const LoggedTransaction& t : wv9.log())
            if (t.kind == TxKind::WriteQuadlet && t.offset >= kImage && t.offset < kImage + reg::kROMImageBytes)
                writes.push_back(t);
        return writes;
    }
    // The board restarted into its setup program and back on the bus, with a device object for it and one for
    // the computer.
    void enterSetupProgram() {
        C1394Device wv9(sim->bus(), sim->node(1));
        ASSERT_EQ(wv9.open(), noErr);
        ASSERT_EQ(transporter->RebootSetupProgram(&wv9), noErr);
        sim->net.advanceMs(2 * reg::kRestartMs);
        ASSERT_EQ(board().program(), WV9Board::Program::Setup);
        boardDevice = std::make_unique<C1394Device>(sim->bus(), sim->node(1));
        ASSERT_EQ(boardDevice->open(), noErr);
        IEEE1394DeviceObject* local = nullptr;
        ASSERT_EQ(sim->bus()->GetLocalDeviceOID(&local), noErr);
        computer = std::make_unique<C1394Device>(sim->bus(), local);
        ASSERT_EQ(computer->open(), noErr);
        node().clearLog();
    }
    UInt32 ourFlashOwner() { return (UInt32{sim->net.computer().nodeId()} << 16) | 0xFFC00000u; }

    std::unique_ptr<C1394Device> boardDevice;
    std::unique_ptr<C1394Device> computer;
};

WV9Host newIdentity() {
    WV9Host host;
    host.moduleId = 0x123456;
    host.moduleName = "Host Synth";
    return host;
}

}  // namespace

TEST_F(WV9BoardReset, ANewHostIdentityRewritesOnlyTheChangedQuadletsAndTheBoardReturnsWithIt) {
    startWithHost(true, newIdentity());
    // The node leaves the bus while it restarts: hold on to it.
    Node& wv9 = node();
    WV9Board& device = board();
    const std::vector<UInt8> before = device.romImage();
    receiveHostPacket();
    const std::vector<UInt8> after = device.romImage();

    TransactionLog changed;
    for (UInt32 at = 0; at < reg::kROMImageBytes; at += 4) {
        if (std::equal(before.begin() + at, before.begin() + at + 4, after.begin() + at)) continue;
        changed.push_back(traffic::writeQuadlet(
            kImage + at, (UInt32{after[at]} << 24) | (UInt32{after[at + 1]} << 16) | (UInt32{after[at + 2]} << 8) |
                             after[at + 3]));
    }
    EXPECT_FALSE(changed.empty());
    EXPECT_EQ(imageWrites(wv9), changed);
    EXPECT_EQ(device.setupRestarts(), 1u);
    EXPECT_EQ(device.userRestarts(), 1u);
    EXPECT_TRUE(transporter->IsSerialConfigured());

    // Back on the bus with the same GUID: a transporter made for the node that rejoined reads the host's module.
    sim->net.advanceMs(2 * reg::kRestartMs);
    SimulatedBus::pump();
    ASSERT_EQ(device.program(), WV9Board::Program::User);
    ASSERT_NE(sim->node(1), nullptr);
    EXPECT_EQ(sim->net.bus().nodeByGuid(wv9.guid()), &wv9);
    WV9TestTransporter fresh(sim->bus(), sim->node(1), &subject, nullptr);
    EXPECT_EQ(fresh.configROM().moduleInfo.modelId, 0x123456u);
    // Its model name is the host's, read whole from the name leaf, the room it keeps for a longer name included.
    std::string model;
    EXPECT_EQ(fresh.GetNameString(2, model), noErr);
    EXPECT_EQ(model, "Host Synth");
    // The ROM it presents is the image as rewritten.
    const std::vector<UInt32>& rom = wv9.configRom();
    ASSERT_LE(rom.size() * 4, after.size());
    for (std::size_t i = 0; i < rom.size(); ++i)
        EXPECT_EQ(rom[i], (UInt32{after[4 * i]} << 24) | (UInt32{after[4 * i + 1]} << 16) |
                              (UInt32{after[4 * i + 2]} << 8) | after[4 * i + 3])
            << i;
    const std::string text(after.begin(), after.end());
    EXPECT_NE(text.find("Host Synth"), std::string::npos);
}

TEST_F(WV9BoardReset, TheBoardsOwnIdentityWritesNothingAndDoesNotRestart) {
    startWithHost(true, WV9Host{});
    receiveHostPacket();
    EXPECT_TRUE(imageWrites(node()).empty());
    EXPECT_EQ(board().setupRestarts(), 0u);
    EXPECT_TRUE(transporter->IsSerialConfigured());
}

// The entry address lies least significant byte first; only an address in the page at 0x00C03000 restarts
// the user program.
TEST_F(WV9BoardReset, TheUserProgramStartsOnlyAtAnEntryInItsPage) {
    struct Case {
        std::array<UInt8, 4> stored;
        OSStatus status;
        UInt32 entry;  // 0: nothing written
    };
    const Case cases[] = {
        {{0x00, 0x30, 0xC0, 0x00}, noErr, 0x00C03000},
        {{0x00, 0xC0, 0x30, 0x00}, -18, 0},
        {{0x40, 0x35, 0xC0, 0x00}, noErr, 0x00C03540},
    };
    for (const Case& c : cases) {
        start();
        board().setUserEntryBytes(c.stored);
        enterSetupProgram();
        ASSERT_EQ(transporter->SetFlashAccess(boardDevice.get(), sim->bus(), computer.get()), noErr);
        node().clearLog();
        EXPECT_EQ(transporter->RebootUserProgram(boardDevice.get()), c.status) << c.entry;
        TransactionLog expected{traffic::readQuadlet(reg::kUserEntryAddress & kOffsetBits)};
        if (c.entry != 0) expected.push_back(traffic::writeQuadlet(kFlash, c.entry));
        EXPECT_EQ(node().log(), expected) << c.entry;
        EXPECT_EQ(board().userRestarts(), c.entry != 0 ? 1u : 0u) << c.entry;
    }
}

TEST_F(WV9BoardReset, TheFlashAccessIsTakenWhenFreeOrOursAndRefusedWhenAnothersHoldsIt) {
    struct Case {
        bool ours;
        UInt32 holder;  // 0: free
        OSStatus status;
    };
    for (const Case& c : {Case{false, 0, noErr}, Case{true, 0, noErr}, Case{false, 0xFFC50000u, -17}}) {
        start();
        if (c.holder != 0) board().setFlashOwner(c.holder);
        enterSetupProgram();
        const UInt32 ours = ourFlashOwner();
        if (c.ours) board().setFlashOwner(ours);
        const UInt32 found = c.ours ? ours : c.holder != 0 ? c.holder : reg::kFlashAccessFree;
        node().clearLog();
        EXPECT_EQ(transporter->SetFlashAccess(boardDevice.get(), sim->bus(), computer.get()), c.status) << c.holder;
        EXPECT_EQ(node().log(), (TransactionLog{traffic::lock(kFlash, reg::kFlashAccessFree, ours)})) << c.holder;
        EXPECT_EQ(board().flashOwner(), c.status == noErr ? ours : found) << c.holder;
    }
}

// Another node holds the flash access: every attempt is refused, and the board stays in its setup program.
TEST_F(WV9BoardReset, ARestartStopsInTheSetupProgramWhenAnotherNodeHoldsTheFlash) {
    start();
    WV9Board& device = board();
    device.setFlashOwner(0xFFC50000u);
    EXPECT_EQ(transporter->ResetBoard(), -17);
    EXPECT_EQ(device.setupRestarts(), 1u);
    EXPECT_EQ(device.userRestarts(), 0u);
    sim->net.advanceMs(2 * reg::kRestartMs);
    EXPECT_EQ(device.program(), WV9Board::Program::Setup);
}

TEST_F(WV9BoardReset, ARestartThroughTheBootProgramBringsTheUserProgramBack) {
    start();
    WV9Board& device = board();
    EXPECT_EQ(transporter->ResetBoard(), noErr);
    EXPECT_EQ(device.userRestarts(), 1u);
    sim->net.advanceMs(2 * reg::kRestartMs);
    EXPECT_EQ(device.program(), WV9Board::Program::User);
}

// A board that does not come back from its setup program: an error, and nothing goes on without it.
TEST_F(WV9BoardReset, ABoardThatDoesNotComeBackEndsTheRestartWithAnError) {
    start();
    WV9Board& device = board();
    device.setRestartMs(60000);
    EXPECT_EQ(transporter->ResetBoard(), static_cast<OSStatus>(kIOReturnNotFound));
    EXPECT_EQ(device.setupRestarts(), 1u);
    EXPECT_EQ(device.userRestarts(), 0u);
}

namespace {

// How a report reaches the computer.
enum class Sent {
    Whole,
    EndByteLost,        // the closing 0xF7 lost; the fields byte 1 counts all arrived
    CutInTheCounts,     // the last bytes lost from within the channel counts on
    ClaimsMoreThanSent  // every field arrived, but byte 1 counts more bytes than did
};

// One report of a host with a new identity, which would rewrite the image: its counts, how it arrives, and
// whether the board can have it.
struct HostReport {
    const char* name;
    UInt8 audioIn, audioOut, midiIn, midiOut;
    Sent sent;
    bool possible;
};

std::vector<UInt8> packetAsSent(const WV9Host& host, Sent sent) {
    std::vector<UInt8> packet = host.configurationPacket();
    switch (sent) {
        case Sent::Whole: return {};
        case Sent::EndByteLost: packet.pop_back(); break;
        // 0xF7, the rate mask and its tag, and the last two counts.
        case Sent::CutInTheCounts: packet.resize(packet.size() - 5); break;
        case Sent::ClaimsMoreThanSent: packet[1] = static_cast<UInt8>(packet[1] + 8); break;
    }
    return packet;
}

void PrintTo(const HostReport& report, std::ostream* os) { *os << report.name; }

class WV9HostReports : public WV9BoardReset, public ::testing::WithParamInterface<HostReport> {};

}  // namespace

// A report the board can have takes its counts, rewrites the image and restarts the board. Any other is refused
// before anything is written: the image is not touched, the flash access is not asked for, the board does not
// restart and the counts stay.
TEST_P(WV9HostReports, OnlyAReportTheBoardCanHaveRewritesTheImageAndRestartsTheBoard) {
    const HostReport& report = GetParam();
    WV9Host host = newIdentity();
    host.audioIn = report.audioIn;
    host.audioOut = report.audioOut;
    host.midiIn = report.midiIn;
    host.midiOut = report.midiOut;
    host.packetAsSent = packetAsSent(host, report.sent);
    startWithHost(true, host);
    Node& wv9 = node();
    WV9Board& device = board();
    const std::vector<UInt8> image = device.romImage();
    receiveHostPacket();
    bool flashAsked = false;
    for (const LoggedTransaction& t : wv9.log()) flashAsked = flashAsked || t.offset == kFlash;
    if (report.possible) {
        EXPECT_FALSE(imageWrites(wv9).empty());
        EXPECT_NE(device.romImage(), image);
        EXPECT_TRUE(flashAsked);
        EXPECT_EQ(device.setupRestarts(), 1u);
        EXPECT_EQ(device.userRestarts(), 1u);
        EXPECT_TRUE(transporter->IsSerialConfigured());
        EXPECT_EQ(transporter->GetHostCounts(),
                  (wv9::HostCounts{report.audioIn, report.audioOut, report.midiIn, report.midiOut}));
    } else {
        EXPECT_EQ(imageWrites(wv9), TransactionLog{});
        EXPECT_EQ(device.romImage(), image);
        EXPECT_FALSE(flashAsked) << "the flash access was asked for";
        EXPECT_EQ(device.setupRestarts(), 0u);
        EXPECT_FALSE(transporter->IsSerialConfigured());
        EXPECT_EQ(transporter->GetHostCounts(), wv9::kDefaultCounts);
        EXPECT_EQ(transporter->GetHostConfiguration().moduleID, 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Counts, WV9HostReports,
    ::testing::Values(
        // Each count at the board's maximum (8 in, 16 out, 4 MIDI ports each way), one over, and none.
        HostReport{"AtTheMaxima", 8, 16, 4, 4, Sent::Whole, true},
        HostReport{"FewerChannels", 2, 6, 1, 2, Sent::Whole, true},
        HostReport{"AudioIn9", 9, 16, 4, 4, Sent::Whole, false},
        HostReport{"AudioOut17", 8, 17, 4, 4, Sent::Whole, false},
        HostReport{"MIDIIn5", 8, 16, 5, 4, Sent::Whole, false},
        HostReport{"MIDIOut5", 8, 16, 4, 5, Sent::Whole, false},
        HostReport{"NoAudioIn", 0, 16, 4, 4, Sent::Whole, true},
        HostReport{"NoAudioOut", 8, 0, 4, 4, Sent::Whole, true},
        HostReport{"NoMIDI", 8, 16, 0, 0, Sent::Whole, true},
        // Beyond the LQ6's 32 channels, as many as the LQ6 has but more than the board, all of a 7-bit count, and a
        // byte with its top bit set (-1 as a signed byte).
        HostReport{"AudioIn33", 33, 16, 4, 4, Sent::Whole, false},
        HostReport{"AudioOut32", 8, 32, 4, 4, Sent::Whole, false},
        HostReport{"All127", 127, 127, 127, 127, Sent::Whole, false},
        HostReport{"AudioInMinus1", 0xFF, 16, 4, 4, Sent::Whole, false},
        // Cut short on the way.
        HostReport{"EndByteLost", 2, 6, 1, 2, Sent::EndByteLost, true},
        HostReport{"CutInTheCounts", 2, 6, 1, 2, Sent::CutInTheCounts, false},
        HostReport{"ClaimsMoreThanSent", 2, 6, 1, 2, Sent::ClaimsMoreThanSent, false}),
    [](const ::testing::TestParamInfo<HostReport>& param) { return std::string(param.param.name); });

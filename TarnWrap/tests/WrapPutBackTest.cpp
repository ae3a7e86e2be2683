// The network kept in a file before a load disconnected it, put back through the library after the load failed:
// what WrapPutConfigurationBack answers and the message it writes, whether the kept network comes back whole, comes
// back without devices that left the bus, held nothing, or cannot be put back; and what WrapGetOthersStopped names
// afterwards of the streams another program had left running, which the load stopped, as the simulated bus shows
// them.
#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "WrapNetworkFixture.h"

using namespace fwsim;

namespace tarn_test {
namespace {

constexpr UInt64 kGuidC = 0x4C7E150000000003ull;
constexpr char kUntouched[] = "(untouched)";

class WrapPutBack : public WrapNetworkFixture {
protected:
    std::string keptFile() const { return home() + "/beforeapply.tnc"; }

    // WrapPutConfigurationBack with its message; kUntouched when the buffer was not written.
    int putBack(const std::string& file, std::string& message) {
        char buffer[TARN_WRAP_MESSAGE_SIZE];
        std::strcpy(buffer, kUntouched);
        const int result = WrapPutConfigurationBack(file.c_str(), buffer);
        message = buffer;
        return result;
    }
    // Keeps the network in the file, then disconnects everything, as a load that failed leaves it.
    void keepAndDisconnect() {
        ASSERT_TRUE(WrapSaveConfiguration(keptFile().c_str()));
        WrapDisconnectAll();
        ASSERT_TRUE(connections().empty());
    }
    void leaves(UInt64 guid) {
        net().bus().setPresent(guid, false);
        net().resetBus();
        pump();
        ASSERT_EQ(device(guid), nullptr);
    }
    // A clocks the device.
    void clock(UInt64 guid) {
        plug(device(kGuidA), kOut, VelmorTarn::kPlugTypeWordClock)
            ->connect(plug(device(guid), kIn, VelmorTarn::kPlugTypeWordClock), false);
    }
    // What WrapGetNotPutBack names, each device as its record holds it.
    struct NotPutBack {
        std::uint64_t guid;
        std::string model;
        std::string nickname;
        std::string why;
        bool operator==(const NotPutBack&) const = default;
    };
    friend void PrintTo(const NotPutBack& left, std::ostream* out) {
        *out << std::hex << left.guid << " " << left.model << " '" << left.nickname << "': " << left.why;
    }
    static std::vector<NotPutBack> notPutBack() {
        std::vector<WrapNotPutBack> records(WrapGetNotPutBack(nullptr, 0));
        records.resize(WrapGetNotPutBack(records.data(), static_cast<std::uint32_t>(records.size())));
        std::vector<NotPutBack> left;
        for (const WrapNotPutBack& record : records)
            left.push_back({record.guid, record.model, record.nickname, record.why});
        return left;
    }
    // Whether the reading WrapGetPutBackSending gives agrees with what each device on the simulated bus sends: it
    // names every device on the bus once, as sending exactly where the device transmits.
    void expectSendingAsTheBusCarriesIt() {
        std::vector<WrapDeviceSending> said(WrapGetPutBackSending(nullptr, 0));
        said.resize(WrapGetPutBackSending(said.data(), static_cast<std::uint32_t>(said.size())));
        std::set<UInt64> onTheBus;
        for (Node* node : net().bus().nodes())
            if (node != &net().computer()) onTheBus.insert(node->guid());
        std::set<UInt64> named;
        for (const WrapDeviceSending& device : said) {
            named.insert(device.guid);
            const std::uint32_t expected = sentBy(device.guid).empty() ? kWrapDeviceStopped : kWrapDeviceSends;
            EXPECT_EQ(device.says, expected) << std::hex << device.guid;
        }
        EXPECT_EQ(named, onTheBus);
    }
    // What WrapGetOthersStopped names.
    static std::vector<std::uint64_t> othersStopped() {
        std::vector<std::uint64_t> guids(WrapGetOthersStopped(nullptr, 0));
        guids.resize(WrapGetOthersStopped(guids.data(), static_cast<std::uint32_t>(guids.size())));
        return guids;
    }
    // The channels the device sends on, as the simulated bus carries them.
    std::vector<UInt32> sentBy(UInt64 guid) {
        std::vector<UInt32> channels;
        for (Node* node : net().bus().nodes()) {
            if (node->guid() != guid) continue;
            for (const Transmission& stream : net().node(node->physicalId()).model()->transmitting())
                channels.push_back(stream.channel);
        }
        return channels;
    }
    // WrapLoadConfiguration's code.
    static int load(const std::string& file) {
        char message[TARN_WRAP_MESSAGE_SIZE] = {0};
        return WrapLoadConfiguration(file.c_str(), false, message);
    }
};

TEST_F(WrapPutBack, AKeptNetworkComesBackWholeWithoutAMessage) {
    start(SimNetwork::withComputerAnd(TestNode{.guid = kGuidA}, TestNode{.guid = kGuidB}));
    connectStudio();
    const std::set<Connection> kept = connections();
    ASSERT_NO_FATAL_FAILURE(keepAndDisconnect());

    std::string message;
    EXPECT_EQ(putBack(keptFile(), message), kWrapPutBackWhole);
    EXPECT_EQ(message, kUntouched);
    EXPECT_EQ(connections(), kept);
    EXPECT_FALSE(WrapIsLoading());
}

TEST_F(WrapPutBack, ADeviceThatLeftIsNamedByItsNicknameWithItsGuidAndWhyAndTheOthersComeBack) {
    start(SimNetwork::withComputerAnd(TestNode{.guid = kGuidA}, KsvDevice{.guid = kGuidC, .nickname = "Bühne Süd"},
                                      TestNode{.guid = kGuidB}));
    connectStudio();
    const std::set<Connection> keptWithoutC = connections();
    clock(kGuidC);
    ASSERT_NO_FATAL_FAILURE(keepAndDisconnect());
    ASSERT_NO_FATAL_FAILURE(leaves(kGuidC));

    std::string message;
    EXPECT_EQ(putBack(keptFile(), message), kWrapPutBackWithoutSome);
    EXPECT_EQ(message, "'Bühne Süd' (4c7e150000000003): it had left the bus when the network was put back");
    EXPECT_EQ(connections(), keptWithoutC);
}

// After the put-back, WrapGetPutBackSending tells what each KSV on the bus sends as its running ports say, which the
// simulated bus shows as what it transmits: A sends to B again, B sends nothing, and C, gone, is not named.
TEST_F(WrapPutBack, TheReadingAfterThePutBackIsWhatEachDeviceOnTheBusSends) {
    start(SimNetwork::withComputerAnd(KsvDevice{.guid = kGuidA}, KsvDevice{.guid = kGuidC}, KsvDevice{.guid = kGuidB}));
    connectStudio();
    clock(kGuidC);
    ASSERT_NO_FATAL_FAILURE(keepAndDisconnect());
    ASSERT_NO_FATAL_FAILURE(leaves(kGuidC));

    std::string message;
    EXPECT_EQ(putBack(keptFile(), message), kWrapPutBackWithoutSome);
    ASSERT_FALSE(sentBy(kGuidA).empty());
    expectSendingAsTheBusCarriesIt();
    // Named once: the next disconnection begins anew.
    WrapDisconnectAll();
    EXPECT_EQ(WrapGetPutBackSending(nullptr, 0), 0u);
    EXPECT_EQ(WrapGetNotPutBack(nullptr, 0), 0u);
}

TEST_F(WrapPutBack, ADeviceThatCannotRunAtTheKeptRateNowIsLeftAsItIsAndNamedSo) {
    start(SimNetwork::withComputerAnd(TestNode{.guid = kGuidA}, TestNode{.guid = kGuidC}, TestNode{.guid = kGuidB}));
    WrapSetSampleRate(96000);
    connectStudio();
    const std::set<Connection> keptWithoutC = connections();
    clock(kGuidC);
    ASSERT_NO_FATAL_FAILURE(keepAndDisconnect());
    // C now runs at 44.1 and 48 kHz only, as a device switched to another mode does.
    WrapSetSampleRate(48000);
    for (bool input : {false, true}) script(kGuidC).stream(input, 0).sfcList = {44100, 48000};
    script(kGuidC).fail("SetSFC", ioErr, 1);

    std::string message;
    EXPECT_EQ(putBack(keptFile(), message), kWrapPutBackWithoutSome);
    EXPECT_EQ(message, "'Tarn Test Node' (4c7e150000000003): it cannot run at 96 kHz");
    EXPECT_EQ(connections(), keptWithoutC);
}

TEST_F(WrapPutBack, EveryDeviceNotPutBackIsNamedAndCountedThoughTheMessageHasNoRoomForAll) {
    // Five devices of the kept network leave, each without a nickname and named by its model: each line is 88
    // bytes, so the 255 bytes of the buffer hold two of them and the count of the other three; WrapGetNotPutBack
    // names all five.
    const std::vector<UInt64> leaving = {0x4C7E150000000011ull, 0x4C7E150000000012ull, 0x4C7E150000000013ull,
                                         0x4C7E150000000014ull, 0x4C7E150000000015ull};
    start(SimNetwork::withComputerAnd(TestNode{.guid = kGuidA}, TestNode{.guid = leaving[0]},
                                      TestNode{.guid = leaving[1]}, TestNode{.guid = leaving[2]},
                                      TestNode{.guid = leaving[3]}, TestNode{.guid = leaving[4]},
                                      TestNode{.guid = kGuidB}));
    connectStudio();
    for (UInt64 guid : leaving) clock(guid);
    ASSERT_NO_FATAL_FAILURE(keepAndDisconnect());
    for (UInt64 guid : leaving) net().bus().setPresent(guid, false);
    net().resetBus();
    pump();

    std::string message;
    EXPECT_EQ(putBack(keptFile(), message), kWrapPutBackWithoutSome);
    EXPECT_EQ(message,
              "'Tarn Test Node' (4c7e150000000011): it had left the bus when the network was put back\n"
              "'Tarn Test Node' (4c7e150000000012): it had left the bus when the network was put back\n"
              "and 3 more devices");
    std::vector<NotPutBack> expected;
    for (UInt64 guid : leaving)
        expected.push_back(
            {guid, "Tarn Test Node", "Tarn Test Node", "it had left the bus when the network was put back"});
    EXPECT_EQ(notPutBack(), expected);
}

// A name so long that its line alone fills the buffer is cut, so that the count of the others still shows.
TEST_F(WrapPutBack, AFirstLineTooLongForTheBufferLeavesRoomForTheCount) {
    constexpr UInt64 kOther = 0x4C7E150000000011ull;
    start(SimNetwork::withComputerAnd(TestNode{.guid = kGuidA},
                                      TestNode{.guid = kGuidC, .modelName = std::string(240, 'n')},
                                      TestNode{.guid = kOther}, TestNode{.guid = kGuidB}));
    connectStudio();
    clock(kGuidC);
    clock(kOther);
    ASSERT_NO_FATAL_FAILURE(keepAndDisconnect());
    net().bus().setPresent(kGuidC, false);
    net().bus().setPresent(kOther, false);
    net().resetBus();
    pump();

    std::string message;
    EXPECT_EQ(putBack(keptFile(), message), kWrapPutBackWithoutSome);
    EXPECT_LT(message.size(), TARN_WRAP_MESSAGE_SIZE);
    EXPECT_TRUE(message.starts_with("'nnnn")) << message;
    EXPECT_TRUE(message.ends_with("...\nand 1 more device")) << message;
    EXPECT_EQ(notPutBack().size(), 2u);
}

TEST_F(WrapPutBack, AKeptNetworkWithoutConnectionsIsNothingToPutBack) {
    start(SimNetwork::withComputerAnd(TestNode{.guid = kGuidA}, TestNode{.guid = kGuidB}));
    ASSERT_NO_FATAL_FAILURE(keepAndDisconnect());

    std::string message;
    EXPECT_EQ(putBack(keptFile(), message), kWrapPutBackNothingHeld);
    EXPECT_EQ(message, kUntouched);
    EXPECT_TRUE(connections().empty());
}

TEST_F(WrapPutBack, AKeptFileThatCannotBeReadFailsInTheLoadsWords) {
    start(SimNetwork::withComputerAnd(TestNode{.guid = kGuidA}, TestNode{.guid = kGuidB}));

    std::string message;
    EXPECT_EQ(putBack(home() + "/no such file.tnc", message), kWrapPutBackFailed);
    EXPECT_EQ(message, "File operation failed.");
    EXPECT_FALSE(WrapIsLoading());
}

// Another program connected the studio and went, leaving the KSV A sending to the KSV B (a connection outlives the
// program that made it): the library's service, started anew, holds none of its connections. The network is
// disconnected for a load, by WrapDisconnectAll or by the load itself, and the load fails (the test node C refuses
// its rate): the put-back has nothing of its own to give back, and A, stopped, is named as what the load stopped of
// what another program left running.
struct LeftRunning {
    const char* name;
    bool disconnectedFirst;  // WrapDisconnectAll before the load, as the patchbay's Apply does
};
void PrintTo(const LeftRunning& left, std::ostream* out) { *out << left.name; }

class WrapPutBackBesideAnotherProgram : public WrapPutBack, public testing::WithParamInterface<LeftRunning> {
protected:
    // The studio as another program left it; the file of it connected, and one in which B clocks C and sends to
    // it alone.
    void leftRunningByAnotherProgram() {
        start(SimNetwork::withComputerAnd(KsvDevice{.guid = kGuidA}, KsvDevice{.guid = kGuidB},
                                          TestNode{.guid = kGuidC}));
        for (const UInt32 type : {VelmorTarn::kPlugTypeAudio, VelmorTarn::kPlugTypeWordClock})
            plug(device(kGuidB), kOut, type)->connect(plug(device(kGuidC), kIn, type), false);
        ASSERT_TRUE(WrapSaveConfiguration(withoutAFile().c_str()));
        WrapDisconnectAll();
        connectStudio();
        clock(kGuidC);
        ASSERT_TRUE(WrapSaveConfiguration(studioFile().c_str()));
        startAnotherProgram();
        ASSERT_TRUE(connections().empty()) << "the service started anew holds the connections another program made";
        ASSERT_FALSE(sentBy(kGuidA).empty()) << "the program that went did not leave A sending";
    }
    std::string withoutAFile() const { return home() + "/without A.tnc"; }
    std::string studioFile() const { return home() + "/studio.tnc"; }
    // A load of the connected studio that fails: C refuses its rate.
    int loadThatFails() {
        script(kGuidC).fail("SetSFC", ioErr, 1);
        return load(studioFile());
    }
};

TEST_P(WrapPutBackBesideAnotherProgram, NamesWhatTheFailedLoadStoppedOfWhatAnotherProgramLeftRunning) {
    ASSERT_NO_FATAL_FAILURE(leftRunningByAnotherProgram());
    ASSERT_TRUE(WrapSaveConfiguration(keptFile().c_str()));
    if (GetParam().disconnectedFirst) WrapDisconnectAll();

    EXPECT_NE(loadThatFails(), 0);
    std::string message;
    EXPECT_EQ(putBack(keptFile(), message), kWrapPutBackNothingHeld);

    EXPECT_EQ(othersStopped(), std::vector<std::uint64_t>{kGuidA});
    EXPECT_EQ(sentBy(kGuidA), std::vector<UInt32>{});
    // Named once: the next disconnection begins anew.
    WrapDisconnectAll();
    EXPECT_EQ(othersStopped(), std::vector<std::uint64_t>{});
}

const LeftRunning kLeftRunning[] = {
    {"DisconnectedByWrapDisconnectAll", true},
    {"DisconnectedByTheLoad", false},
};
INSTANTIATE_TEST_SUITE_P(Disconnections, WrapPutBackBesideAnotherProgram, testing::ValuesIn(kLeftRunning),
                         [](const testing::TestParamInfo<LeftRunning>& param) {
                             return std::string(param.param.name);
                         });

// A load that took (B sending to C alone), after WrapDisconnectAll stopped what another program left running, leaves
// nothing of that reading to a later load: one that then fails, A still stopped, names nothing, since A sent nothing
// when that load began.
TEST_F(WrapPutBackBesideAnotherProgram, ALoadThatTookLeavesNothingForALaterPutBackToName) {
    ASSERT_NO_FATAL_FAILURE(leftRunningByAnotherProgram());
    WrapDisconnectAll();
    ASSERT_EQ(load(withoutAFile()), 0);
    ASSERT_EQ(sentBy(kGuidA), std::vector<UInt32>{});

    ASSERT_TRUE(WrapSaveConfiguration(keptFile().c_str()));
    EXPECT_NE(loadThatFails(), 0);
    std::string message;
    putBack(keptFile(), message);

    EXPECT_EQ(othersStopped(), std::vector<std::uint64_t>{});
}

}  // namespace
}  // namespace tarn_test

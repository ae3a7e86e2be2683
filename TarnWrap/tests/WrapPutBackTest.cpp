// The network kept in a file before a load disconnected it, put back through the library after the load failed:
// what WrapPutConfigurationBack answers and the message it writes, whether the kept network comes back whole, comes
// back without devices that left the bus, held nothing, or cannot be put back.
#include <cstring>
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
    EXPECT_EQ(message, "'Bühne Süd' (4c7e150000000003): it is no longer on the bus");
    EXPECT_EQ(connections(), keptWithoutC);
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

TEST_F(WrapPutBack, TheMessageHoldsAsManyWholeLinesAsFit) {
    // Five devices of the kept network leave, each without a nickname and named by its model: each line is 63
    // bytes, so four lines with their three line breaks fill the 255 bytes the buffer holds, and the fifth is left
    // out whole.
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
              "'Tarn Test Node' (4c7e150000000011): it is no longer on the bus\n"
              "'Tarn Test Node' (4c7e150000000012): it is no longer on the bus\n"
              "'Tarn Test Node' (4c7e150000000013): it is no longer on the bus\n"
              "'Tarn Test Node' (4c7e150000000014): it is no longer on the bus");
    EXPECT_EQ(message.size(), TARN_WRAP_MESSAGE_SIZE - 1);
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

}  // namespace
}  // namespace tarn_test

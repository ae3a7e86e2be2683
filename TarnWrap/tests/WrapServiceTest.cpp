// The library's service on a simulated studio: lookups of buses and devices, the word-clock master, sample
// rates, and ending the service.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "NetworkHeldElsewhere.h"
#include "NetworksFiles.h"
#include "WrapNetworkFixture.h"
#include "WrapState.h"
#include "fwsim/kernel/StreamDeviceRecords.h"

using namespace fwsim;
using fwsim::streamdevice::kOpen;

namespace tarn_test {
namespace {

// Marks an out-parameter that must stay untouched.
WrapHandle const kUntouched = reinterpret_cast<WrapHandle>(0x5A5A);

class WrapService : public WrapNetworkFixture {
protected:
    void startStudio() { start(SimNetwork::withComputerAnd(TestNode{.guid = kGuidA}, TestNode{.guid = kGuidB})); }
};

TEST_F(WrapService, ListsTheBusWithItsDevicesAndThisComputerLast) {
    startStudio();
    UInt32 buses = 0;
    EXPECT_EQ(WrapGetNumBuses(&buses), 1u);
    EXPECT_EQ(buses, 1u);
    EXPECT_EQ(numDevices(), 3u);
    EXPECT_EQ(numDevices(1), 0u);

    WrapHandle found[3] = {};
    for (UInt32 i = 0; i < 3; ++i) WrapGetDeviceFromBusNo(0, i, &found[i]);
    EXPECT_EQ(found[0], device(kGuidA));
    EXPECT_EQ(found[1], device(kGuidB));
    EXPECT_EQ(found[2], computer());
    EXPECT_TRUE(computer()->isStreamingDriver());
}

TEST_F(WrapService, LookupsOutOfRangeLeaveTheOutParameterAlone) {
    startStudio();
    WrapHandle handle = kUntouched;
    EXPECT_EQ(WrapGetBusManager(1, &handle), nullptr);
    EXPECT_EQ(handle, kUntouched);
    WrapGetDeviceFromBusNo(0, 3, &handle);
    EXPECT_EQ(handle, kUntouched);
    WrapGetDeviceFromBusNo(1, 0, &handle);
    EXPECT_EQ(handle, kUntouched);
    WrapGetDevice(busManager(), 0xFFFFFFFF, &handle);
    EXPECT_EQ(handle, kUntouched);
}

// A program whose service never held the network ends it as it ends any (WrapDelete) and leaves every file of the
// network as it found it: the hand-off file another program wrote and the enabler's last-configuration pair. The
// service started while another program holds the network (the computer's stream device is open there) fails with
// the enabler's 1015, and asked why, the library names that cause and leaves the caller's buffer alone; where the
// stream device refused the start otherwise, it writes the library's text for the code and what failed into the
// buffer; one on a computer without FireWire starts with no bus and names no cause.
TEST_F(WrapService, AServiceThatNeverHeldTheNetworkEndsLeavingTheNetworksFilesAsTheyWere) {
    enum class Network { HeldElsewhere, RefusedByItsStreamDevice, None };
    const struct {
        const char* name;
        Network network;
        ETarnCode failure;
        UInt32 trouble;
        const char* told;  // what the caller's buffer holds afterwards
    } kCases[] = {
        {"another program holds the network", Network::HeldElsewhere, 1015, TARN_WRAP_NETWORK_HELD, "kept"},
        {"the computer's stream device refuses to open", Network::RefusedByItsStreamDevice, 1015,
         TARN_WRAP_STREAM_DEVICE_FAILED,
         "Error whilst communicating with streaming driver.\n Restart the computer.\nThe computer's stream device "
         "could not be used: open answered 0xE00002D8."},
        {"the computer has no FireWire", Network::None, 0, TARN_WRAP_NETWORK_TROUBLE_UNKNOWN, "kept"},
    };
    const NetworksFiles files(home());
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::map<std::string, std::string> left = files.write();
        if (c.network == Network::None) closeNetwork();
        else startNetwork(SimNetwork::withComputerAnd(TestNode{.guid = kGuidA}));
        std::optional<NetworkHeldElsewhere> other;
        if (c.network == Network::HeldElsewhere) {
            ASSERT_TRUE(other.emplace(m_plugInManager).holds());
        }
        if (c.network == Network::RefusedByItsStreamDevice) net().streamDevice().failSelector(kOpen, kIOReturnNotReady);

        EXPECT_EQ(startAsAProgramDoes(), c.failure);
        UInt32 buses = 7;
        EXPECT_EQ(WrapGetNumBuses(&buses), 0u);
        char detail[TARN_WRAP_MESSAGE_SIZE] = "kept";
        EXPECT_EQ(WrapNetworkTrouble(c.failure, detail, sizeof detail), c.trouble);
        EXPECT_STREQ(detail, c.told);
        stop();

        EXPECT_EQ(files.read(), left);
    }
}

// The text of a cause is cut to the caller's buffer as every message of the library is: it ends with its last whole
// word that fits and an ellipsis, within the buffer, where a word alone too long for it gives up its end.
TEST_F(WrapService, TheCausesTextIsCutToTheCallersBufferAfterAWholeWord) {
    startNetwork(SimNetwork::withComputerAnd(TestNode{.guid = kGuidA}));
    net().streamDevice().failSelector(kOpen, kIOReturnNotReady);
    const ETarnCode failure = startAsAProgramDoes();
    const struct {
        std::size_t size;
        const char* told;
    } kCases[] = {
        // "Error whilst communicating with streaming driver. ..." cut inside "streaming".
        {40, "Error whilst communicating with..."},
        {8, "Erro..."},
        {3, ""},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.size);
        std::vector<char> detail(c.size + 1, '#');
        EXPECT_EQ(WrapNetworkTrouble(failure, detail.data(), static_cast<UInt32>(c.size)),
                  static_cast<UInt32>(TARN_WRAP_STREAM_DEVICE_FAILED));
        EXPECT_STREQ(detail.data(), c.told);
        EXPECT_EQ(detail[c.size], '#') << "written past the buffer";
    }
}

TEST_F(WrapService, ABusOfTheComputerAloneHasOneDevice) {
    start(SimNetwork::withComputerAnd());
    EXPECT_EQ(numDevices(), 1u);
    WrapHandle only = nullptr;
    WrapGetDeviceFromBusNo(0, 0, &only);
    EXPECT_EQ(only, computer());
}

TEST_F(WrapService, TheClockMasterStartsAsThisComputerAndFollowsTheBus) {
    startStudio();
    EXPECT_EQ(wrapState().m_clockMaster, computer());
    EXPECT_TRUE(wrapState().m_streamingDeviceisClckMstr);

    connectStudio();
    WrapHandle master = nullptr;
    EXPECT_EQ(WrapGetClockMaster(&master), device(kGuidA));
    EXPECT_EQ(master, device(kGuidA));
    EXPECT_EQ(wrapState().m_clockMaster, device(kGuidA));

    WrapSetClkMaster(false);
    WrapSetClockMaster(device(kGuidB));
    EXPECT_EQ(wrapState().m_clockMaster, device(kGuidB));
}

TEST_F(WrapService, TheSampleRateIsTheBussAndIsSetOnEveryDevice) {
    startStudio();
    WrapSetSampleRate(44100);
    UInt32 rate = 0;
    EXPECT_EQ(WrapGetSampleRate(&rate), 44100u);
    EXPECT_EQ(rate, 44100u);
    EXPECT_EQ(device(kGuidA)->getSampleRate(), 44100u);
    EXPECT_EQ(device(kGuidB)->getSampleRate(), 44100u);
}

TEST_F(WrapService, AvailableRatesAreTheUnionOrTheCommonRatesOfTheDevices) {
    TestTransporters::script(kGuidA, [](CTestTransporter& t) {
        for (UInt32 stream = 0; stream < t.script().streamCount(false); ++stream) {
            t.script().stream(false, stream).sfcList = {48000, 44100};
        }
        for (UInt32 stream = 0; stream < t.script().streamCount(true); ++stream) {
            t.script().stream(true, stream).sfcList = {48000, 44100};
        }
    });
    TestTransporters::script(kGuidB, [](CTestTransporter& t) {
        for (UInt32 stream = 0; stream < t.script().streamCount(false); ++stream) {
            t.script().stream(false, stream).sfcList = {96000, 48000};
        }
        for (UInt32 stream = 0; stream < t.script().streamCount(true); ++stream) {
            t.script().stream(true, stream).sfcList = {96000, 48000};
        }
    });
    startStudio();
    EXPECT_EQ(WrapGetAvailableSampleRates(false), (std::vector<UInt32>{44100, 48000, 96000}));
    EXPECT_EQ(WrapGetAvailableSampleRates(true), (std::vector<UInt32>{48000}));
}

TEST_F(WrapService, EndingEmptiesTheServiceFileAndDeletesTheBusManagers) {
    startStudio();
    std::filesystem::create_directories(home() + "/Tarn");
    std::ofstream(home() + "/Tarn/cmsave.tnc") << "left over";
    ASSERT_EQ(TestTransporters::live().size(), 2u);

    stop();

    EXPECT_EQ(fileText(home() + "/Tarn/cmsave.tnc"), "");
    EXPECT_TRUE(TestTransporters::live().empty());
    UInt32 buses = 7;
    EXPECT_EQ(WrapGetNumBuses(&buses), 0u);
    EXPECT_EQ(wrapState().m_PlugInManager, nullptr);
}

TEST_F(WrapService, EndingWithoutHomeSkipsTheFileAndStillDeletesEverything) {
    startStudio();
    ASSERT_EQ(unsetenv("HOME"), 0);

    stop();

    EXPECT_TRUE(TestTransporters::live().empty());
    UInt32 buses = 7;
    EXPECT_EQ(WrapGetNumBuses(&buses), 0u);
    EXPECT_EQ(wrapState().m_PlugInManager, nullptr);
}

}  // namespace
}  // namespace tarn_test

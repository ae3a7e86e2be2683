// Saving and loading configurations through the library on a simulated studio: what comes back, the codes and
// messages of failed loads, the last configuration, disconnecting everything, and the preset state that
// follows what was loaded ("DisableChanSelectionControls").
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "ITarnOpaqueMetadataContainer.h"
#include "MetadataHelper.h"
#include "WrapNetworkFixture.h"
#include "WrapState.h"

using namespace fwsim;

namespace tarn_test {
namespace {

// Each test builds a small bus in the simulator, usually two test nodes beside the computer, joins
// them and writes the result to a file under the fixture's home folder. It then alters the live
// network or the file and asks the library to load or check it. Results are judged by the returned
// code, the message buffer, the set of connections read before and after, and an application
// property that mirrors the preset state. Taking that set before the step under test is what lets
// a test tell a restored or unharmed network from a changed one.
const char kMultidevicePreset[] = "<Preset><Multidevice>1</Multidevice><PresetName>Stage</PresetName></Preset>";

class WrapConfiguration : public WrapNetworkFixture {
protected:
    // Only puts the two nodes on the bus. Tests that need connections call connectStudio
    // afterwards.
    void startStudio() { start(SimNetwork::withComputerAnd(TestNode{.guid = kGuidA}, TestNode{.guid = kGuidB})); }
    std::string path(const std::string& name) const { return home() + "/" + name; }

    // WrapLoadConfiguration with its message; "(untouched)" when the buffer was not written.
    int load(const std::string& file, std::string& message, bool isTemplate = false) {
        char buffer[TARN_WRAP_MESSAGE_SIZE];
        // The buffer must hold a terminated string before the call, because it is copied into
        // message even when the library writes nothing.
        std::strcpy(buffer, "(untouched)");
        const int result = WrapLoadConfiguration(file.c_str(), isTemplate, buffer);
        message = buffer;
        return result;
    }
    // Attaches the preset metadata to the live bus, as the patchbay's document does before it saves.
    static void attachPreset(const char* document) {
        // The metadata goes onto the bus, not into a file, so a test must call this before
        // WrapSaveConfiguration for the saved file to carry the preset.
        VelmorTarn::ITarnOpaqueMetadata::MetadataInfo info;
        info.m_creatorId = c_applicationID;
        const std::string bytes(document);
        // Going through std::string drops the literal's terminating null, so the container
        // receives the document's characters alone.
        busManager()->getMetadataContainer()->addMetadata(std::vector<unsigned char>(bytes.begin(), bytes.end()),
                                                          info);
    }
};

TEST_F(WrapConfiguration, SavedThenDisconnectedThenLoadedGivesTheSameNetwork) {
    startStudio();
    // Set before saving so that the file carries 44100. The later change to 48000 means that
    // reading 44100 again can only come from the load.
    WrapSetSampleRate(44100);
    connectStudio();
    const std::set<Connection> saved = connections();
    // Guards the comparison at the end: two empty sets would also be equal. The two connections
    // are audio and word clock, both from A to B.
    ASSERT_EQ(saved.size(), 2u);

    ASSERT_TRUE(WrapSaveConfiguration(path("studio.tnc").c_str()));
    WrapSetSampleRate(48000);
    WrapDisconnectAll();
    ASSERT_TRUE(connections().empty());

    std::string message;
    EXPECT_EQ(load(path("studio.tnc"), message), 0);
    EXPECT_EQ(message, "(untouched)");
    EXPECT_EQ(connections(), saved);
    UInt32 rate = 0;
    EXPECT_EQ(WrapGetSampleRate(&rate), 44100u);
    EXPECT_FALSE(WrapIsLoading());
}

TEST_F(WrapConfiguration, ASaveThatCannotBeWrittenAnswersFalse) {
    startStudio();
    EXPECT_FALSE(WrapSaveConfiguration(path("no such folder/studio.tnc").c_str()));
    // The failed save must not have created the missing folder on its way.
    EXPECT_FALSE(std::filesystem::exists(path("no such folder")));
    EXPECT_FALSE(WrapSaveConfiguration(""));
}

TEST_F(WrapConfiguration, AConfigurationNamingAMissingDeviceGives19) {
    start(SimNetwork::withComputerAnd(TestNode{.guid = kGuidA}, TestNode{.guid = kGuidB}));
    connectStudio();
    ASSERT_TRUE(WrapSaveConfiguration(path("studio.tnc").c_str()));
    // The first network is taken down completely before a second one starts, so B is known only
    // from the saved file.
    stop();
    closeNetwork();
    TestTransporters::reset();

    start(SimNetwork::withComputerAnd(TestNode{.guid = kGuidA}));
    std::string message;
    EXPECT_EQ(load(path("studio.tnc"), message), 19);
    EXPECT_EQ(message, "Devices in template or saved state not available whilst restoring.");
    // A load that fails still leaves the property at "0", as distinct from the empty value it has
    // before the service has started.
    EXPECT_EQ(applicationProperty("DisableChanSelectionControls"), "0");
    EXPECT_FALSE(WrapIsLoading());
}

TEST_F(WrapConfiguration, AFileThatCannotBeReadGives21AndLeavesTheNetworkAsItWas) {
    startStudio();
    connectStudio();
    const std::set<Connection> before = connections();
    // The bytes ff and fe never occur in valid UTF-8. The stream is a temporary, so the file is
    // flushed and closed at the end of this statement, before the load opens it.
    std::ofstream(path("not-utf8.tnc"), std::ios::binary) << "\xff\xfe<bad";

    // Three ways to be unreadable: no such file, contents that do not decode, and a path that
    // exists but is a folder.
    for (const std::string& file : {path("missing.tnc"), path("not-utf8.tnc"), home()}) {
        std::string message;
        EXPECT_EQ(load(file, message), 21) << file;
        EXPECT_EQ(message, "File operation failed.");
        EXPECT_EQ(connections(), before) << file;
    }
}

// The check reads a file as a load does and says why the network would not take it, in a person's words; it
// changes nothing of the network, and a file it takes, the load takes.
TEST_F(WrapConfiguration, AFileIsCheckedAsALoadTakesItWithoutTouchingTheNetwork) {
    startStudio();
    connectStudio();
    ASSERT_TRUE(WrapSaveConfiguration(path("studio.tnc").c_str()));
    const std::set<Connection> before = connections();
    std::string good;
    {
        std::ifstream in(path("studio.tnc"), std::ios::binary);
        good.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // No rate was set in this test, so the file is expected to hold 48000. The search text would
    // also match inside profileSampleRate.
    const std::size_t rate = good.find("SampleRate=\"48000\"");
    ASSERT_NE(rate, std::string::npos);
    std::string absurd = good;
    // 18 is the length of the text found: 10 for the name, 1 for the equals sign, 2 quotes and 5
    // digits. The new value is the largest 32-bit unsigned number.
    absurd.replace(rate, 18, "SampleRate=\"4294967295\"");
    std::ofstream(path("absurd.tnc"), std::ios::binary) << absurd;
    std::ofstream(path("empty.tnc"), std::ios::binary) << "";

    struct Case {
        std::string file;
        const char* why;  // part of the reason
    };
    const Case cases[] = {
        {path("missing.tnc"), "it cannot be opened"},
        {path("empty.tnc"), "it is empty"},
        {path("absurd.tnc"), "has the sample rate 4294967295, which no stream can carry"},
    };
    for (const Case& c : cases) {
        char why[TARN_WRAP_MESSAGE_SIZE];
        std::strcpy(why, "(untouched)");
        EXPECT_FALSE(WrapCheckConfiguration(c.file.c_str(), why)) << c.file;
        EXPECT_NE(std::string(why).find(c.why), std::string::npos) << why;
        EXPECT_EQ(connections(), before) << c.file;
    }
    char why[TARN_WRAP_MESSAGE_SIZE];
    std::strcpy(why, "(untouched)");
    EXPECT_TRUE(WrapCheckConfiguration(path("studio.tnc").c_str(), why));
    // A file that is accepted leaves the reason buffer unwritten, just as a successful load leaves
    // its message.
    EXPECT_STREQ(why, "(untouched)");
    // Without this the load could do nothing and the final comparison would still hold.
    WrapDisconnectAll();
    std::string message;
    EXPECT_EQ(load(path("studio.tnc"), message), 0);
    EXPECT_EQ(connections(), before);
}

// A configuration the service refuses whole is reported by its reason, which names the devices, not as a file
// operation that failed: here A's stream to B, with A saved at 96 kHz and B at 48 kHz.
TEST_F(WrapConfiguration, AConfigurationTheServiceRefusesGives21WithItsReason) {
    startStudio();
    connectStudio();
    ASSERT_TRUE(WrapSaveConfiguration(path("studio.tnc").c_str()));
    std::ifstream in(path("studio.tnc"));
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string rate = "profileSampleRate=\"48000\"";
    const std::size_t first = text.find(rate);
    ASSERT_NE(first, std::string::npos);
    // Only the first match is replaced, so one device is saved at 96000 while the other keeps
    // 48000, which is the conflict the service must refuse.
    text.replace(first, rate.size(), "profileSampleRate=\"96000\"");
    std::ofstream(path("mixed.tnc")) << text;
    const std::set<Connection> before = connections();

    std::string message;
    EXPECT_EQ(load(path("mixed.tnc"), message), 21);
    // rfind with position 0 can match only at the start, so this checks a prefix.
    EXPECT_EQ(message.rfind("The device ", 0), 0u) << message;
    EXPECT_NE(message.find("which connections join to it, runs at"), std::string::npos) << message;
    // The text holds 15 of a GUID's 16 hex digits. Leaving the last one open lets the message name
    // either device.
    EXPECT_NE(message.find("(4c7e15000000000"), std::string::npos) << message;
    EXPECT_EQ(message.back(), '.') << message;
    EXPECT_EQ(connections(), before);
}

TEST_F(WrapConfiguration, AMultidevicePresetHoldsUntilItIsDisconnectedOrAFailedLoad) {
    startStudio();
    connectStudio();
    attachPreset(kMultidevicePreset);
    ASSERT_TRUE(WrapSaveConfiguration(path("preset.tnc").c_str()));
    // Readable text, unlike the unreadable files above, but with a root element that is no
    // configuration. It ends in the same code 21.
    std::ofstream(path("broken.tnc")) << "<not a configuration/>";

    std::string message;
    ASSERT_EQ(load(path("preset.tnc"), message), 0);
    EXPECT_EQ(applicationProperty("DisableChanSelectionControls"), "1");
    EXPECT_TRUE(getMultipleDevicesConnected());
    EXPECT_EQ(wrapState().m_metadataHelper.presetName().toStdString(), "Stage");

    WrapDisconnectAll();
    EXPECT_EQ(applicationProperty("DisableChanSelectionControls"), "0");
    EXPECT_FALSE(getMultipleDevicesConnected());

    // Loading again brings the property back to "1", so the "0" after the broken file is due to
    // the failed load and not left over from the disconnection.
    ASSERT_EQ(load(path("preset.tnc"), message), 0);
    EXPECT_EQ(applicationProperty("DisableChanSelectionControls"), "1");

    EXPECT_EQ(load(path("broken.tnc"), message), 21);
    EXPECT_EQ(applicationProperty("DisableChanSelectionControls"), "0");
    EXPECT_FALSE(getMultipleDevicesConnected());
}

TEST_F(WrapConfiguration, APresetWhoseDeviceLeftIsInvalidAfterABusChange) {
    startStudio();
    connectStudio();
    attachPreset(kMultidevicePreset);
    ASSERT_TRUE(WrapSaveConfiguration(path("preset.tnc").c_str()));
    std::string message;
    ASSERT_EQ(load(path("preset.tnc"), message), 0);

    // With the preset's devices still connected, a bus change must not clear the preset state.
    busChangeEvent();
    EXPECT_EQ(applicationProperty("DisableChanSelectionControls"), "1");

    WrapDisconnectAll();  // no device is connected any more
    ASSERT_EQ(load(path("preset.tnc"), message), 0);
    // The plugs are disconnected directly because WrapDisconnectAll resets the property by itself,
    // which would hide the effect of the bus change. Both nodes stay on the bus; with audio and
    // word clock gone, they are merely no longer connected.
    plug(device(kGuidA), kOut, VelmorTarn::kPlugTypeAudio)
        ->disconnect(plug(device(kGuidB), kIn, VelmorTarn::kPlugTypeAudio), false);
    plug(device(kGuidA), kOut, VelmorTarn::kPlugTypeWordClock)
        ->disconnect(plug(device(kGuidB), kIn, VelmorTarn::kPlugTypeWordClock), false);
    busChangeEvent();
    EXPECT_EQ(applicationProperty("DisableChanSelectionControls"), "0");
}

TEST_F(WrapConfiguration, TheLastConfigurationLoadsOnlyWhilePersistenceIsEnabled) {
    startStudio();
    connectStudio();
    const std::set<Connection> saved = connections();
    // Stored through the service itself, not through a Wrap function. The release pairs with the
    // create.
    VelmorTarn::createtCMS()->saveLastConfiguration();
    VelmorTarn::releaseCMS();
    WrapDisconnectAll();

    c_bPersistenceEnabled = false;
    WrapLoadLastConfiguration();
    // The flag is a global, so it is put back before anything is checked. Left false, it would
    // also stop the second load below.
    c_bPersistenceEnabled = true;
    EXPECT_TRUE(connections().empty());
    EXPECT_EQ(applicationProperty("DisableChanSelectionControls"), "0");

    WrapLoadLastConfiguration();
    // WrapLoadLastConfiguration's result is not looked at here, so the connections are the
    // evidence that it loaded.
    EXPECT_EQ(connections(), saved);
    EXPECT_FALSE(WrapIsLoading());
}

TEST_F(WrapConfiguration, DisconnectingBeforeTheServiceStartedDoesNothing) {
    WrapDisconnectAll();
    // Nothing was started in this test, so the property was never set. An empty value shows that
    // the call returned without touching it, where a disconnection with the service running leaves
    // "0".
    EXPECT_EQ(applicationProperty("DisableChanSelectionControls"), "");
}

}  // namespace
}  // namespace tarn_test

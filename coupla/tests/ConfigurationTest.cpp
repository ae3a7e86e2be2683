// Configurations between the network and files, the hand-off file and the preset state, over the recording
// fakes.
#include <cstdlib>

#include "ContainerFixture.h"
#include "ETarnException.h"

namespace tarn_test {
namespace {

const std::string kPresetDocument = "<Preset><Multidevice>1</Multidevice><PresetName>Duo</PresetName></Preset>";
const std::string kWithdrawnDocument = "<Preset><Multidevice>0</Multidevice><PresetName></PresetName></Preset>";

// Device A is the one that belongs to the preset; B is on the bus but never connected. The text
// "<live/>" stands for what the network holds, so a test can recognise it in a saved file or in
// the hand-off file.
class Configurations : public ContainerFixture {
protected:
    Configurations() {
        deviceB = &bus0->addDevice("B", kGuidB);
        service.configuration = "<live/>";
    }
    // Binary mode keeps the bytes exactly as given, which the encoding tests need. The temporary
    // stream closes at the end of its statement, so the file is complete before its path is
    // returned.
    std::string file(const std::string& name, const std::string& content) const {
        const std::string path = home() + "/" + name;
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }
    // A loaded template of device A: the service leaves the preset's metadata on the bus.
    void loadPresetOfA() {
        // No links are drawn in this fixture, so A's connected state is set by hand; a test can
        // later clear it to lose the preset's device. The state and the metadata must be in place
        // before the load, which looks for the preset.
        deviceA->connectedOverride = true;
        deviceA->connected = true;
        bus0->metadata.add(kPresetDocument, CTarnBusContainer::c_applicationID);
        container().loadConfiguration(QString::fromStdString(file("duo.tnx", configurationText("template"))), true);
    }
    FakeDevice* deviceB = nullptr;
};

TEST_F(Configurations, AMultiDeviceTemplateHandsTheTextOnAndLocksTheChannelControls) {
    container();
    startLogging();
    loadPresetOfA();
    // The controls are locked only after the service has taken the configuration. The value 1
    // locks them, and the 0 seen in the other tests releases them.
    EXPECT_EQ(entriesStartingWith(log, {"service setConfiguration", "property"}),
              (CallLog{"service setConfiguration 101", "property DisableChanSelectionControls=1"}));
    EXPECT_EQ(service.configuration, configurationText("template"));
    EXPECT_TRUE(container().isPresetLoaded());
    // The hand-off file holds what the network now is.
    EXPECT_EQ(handOffText(), configurationText("template"));
}

TEST_F(Configurations, DisconnectingADeviceOfThePresetWithdrawsIt) {
    loadPresetOfA();
    startLogging();
    container().disconnectFromAll(deviceA, computer);
    EXPECT_EQ(entriesStartingWith(log, {"property"}), CallLog{"property DisableChanSelectionControls=0"});
    EXPECT_EQ(bus0->metadata.items.front()->text, kWithdrawnDocument);
}

TEST_F(Configurations, ABusChangeThatLosesAPresetDeviceWithdrawsItAndOneThatLosesAnotherDoesNot) {
    loadPresetOfA();
    startLogging();
    // B was never connected, so it is no part of the preset and its going changes nothing. A below
    // stays on the bus and merely stops being connected, and that is enough to withdraw the
    // preset.
    std::erase_if(bus0->devices, [](const auto& device) { return device->name == "B"; });
    bus0->busChange.raiseEvent();
    EXPECT_EQ(entriesStartingWith(log, {"property"}), CallLog{});
    EXPECT_TRUE(container().isPresetLoaded());

    deviceA->connected = false;
    bus0->busChange.raiseEvent();
    EXPECT_EQ(entriesStartingWith(log, {"property"}), CallLog{"property DisableChanSelectionControls=0"});
    EXPECT_EQ(bus0->metadata.items.front()->text, kWithdrawnDocument);
}

TEST_F(Configurations, AnUnreadableFileFailsBeforeTheServiceIsAsked) {
    std::filesystem::create_directories(home() + "/folder.tnc");
    // The byte FC is a Latin-1 letter but not valid UTF-8, so this file can be opened and is still
    // refused for its content. The other two paths are a file that does not exist and a folder
    // with a configuration's name.
    const std::string latin1 = file("latin1.tnc", "<Configuration name=\"M\xFCller\"/>");
    container();
    writeHandOff("<stale/>");
    for (const std::string& path : {home() + "/missing.tnc", home() + "/folder.tnc", latin1}) {
        startLogging();
        EXPECT_THROW(container().loadConfiguration(QString::fromStdString(path), false),
                     VelmorTarn::ETarnFileOperationException)
            << path;
        // Neither service call is made, so the network keeps its connections, yet the preset is
        // withdrawn even by a load that fails this early.
        EXPECT_EQ(entriesStartingWith(log, {"service setConfiguration", "service disconnectAll", "property"}),
                  CallLog{"property DisableChanSelectionControls=0"})
            << path;
        EXPECT_FALSE(container().isLoading());
    }
    // The hand-off file follows every load, a refused one too: it holds the network as it is, untouched.
    EXPECT_EQ(handOffText(), service.configuration);
}

TEST_F(Configurations, NamesOutsideASCIIReachTheServiceAsUTF8) {
    // Holds a character of two bytes and one of three, and the service must get the same bytes
    // back, neither converted nor cut.
    const std::string text = configurationText("M\xC3\xBCller \xE6\x97\xA5");
    container().loadConfiguration(QString::fromStdString(file("utf8.tnc", text)), false);
    EXPECT_EQ(service.configuration, text);
}

TEST_F(Configurations, LoadingIsSetExactlyWhileALoadRunsAlsoWhenItFails) {
    bool loadingInside = false;
    // The fake service calls this in the middle of a load, the only moment at which isLoading()
    // can be seen as true from outside.
    service.onLoad = [&] { loadingInside = container().isLoading(); };
    CouplaProperties::c_bPersistenceEnabled = true;
    container();
    // Set again after container(), so that persistence is on whatever that call does to it;
    // without it loadLastConfiguration() below would return without asking the service.
    CouplaProperties::c_bPersistenceEnabled = true;
    const QString path = QString::fromStdString(file("a.tnc", configurationText("a")));

    container().loadConfiguration(path, false);
    EXPECT_TRUE(loadingInside);
    EXPECT_FALSE(container().isLoading());

    loadingInside = false;
    service.setConfigurationFailure = 1019;
    writeHandOff("<stale/>");
    startLogging();
    EXPECT_THROW(container().loadConfiguration(path, false), ETarnCode);
    // True here shows that the failure came from inside the service, after loading had been
    // marked. The mark must be cleared on the way out of the exception too, or the container would
    // seem to be loading for good.
    EXPECT_TRUE(loadingInside);
    EXPECT_FALSE(container().isLoading());
    EXPECT_EQ(entriesStartingWith(log, {"property"}), CallLog{"property DisableChanSelectionControls=0"});
    // Written again after the failed load: what the network holds then, not what it held before.
    EXPECT_EQ(handOffText(), service.configuration);

    loadingInside = false;
    service.loadLastFailure = 1002;
    EXPECT_THROW(container().loadLastConfiguration(), ETarnCode);
    EXPECT_TRUE(loadingInside);
    EXPECT_FALSE(container().isLoading());
}

TEST_F(Configurations, TheLastConfigurationIsRestoredOnlyWithPersistence) {
    container();
    writeHandOff("<stale/>");
    startLogging();
    // Without persistence the service is not asked and no link changes, but the hand-off file is
    // still brought up to date with the live configuration.
    CouplaProperties::c_bPersistenceEnabled = false;
    container().loadLastConfiguration();
    EXPECT_EQ(entriesStartingWith(log, {"service loadLastConfiguration", "connect", "disconnect", "service disc"}),
              CallLog{});
    EXPECT_EQ(handOffText(), "<live/>");

    CouplaProperties::c_bPersistenceEnabled = true;
    deviceA->connectedOverride = true;
    deviceA->connected = true;
    bus0->metadata.add(kPresetDocument, CTarnBusContainer::c_applicationID);
    startLogging();
    container().loadLastConfiguration();
    // Restoring the last configuration picks up a preset as loading a file does: with A connected
    // and the document on the bus, the controls are locked after the service has finished.
    EXPECT_EQ(entriesStartingWith(log, {"service loadLastConfiguration", "property"}),
              (CallLog{"service loadLastConfiguration", "property DisableChanSelectionControls=1"}));
}

TEST_F(Configurations, ALiveConfigurationThatCannotBeReadLeavesTheHandOffFileEmpty) {
    container();
    writeHandOff("<stale/>");
    // The hand-off file must not keep its stale text when the live configuration cannot be read,
    // since a reader would take it for the present state. The failure is swallowed there, while
    // saveConfiguration() reports it as false.
    service.failGetConfiguration = true;
    EXPECT_NO_THROW(container().SaveConfigurationForExtensions());
    EXPECT_EQ(handOffText(), "");
    EXPECT_FALSE(container().saveConfiguration(QString::fromStdString(home() + "/saved.tnc")));
}

TEST_F(Configurations, SavingWritesTheLiveConfigurationOrAnswersFalse) {
    container();
    const std::string saved = home() + "/saved.tnc";
    EXPECT_TRUE(container().saveConfiguration(QString::fromStdString(saved)));
    std::ifstream in(saved);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "<live/>");
    // A folder that does not exist makes the save answer false instead of throwing, so callers
    // have to check the result.
    EXPECT_FALSE(container().saveConfiguration(QString::fromStdString(home() + "/no/such/folder/saved.tnc")));
}

TEST_F(Configurations, WithoutHOMENoHandOffFileIsWritten) {
    container();
    writeHandOff("<stale/>");
    // Copied into a string because the pointer from getenv() may no longer be valid after
    // unsetenv(). HOME must be set when the test starts, as a null pointer cannot be copied.
    const std::string savedHome = std::getenv("HOME");
    unsetenv("HOME");
    container().SaveConfigurationForExtensions();
    // The environment belongs to the whole process, so HOME is put back before the check and for
    // the tests that follow.
    setenv("HOME", savedHome.c_str(), 1);
    EXPECT_EQ(handOffText(), "<stale/>");
}

}  // namespace
}  // namespace tarn_test

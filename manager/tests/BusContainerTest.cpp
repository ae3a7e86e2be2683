#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include <gtest/gtest.h>

#include "CFString.h"
#include "CTarnCMBusContainer.h"
#include "CoreMIDI.h"
#include "ETarnException.h"
#include "FileText.h"
#include "IApplicationProperties.h"
#include "ITarnDevice.h"
#include "ITarnPlug.h"
#include "ItCMS.h"
#include "NobodysFiles.h"
#include "SimulatedStudioFixture.h"
#include "StEffectiveUser.h"
#include "TarnCMExceptions.h"
#include "TarnCoreMIDI.h"
#include "TarnStatus.h"
#include "TarnSentinels.h"

namespace {

constexpr UInt64 kGuidA = 0x4C7E150000000001ull;

class BusContainerTest : public tarn_test::SimulatedStudioFixture {
protected:
    BusContainerTest() { TarnMIDIReset(); }
    ~BusContainerTest() override {
        m_container.reset();
        TarnMIDIReset();
    }

    CTarnCMBusContainer& start() {
        startNetwork(fwsim::SimNetwork::withComputerAnd(fwsim::TestNode{.guid = kGuidA, .modelName = "Tarn Test Node A"}));
        m_container = std::make_unique<CTarnCMBusContainer>();
        return *m_container;
    }
    VelmorTarn::ITarnDevice* node() {
        std::vector<VelmorTarn::ITarnDevice*> devices;
        m_container->getAllDevices(devices);
        for (VelmorTarn::ITarnDevice* device : devices)
            if (device->getGUID() == kGuidA) return device;
        return nullptr;
    }
    // The service's properties, through a reference of the test's own.
    static std::string property(const std::string& key) {
        VelmorTarn::ItCMS* service = VelmorTarn::createtCMS();
        std::string value = service->getApplicationProperties()->getValue(key);
        VelmorTarn::releaseCMS();
        return value;
    }
    static void setProperty(const std::string& key, const std::string& value) {
        VelmorTarn::ItCMS* service = VelmorTarn::createtCMS();
        service->getApplicationProperties()->setValue(key, value);
        VelmorTarn::releaseCMS();
    }

    std::unique_ptr<CTarnCMBusContainer> m_container;
};

TEST_F(BusContainerTest, ListsTheDevicesOfItsBusWithTheComputerLast) {
    CTarnCMBusContainer& container = start();
    std::vector<VelmorTarn::ITarnDevice*> devices;
    container.getAllDevices(devices);
    ASSERT_EQ(devices.size(), 2u);
    EXPECT_EQ(devices[0]->getNameString(VelmorTarn::kNameStringModel), "Tarn Test Node A");
    EXPECT_TRUE(devices[1]->isStreamingDriver());
    EXPECT_FALSE(container.isConnected());
}

// Without a FireWire network (none, or the studio went) the service makes no bus manager; the container refuses to
// exist, saying the network is gone, and holds nothing.
TEST_F(BusContainerTest, WithoutANetworkConstructionFailsAndGivesTheServiceBack) {
    setProperty("Marker", "held");  // kept only while some reference keeps the service object alive
    VelmorTarn::ItCMS* held = VelmorTarn::createtCMS();
    held->getApplicationProperties()->setValue("Marker", "held");
    EXPECT_FALSE(CTarnCMBusContainer::networkPresent());
    try {
        CTarnCMBusContainer container;
        ADD_FAILURE() << "a container without a network";
    } catch (const ETarnNetworkGoneException&) {
    }
    VelmorTarn::releaseCMS();
    EXPECT_EQ(property("Marker"), "");  // the service object went with the last reference
}

TEST_F(BusContainerTest, SavingAnswersWhetherTheFileWasWritten) {
    CTarnCMBusContainer& container = start();
    struct Case { std::string path; bool written; };
    const Case cases[] = {{home() + "/No Such Folder/cmsave.tnc", false},
                          {home() + "/cmsave.tnc", true},
                          {"", false}};
    for (const Case& c : cases) {
        EXPECT_EQ(container.saveConfiguration(c.path), c.written) << c.path;
        if (c.written) {
            EXPECT_NE(fileText(c.path).find("IEEE1394Device"), std::string::npos);
        }
    }
}

// A file its owner made read-only is not replaced, and standard error names it and says why; so is one its owner
// made write-only in a folder it may not write, which would be written in place (that needs its earlier text).
// Saved as an ordinary user (the user nobody), whose files they are.
TEST_F(BusContainerTest, AReadOnlyFileIsNotReplacedAndStandardErrorSaysWhy) {
    if (::geteuid() != 0) GTEST_SKIP() << "not root: the test cannot act as an ordinary user";
    CTarnCMBusContainer& container = start();
    OpenTheWayToOthers(home());
    const struct {
        const char* folder;
        NobodysFile kind;
        const char* why;
    } kCases[] = {
        {"Tarn", NobodysFile::ReadOnly, "the file is locked or read-only"},
        {"Roots", NobodysFile::WriteOnlyInRootsFolder, "the file can be written but not read, and saving it needs both"},
    };
    for (const auto& c : kCases) {
        const std::string path = home() + "/" + c.folder + "/cmsave.tnc";
        ASSERT_TRUE(PlaceNobodysFile(path, "old text", c.kind));
        bool saved = true;
        testing::internal::CaptureStderr();
        {
            StEffectiveUser ordinary(kUserNobody, kGroupNobody);
            saved = !ordinary.Set() || container.saveConfiguration(path);
        }
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(saved) << c.folder;
        EXPECT_EQ(fileText(path), "old text") << c.folder;
        EXPECT_EQ(said, "TarnManager: the configuration cannot be saved to " + path + ": " + c.why + "\n");
    }
}

TEST_F(BusContainerTest, AfterDisconnectAllChannelSelectionIsFreeEvenWhenTheServiceFailed) {
    CTarnCMBusContainer& container = start();
    for (bool serviceFails : {false, true}) {
        setProperty("DisableChanSelectionControls", "1");
        if (serviceFails) script(kGuidA).fail("Stop", kIOReturnTimeout);
        EXPECT_NO_THROW(container.disconnectAll()) << serviceFails;
        EXPECT_EQ(property("DisableChanSelectionControls"), "0") << serviceFails;
    }
}

TEST_F(BusContainerTest, AFileThatCannotBeReadOrParsedFailsAsAFileOperation) {
    CTarnCMBusContainer& container = start();
    writeFile("/Library/Application Support/Tarn/Manager/Presets/broken.tnx", "<TarnConfiguration><IEEE1394Bus>");
    const std::string paths[] = {home() + "/missing.tnx", "/Library/Application Support/Tarn/Manager/Presets/broken.tnx",
                                 home()};
    for (const std::string& path : paths) {
        try {
            container.loadConfiguration(path, true);
            ADD_FAILURE() << path;
        } catch (ETarnCode code) {
            EXPECT_EQ(code, 1021) << path;
        }
    }
}

// A MIDI device as a driver publishes it, with entities named "Port".
MIDIDeviceRef makeDevice(const char* model, int entities, bool offline) {
    MIDIDeviceRef device = 0;
    CFStringRef cfModel = CFStringCreateWithCString(nullptr, model, kCFStringEncodingUTF8);
    MIDIDeviceCreate(nullptr, CFSTR("Device"), CFSTR("Velmor"), cfModel, &device);
    CFRelease(cfModel);
    for (int i = 0; i < entities; ++i) {
        MIDIEntityRef entity = 0;
        MIDIDeviceAddEntity(device, CFSTR("Port"), false, 1, 1, &entity);
    }
    if (offline) MIDIObjectSetIntegerProperty(device, kMIDIPropertyOffline, 1);
    MIDISetupAddDevice(device);
    return device;
}

// The entities' names as another program reads them, in UTF-8; empty for an entity without one.
std::vector<std::string> entityNames(MIDIDeviceRef device) {
    std::vector<std::string> names;
    for (ItemCount i = 0; i < MIDIDeviceGetNumberOfEntities(device); ++i) {
        CFStringRef name = nullptr;
        MIDIObjectGetStringProperty(MIDIDeviceGetEntity(device, i), kMIDIPropertyName, &name);
        char text[256] = "";
        if (name != nullptr) {
            CFStringGetCString(name, text, sizeof text, kCFStringEncodingUTF8);
            CFRelease(name);
        }
        names.emplace_back(text);
    }
    return names;
}

// The computer's network MIDI device publishes one entity per port; the container names them after the plugs.
TEST_F(BusContainerTest, OnlineNetworkMIDIPortsTakeThePlugNicknamesInOrder) {
    CTarnCMBusContainer& container = start();
    MIDIDeviceRef other = makeDevice("Other", 1, false);
    MIDIDeviceRef offline = makeDevice("Tarn Network", 1, true);
    MIDIDeviceRef network = makeDevice("Tarn Network", 3, false);

    std::vector<std::string> nicknames;
    std::vector<unsigned int> ids;
    node()->getPlugIds(false, VelmorTarn::kPlugTypeMIDI, ids);
    for (unsigned int id : ids) nicknames.push_back(node()->getPlug(false, VelmorTarn::kPlugTypeMIDI, id)->getNickName());
    ASSERT_EQ(nicknames.size(), 2u);

    container.fixUpMidiPlugNames(node());
    EXPECT_EQ(entityNames(network), (std::vector<std::string>{nicknames[0], nicknames[1], "Port"}));
    EXPECT_EQ(entityNames(other), std::vector<std::string>{"Port"});
    EXPECT_EQ(entityNames(offline), std::vector<std::string>{"Port"});
    // The computer's own device has no MIDI plugs yet: nothing changes, and MIDI is not restarted.
    EXPECT_FALSE(container.midiPortNamesCheckTimer());
    EXPECT_EQ(TarnMIDIRestartCount(), 0u);

    // With a MIDI plug of its own, its port is renamed and MIDI restarted once; a second check finds nothing to do.
    std::vector<VelmorTarn::ITarnDevice*> devices;
    container.getAllDevices(devices);
    VelmorTarn::ITarnDevice* computer = devices.back();
    ASSERT_TRUE(computer->isStreamingDriver());
    const UInt32 id = computer->addDynamicPlug(false, 0, VelmorTarn::kPlugTypeMIDI, VelmorTarn::kNoStreamNumber,
                                               VelmorTarn::kNoStreamNumber, VelmorTarn::kDataTypeMIDI, 48000, 0,
                                               "network-midi-1", "Network MIDI 1");
    const std::string nickname = computer->getPlug(id)->getNickName();
    EXPECT_TRUE(container.midiPortNamesCheckTimer());
    EXPECT_EQ(TarnMIDIRestartCount(), 1u);
    EXPECT_EQ(entityNames(network), (std::vector<std::string>{nickname, nicknames[1], "Port"}));
    EXPECT_FALSE(container.midiPortNamesCheckTimer());
    EXPECT_EQ(TarnMIDIRestartCount(), 1u);
}

// A plug's name that is not UTF-8 (Mac Roman, as an older program may have named the plug) names its port with its
// letters all the same, as a UTF-8 name does.
TEST_F(BusContainerTest, APortTakesTheLettersOfAPlugNameThatIsNotUTF8) {
    CTarnCMBusContainer& container = start();
    MIDIDeviceRef network = makeDevice("Tarn Network", 2, false);
    std::vector<VelmorTarn::ITarnDevice*> devices;
    container.getAllDevices(devices);
    VelmorTarn::ITarnDevice* computer = devices.back();
    ASSERT_TRUE(computer->isStreamingDriver());
    const char* const names[] = {"B\x9Fhne S\x9F" "d", "B\xC3\xBChne Nord"};
    for (int i = 0; i < 2; ++i) {
        computer->addDynamicPlug(false, 0, VelmorTarn::kPlugTypeMIDI, VelmorTarn::kNoStreamNumber,
                                 VelmorTarn::kNoStreamNumber, VelmorTarn::kDataTypeMIDI, 48000, 0,
                                 "network-midi-" + std::to_string(i + 1), names[i]);
    }

    EXPECT_TRUE(container.midiPortNamesCheckTimer());

    EXPECT_EQ(entityNames(network), (std::vector<std::string>{"B\xC3\xBChne S\xC3\xBC" "d", "B\xC3\xBChne Nord"}));
}

}  // namespace

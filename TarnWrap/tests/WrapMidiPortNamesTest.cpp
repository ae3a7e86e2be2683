// The computer's MIDI ports as CoreMIDI shows them: the entities of the "Tarn Network" device take the nicknames
// of the streaming driver's MIDI outputs, and CoreMIDI restarts once when a name changed.
#include <string>
#include <vector>

#include "CFString.h"
#include "CoreMIDI.h"
#include "TarnCoreMIDI.h"
#include "WrapNetworkFixture.h"

using namespace fwsim;
using VelmorTarn::ITarnPlug;

namespace tarn_test {
namespace {

class WrapMidiPortNames : public WrapNetworkFixture {
protected:
    WrapMidiPortNames() { TarnMIDIReset(); }
    ~WrapMidiPortNames() override { TarnMIDIReset(); }

    // The studio with the computer sending MIDI to B (a MIDI output named toB) and to A (an audio output carrying
    // MIDI, as A's MIDI shares its audio stream, named after A's MIDI input).
    void startStudioWithMidi(const std::string& toB = "To B") {
        TestTransporters::script(kGuidA, [](CTestTransporter& t) {
            t.script().removeLastStream(false);
            t.script().removeLastStream(true);
        });
        start(SimNetwork::withComputerAnd(TestNode{.guid = kGuidA}, TestNode{.guid = kGuidB}));
        ITarnPlug* bMidiIn = plug(device(kGuidB), kIn, VelmorTarn::kPlugTypeMIDI);
        const UInt32 id = computer()->addDynamicPlug(false, 0, VelmorTarn::kPlugTypeMIDI, 0xFFFFFFFF, 0xFFFFFFFF,
                                                     VelmorTarn::kDataTypeMIDI, 48000, 0,
                                                     bMidiIn->getUniqueStreamEndpointId(), toB);
        bMidiIn->connect(computer()->getPlug(id), false);
        UInt32 keys[2] = {};
        UInt32 count = 0;
        wrap_device_getStreamingDriverIsochIDs(device(kGuidA), keys, 2, &count);
        WrapConnectDeviceToStreamingDriver(device(kGuidA), computer(), false, keys[0], keys[0]);
        aMidiName = plug(device(kGuidA), kIn, VelmorTarn::kPlugTypeMIDI)->getPlugName();
    }

    static CFStringRef text(const std::string& value) {
        return CFStringCreateWithCString(nullptr, value.c_str(), kCFStringEncodingUTF8);
    }
    // A device the MIDI driver publishes, with entities of these names.
    static MIDIDeviceRef publish(const char* model, const std::vector<std::string>& entityNames) {
        CFStringRef name = text("Network");
        CFStringRef modelText = text(model);
        MIDIDeviceRef device = 0;
        MIDIDeviceCreate(nullptr, name, name, modelText, &device);
        for (const std::string& entityName : entityNames) {
            CFStringRef n = text(entityName);
            MIDIEntityRef entity = 0;
            MIDIDeviceAddEntity(device, n, false, 1, 1, &entity);
            CFRelease(n);
        }
        MIDISetupAddDevice(device);
        CFRelease(name);
        CFRelease(modelText);
        return device;
    }
    static std::vector<std::string> entityNames(MIDIDeviceRef device) {
        std::vector<std::string> names;
        for (ItemCount i = 0; i < MIDIDeviceGetNumberOfEntities(device); ++i) {
            CFStringRef value = nullptr;
            if (MIDIObjectGetStringProperty(MIDIDeviceGetEntity(device, i), kMIDIPropertyName, &value) != noErr) {
                names.push_back("(none)");
                continue;
            }
            char buffer[256] = {};
            CFStringGetCString(value, buffer, sizeof buffer, kCFStringEncodingUTF8);
            CFRelease(value);
            names.push_back(buffer);
        }
        return names;
    }

    std::string aMidiName;
};

TEST_F(WrapMidiPortNames, TheEntitiesTakeTheMidiPlugsThenTheAudioPlugsCarryingMidiAndRestartOnce) {
    startStudioWithMidi();
    const MIDIDeviceRef network = publish("Tarn Network", {"Port 1", "Port 2", "Port 3"});

    WrapMidiPortNamesCheckTimer();

    EXPECT_EQ(entityNames(network), (std::vector<std::string>{"To B", aMidiName, "Port 3"}));
    EXPECT_EQ(TarnMIDIRestartCount(), 1u);
}

TEST_F(WrapMidiPortNames, NamesAlreadyRightAreSetAgainWithoutARestart) {
    startStudioWithMidi();
    const MIDIDeviceRef network = publish("Tarn Network", {"To B", aMidiName});

    WrapMidiPortNamesCheckTimer();

    EXPECT_EQ(entityNames(network), (std::vector<std::string>{"To B", aMidiName}));
    EXPECT_EQ(TarnMIDIRestartCount(), 0u);
}

// A name is the UTF-8 the plugs keep, and a name that is not UTF-8 is Mac Roman: either way the port shows its
// letters.
struct NameCase {
    const char* what;
    std::string name;
};

class WrapMidiPortName : public WrapMidiPortNames, public testing::WithParamInterface<NameCase> {};

TEST_P(WrapMidiPortName, APortShowsTheLettersOfItsPlugsName) {
    startStudioWithMidi(GetParam().name);
    const MIDIDeviceRef network = publish("Tarn Network", {"Port 1"});

    WrapMidiPortNamesCheckTimer();

    EXPECT_EQ(entityNames(network), (std::vector<std::string>{"B\xC3\xBChne S\xC3\xBC" "d"}));
}

INSTANTIATE_TEST_SUITE_P(Names, WrapMidiPortName,
                         testing::Values(NameCase{"UTF8", "B\xC3\xBChne S\xC3\xBC" "d"},
                                         NameCase{"MacRoman", "B\x9Fhne S\x9F" "d"}),
                         [](const testing::TestParamInfo<NameCase>& p) { return std::string(p.param.what); });

TEST_F(WrapMidiPortNames, WithoutATarnNetworkDeviceNothingChanges) {
    startStudioWithMidi();
    const MIDIDeviceRef other = publish("Another Interface", {"Port 1"});

    WrapMidiPortNamesCheckTimer();

    EXPECT_EQ(entityNames(other), (std::vector<std::string>{"Port 1"}));
    EXPECT_EQ(TarnMIDIRestartCount(), 0u);
}

}  // namespace
}  // namespace tarn_test

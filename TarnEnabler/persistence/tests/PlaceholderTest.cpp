// Placeholder devices and plugs made from devices read from a configuration: what they answer, what they keep,
// and what connecting live plugs to them and deleting them does to the live side.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "TarnDeviceRead.h"
#include "TarnOpaqueMetadataContainer.h"
#include "TarnPlaceholderDevice.h"
#include "TarnPlaceholderPlug.h"
#include "TarnPlugRead.h"
#include "TestTarnDevice.h"

using namespace tarn_test;

namespace {

// One line of input for readDevice. The endpoint also supplies the saved plug name and the HAL id,
// so "m" gives "Saved m" and "hal-m".
struct ReadPlug {
    bool destination;
    UInt32 type;
    std::string endpoint;
};

// A read device as the reader leaves it: kind, names, rate and plugs with stream values.
std::unique_ptr<TarnDeviceRead> readDevice(UInt32 kind, const std::vector<ReadPlug>& plugs) {
    auto device = std::make_unique<TarnDeviceRead>();
    device->m_guid = 0x0001f2fffe001234ull;
    device->m_vendorID = 0x4c7e15;
    device->m_modelID = 0xf00007;
    device->m_kind = kind;
    device->m_vendor = "Velmor";
    device->m_model = "QD4";
    device->m_nickname = "Desk";
    device->m_profileSampleRate = 48000;
    // One item is enough to recognise the container later by its count. The default record is
    // persistent, so the default filter in itemCount finds it.
    device->m_metadataContainer->addMetadata({'d'}, {});
    UInt32 n = 0;
    for (const ReadPlug& p : plugs) {
        auto* plug = new TarnPlugRead(device.get());
        device->m_plugs.push_back(plug);
        plug->m_isDestination = p.destination;
        plug->m_plugType = p.type;
        plug->m_uniqueStreamEndpointID = p.endpoint;
        plug->m_plugName = "Saved " + p.endpoint;
        plug->m_halID = "hal-" + p.endpoint;
        // The counter is raised here and the next two lines use the raised value, so this line
        // must stay first. The first plug gets 1, 11 and 21, the second 2, 12 and 22, and the
        // tests below expect these numbers.
        plug->m_isochID = ++n;
        plug->m_sequence = 10 + n;
        plug->m_subsequence = 20 + n;
        // Clock plugs carry a data type of their own, 0x1000. Other plugs get 6, which is also in
        // the capability list set below.
        plug->m_dataType = p.type == kPlugTypeWordClock ? 0x1000 : 6;
        plug->m_sampleRate = 48000;
        plug->m_sampleRates = {48000};
        plug->m_dataTypeCapabilities = {6, 7};
        plug->m_metadataContainer->addMetadata({'p'}, {});
    }
    return device;
}

// Populating takes the metadata containers out of the read device, so the argument is changed even
// though the caller goes on owning it.
std::unique_ptr<TarnPlaceholderDevice> placeholderOf(TarnDeviceRead* read) {
    auto placeholder = std::make_unique<TarnPlaceholderDevice>();
    placeholder->populateFromReadDevice(read);
    return placeholder;
}

// Plugs come back in the order of the read device's list, so an index here is the index in the
// ReadPlug vector. An index past the end throws instead of returning null. The cast relies on the
// device holding placeholder plugs and nothing else.
TarnPlaceholderPlug* plugAt(TarnPlaceholderDevice& device, std::size_t index) {
    std::vector<VelmorTarn::ITarnPlug*> plugs;
    device.getPlugs(plugs);
    return static_cast<TarnPlaceholderPlug*>(plugs.at(index));
}

// The default filter matches persistent items only, so this is not a count of everything a
// container may hold.
std::size_t itemCount(VelmorTarn::ITarnOpaqueMetadataContainer* container) {
    std::vector<VelmorTarn::ITarnOpaqueMetadata*> items;
    container->getData(items, {});
    return items.size();
}

// The MIDI input stands between the two audio outputs, so a lookup by direction and type has to
// skip an entry to collect both outputs.
const std::vector<ReadPlug> kTwoAudioOutsAndAMidiIn = {
    {kOut, kPlugTypeAudio, "a"}, {kIn, kPlugTypeMIDI, "m"}, {kOut, kPlugTypeAudio, "b"}};

}  // namespace

TEST(PlaceholderDevice, TakesIdentityNamesPlugsAndMetadataFromTheReadDevice) {
    auto read = readDevice(1, kTwoAudioOutsAndAMidiIn);
    auto placeholder = placeholderOf(read.get());
    EXPECT_EQ(placeholder->getGUID(), 0x0001f2fffe001234ull);
    EXPECT_EQ(placeholder->getHALID().vendorID, 0x4c7e15u);
    EXPECT_EQ(placeholder->getHALID().modelID, 0xf00007u);
    EXPECT_EQ(placeholder->getNameString(1), "Velmor");
    EXPECT_EQ(placeholder->getNameString(2), "QD4");
    EXPECT_EQ(placeholder->getNameString(5), "Desk");
    EXPECT_EQ(placeholder->getSampleRate(), 48000u);
    EXPECT_EQ(placeholder->getType(), 1u);
    EXPECT_FALSE(placeholder->isStreamingDriver());
    EXPECT_TRUE(placeholder->isPlaceholder());

    // The container changes hands instead of being copied: the read device is left with null, so
    // the two objects do not both hold the same container. The plugs follow the same rule, as
    // checked below for the plug at index 1.
    EXPECT_EQ(read->m_metadataContainer, nullptr);
    EXPECT_EQ(itemCount(placeholder->getMetadataContainer()), 1u);
    const TarnPlaceholderPlug* plug = plugAt(*placeholder, 1);
    EXPECT_EQ(read->m_plugs[1]->m_metadataContainer, nullptr);
    EXPECT_EQ(itemCount(plugAt(*placeholder, 1)->getMetadataContainer()), 1u);
    EXPECT_TRUE(plugAt(*placeholder, 1)->isPlaceholder());
    EXPECT_TRUE(plug->isDestination());
    EXPECT_EQ(plug->getPlugType(), kPlugTypeMIDI);
    EXPECT_EQ(plugAt(*placeholder, 1)->getUniqueStreamEndpointId(), "m");
    EXPECT_EQ(plugAt(*placeholder, 1)->getPlugHALID(), "hal-m");
    EXPECT_EQ(plugAt(*placeholder, 1)->getPlugName(), "Saved m");
    EXPECT_EQ(plugAt(*placeholder, 1)->getName(), "Saved m");
    // Index 1 is the second plug made, so its counter was 2: channel 2, sequence 10 + 2 and
    // subsequence 20 + 2. The isoch id and the isoch channel are the same value here.
    EXPECT_EQ(plugAt(*placeholder, 1)->getIsochID(), 2u);
    EXPECT_EQ(plugAt(*placeholder, 1)->getIsochChannel(), 2u);
    EXPECT_EQ(plugAt(*placeholder, 1)->getSequenceNumber(), 12u);
    EXPECT_EQ(plugAt(*placeholder, 1)->getSubsequenceNumber(), 22u);
    EXPECT_EQ(plugAt(*placeholder, 1)->getDataType(), 6u);
    std::vector<UInt32> list;
    plugAt(*placeholder, 1)->getDataTypeList(list);
    EXPECT_EQ(list, (std::vector<UInt32>{6, 7}));
}

TEST(PlaceholderDevice, AComputerPlaceholderIsAStreamingDriverOfKindZero) {
    // Kind 0 is what makes the placeholder a streaming driver; the kind 1 device in the test above
    // answers false.
    auto read = readDevice(0, {});
    auto placeholder = placeholderOf(read.get());
    EXPECT_TRUE(placeholder->isStreamingDriver());
    EXPECT_EQ(placeholder->getType(), 0u);
}

TEST(PlaceholderDevice, NameStringsOneTwoAndFiveOnly) {
    auto read = readDevice(1, {});
    auto placeholder = placeholderOf(read.get());
    EXPECT_EQ(placeholder->getNameString(3), "");
    // Setting an id that has no string still returns 0, just as a successful set does, so the
    // return value does not tell whether anything was stored. The read that follows does.
    EXPECT_EQ(placeholder->setNameString(3, "x"), 0);
    EXPECT_EQ(placeholder->getNameString(3), "");
    EXPECT_EQ(placeholder->setNameString(5, "Stage left"), 0);
    EXPECT_EQ(placeholder->getNameString(5), "Stage left");
}

TEST(PlaceholderDevice, CountsListsAndFindsPlugsByDirectionAndType) {
    auto read = readDevice(1, kTwoAudioOutsAndAMidiIn);
    auto placeholder = placeholderOf(read.get());
    EXPECT_EQ(placeholder->getNumPlugs(kOut, kPlugTypeAudio), 2u);
    EXPECT_EQ(placeholder->getNumPlugs(kIn, kPlugTypeMIDI), 1u);
    EXPECT_EQ(placeholder->getNumPlugs(kIn, kPlugTypeAudio), 0u);
    std::vector<unsigned int> ids;
    placeholder->getPlugIds(kOut, kPlugTypeAudio, ids);
    EXPECT_EQ(ids,
              (std::vector<unsigned int>{plugAt(*placeholder, 0)->getPlugID(), plugAt(*placeholder, 2)->getPlugID()}));
    std::vector<UInt32> types;
    placeholder->getPlugTypeList(kOut, types);
    // Two audio outputs give one entry: the list holds distinct types, not one per plug.
    EXPECT_EQ(types, std::vector<UInt32>{kPlugTypeAudio});
    // Emptied so that the next expectation holds whether the call appends to the list or replaces
    // it.
    types.clear();
    placeholder->getPlugTypeList(kIn, types);
    EXPECT_EQ(types, std::vector<UInt32>{kPlugTypeMIDI});

    EXPECT_EQ(placeholder->getPlug(kOut, kPlugTypeAudio, ids[1]), plugAt(*placeholder, 2));
    // The id exists but belongs to an output, so the direction must match as well as the id. The
    // one-argument form further down looks at the id alone.
    EXPECT_EQ(placeholder->getPlug(kIn, kPlugTypeAudio, ids[1]), nullptr);
    EXPECT_EQ(placeholder->getPlug(kIn, kPlugTypeAudio, 0xFFFFFF), nullptr);
    EXPECT_EQ(placeholder->getPlug(ids[0]), plugAt(*placeholder, 0));
    EXPECT_EQ(placeholder->getPlug(0xFFFFFF), nullptr);
}

TEST(PlaceholderDevice, TheDevicesRateIsWhatItsPlugsReportButNotTheirLists) {
    auto read = readDevice(1, {{kOut, kPlugTypeAudio, "a"}, {kIn, kPlugTypeWordClock, "c"}});
    auto placeholder = placeholderOf(read.get());
    // The plugs were read with a rate of 48000, and from here on they report the device's 44100.
    // The lists of possible rates are data from the configuration and stay at 48000 for plug and
    // device alike.
    placeholder->setSampleRate(44100);
    EXPECT_EQ(placeholder->getSampleRate(), 44100u);
    EXPECT_EQ(plugAt(*placeholder, 0)->getSampleRate(), 44100u);
    EXPECT_EQ(plugAt(*placeholder, 1)->getSampleRate(), 0u);  // an input clock plug has no rate
    std::vector<UInt32> rates;
    plugAt(*placeholder, 0)->getSampleRateList(rates);
    EXPECT_EQ(rates, std::vector<UInt32>{48000});
    EXPECT_EQ(placeholder->getSampleRates(), std::vector<UInt32>{48000});
}

TEST(PlaceholderDevice, AnswersWithoutHardware) {
    auto read = readDevice(1, {});
    auto placeholder = placeholderOf(read.get());
    EXPECT_TRUE(placeholder->isOpen());
    EXPECT_EQ(placeholder->open(), 1);
    EXPECT_EQ(placeholder->close(), 1);
    EXPECT_EQ(placeholder->identify(3), 1);
    EXPECT_EQ(placeholder->getConnectionGeneration(), 0xFFFFFFFFu);
    EXPECT_FALSE(placeholder->isOnline());
    // The 77 is a marker: the call returns 0 and must leave the caller's variable as it was. The
    // string "kept" serves the same purpose for getHALProperty.
    UInt32 generation = 77;
    EXPECT_EQ(placeholder->getNodeID(&generation), 0);
    EXPECT_EQ(generation, 77u);
    EXPECT_TRUE(placeholder->canCreatePlugsOnDemand());
    EXPECT_FALSE(placeholder->isConnected());
    EXPECT_TRUE(placeholder->getHALPropertyList().empty());
    std::string value = "kept";
    EXPECT_EQ(placeholder->getHALProperty("selInputChanMask", value), 0);
    EXPECT_EQ(value, "kept");
    EXPECT_FALSE(placeholder->setHALProperty("selInputChanMask", "1"));
    EXPECT_EQ(placeholder->getMaxBusSpeed(), 0u);
    EXPECT_EQ(placeholder->getBusSpeed(), 0u);
    // These four calls have no result to compare. The test asks only that they return, since an
    // exception escaping here would fail it.
    placeholder->setBusSpeed(400);
    placeholder->start(kOut);
    placeholder->stop(kIn);
    placeholder->deleteDynamicPlug(kOut, 0, kPlugTypeAudio, 0, 0);
    // The entry put in beforehand shows that the call neither clears the caller's map nor adds to
    // it.
    std::map<unsigned int, std::string> names{{9, "x"}};
    placeholder->enumerateNameStrings(names);
    EXPECT_EQ(names.size(), 1u);

    std::vector<UInt32> ids;
    // Requests without a sensible neutral answer throw instead of returning one. The code is 1013
    // for these four and 1014 for the bus speed to the device.
    EXPECT_EQ(failureOf([&] { placeholder->getStreamingDriverIsochIDs(ids); }), 1013);
    EXPECT_EQ(failureOf([&] { placeholder->restoreInitialSelChannels(); }), 1013);
    EXPECT_EQ(failureOf([&] { placeholder->addDynamicPlug(kOut, 0, 0, 0, 0, 0, 48000, 0, "a", "b"); }), 1013);
    EXPECT_EQ(failureOf([&] { placeholder->addDynamicPlug(kOut, 0, 0, 0, 0, 0, 48000, 0); }), 1013);
    EXPECT_EQ(failureOf([&] { placeholder->GetMaxBusSpeedToDevice(); }), 1014);
}

TEST(PlaceholderDevice, AReadPlugOfAnUnknownTypeIsRefused) {
    auto read = readDevice(1, {{kOut, kPlugTypeAudio, "a"}, {kOut, VelmorTarn::kPlugTypeVoid, "v"}});
    // Built directly instead of through placeholderOf, so that the object outlives the exception
    // and can be inspected. Plugs are taken over one at a time: the audio plug before the void one
    // stays in the device, and there is no rollback.
    TarnPlaceholderDevice placeholder;
    EXPECT_EQ(failureOf([&] { placeholder.populateFromReadDevice(read.get()); }), 1011);
    std::vector<VelmorTarn::ITarnPlug*> plugs;
    placeholder.getPlugs(plugs);
    EXPECT_EQ(plugs.size(), 1u);
}

TEST(PlaceholderPlug, ClockPlugsRefuseWhatAClockCannotCarry) {
    auto read =
        readDevice(1, {{kOut, kPlugTypeWordClock, "co"}, {kIn, kPlugTypeWordClock, "ci"}, {kOut, kPlugTypeAudio, "a"}});
    auto placeholder = placeholderOf(read.get());
    TarnPlaceholderPlug* clockOut = plugAt(*placeholder, 0);
    TarnPlaceholderPlug* clockIn = plugAt(*placeholder, 1);
    TarnPlaceholderPlug* audio = plugAt(*placeholder, 2);

    // A refused sequence number is reported by the return value 1 and leaves the saved 11 in
    // place. Subsequence 0 is accepted on the same plug.
    EXPECT_EQ(clockOut->setSequenceNumber(3), 1);
    EXPECT_EQ(clockOut->getSequenceNumber(), 11u);
    EXPECT_EQ(clockOut->setSubsequenceNumber(0), 0);
    EXPECT_EQ(audio->setSequenceNumber(3), 0);
    EXPECT_EQ(audio->getSequenceNumber(), 3u);

    // On an input clock even reading these two values fails, while the output clock above answers
    // with its saved number.
    EXPECT_EQ(failureOf([&] { clockIn->getSequenceNumber(); }), 1011);
    EXPECT_EQ(failureOf([&] { clockIn->getSubsequenceNumber(); }), 1011);
    // The device runs at 48000. A clock plug accepts that same rate and refuses a different one.
    EXPECT_EQ(failureOf([&] { clockOut->setSampleRate(44100); }), 1011);
    EXPECT_EQ(failureOf([&] { clockOut->setSampleRate(48000); }), 0);
    EXPECT_EQ(failureOf([&] { clockOut->setDataType(6); }), 1011);
    EXPECT_EQ(failureOf([&] { audio->setDataType(VelmorTarn::kDataTypeNone); }), 1011);
    EXPECT_EQ(clockOut->getDataType(), 0x1000u);
    // 0x40 is not among the capabilities 6 and 7 that readDevice gave this plug, so the setter
    // does not check against that list.
    audio->setDataType(0x40);
    EXPECT_EQ(audio->getDataType(), 0x40u);

    // An output clock keeps channel 1, the value it was read with, and returns 1. An input clock
    // takes the new channel and returns 0.
    EXPECT_EQ(clockOut->setIsochChannel(9), 1);
    EXPECT_EQ(clockOut->getIsochChannel(), 1u);
    EXPECT_EQ(clockIn->setIsochChannel(9), 0);
    EXPECT_EQ(clockIn->getIsochChannel(), 9u);
}

TEST(PlaceholderPlug, ALiveOutputConnectedToAPlaceholderInputHandsOverItsStreamValues) {
    FakeDevice live = openDevice([](FakeTransporter& fake) { audioInOut(fake, 5); });
    // Changed after the device was opened, so the 7 and 0x40 expected below cannot be values
    // remembered from opening.
    live.fake().sequence(false, 0, kPlugTypeAudio, 1).number = 7;
    live.fake().sequence(false, 0, kPlugTypeAudio, 1).dataType = 0x40;
    CTarnPlug* source = live->plug(kOut, kPlugTypeAudio, 1);
    ASSERT_NE(source, nullptr);
    auto read = readDevice(1, {{kIn, kPlugTypeAudio, "i"}});
    // Declared after the live device and therefore destroyed before it, so the placeholder's plugs
    // go away while the live plug they are connected to still exists.
    auto placeholder = placeholderOf(read.get());
    TarnPlaceholderPlug* destination = plugAt(*placeholder, 0);
    placeholder->setSampleRate(44100);

    // Connecting overwrites what the input was read with: channel 1 becomes 5, sequence 11 becomes
    // 7 and data type 6 becomes 0x40. The sample rate is the exception.
    source->connect(destination, false);
    EXPECT_EQ(destination->getIsochChannel(), 5u);
    EXPECT_EQ(destination->getSequenceNumber(), 7u);
    EXPECT_EQ(destination->getSubsequenceNumber(), source->getSubsequenceNumber());
    EXPECT_EQ(destination->getDataType(), 0x40u);
    EXPECT_EQ(destination->getSampleRate(), 44100u);  // still the placeholder device's rate
    std::vector<VelmorTarn::ITarnPlug*> peers;
    destination->getConnections(peers);
    EXPECT_EQ(peers, std::vector<VelmorTarn::ITarnPlug*>{source});
    EXPECT_EQ(live->outputConnections(), 1u);
}

TEST(PlaceholderPlug, AConnectionFromASourceWithoutChannelIsRefused) {
    FakeDevice live = openDevice([](FakeTransporter& fake) { audioInOut(fake, kNoChannel); });
    CTarnPlug* source = live->plug(kOut, kPlugTypeAudio, 0);
    auto read = readDevice(1, {{kIn, kPlugTypeAudio, "i"}});
    auto placeholder = placeholderOf(read.get());
    // The refusal must not leave half a link behind, so the input's list of peers is checked as
    // well as the code.
    EXPECT_EQ(failureOf([&] { source->connect(plugAt(*placeholder, 0), false); }), 1011);
    std::vector<VelmorTarn::ITarnPlug*> peers;
    plugAt(*placeholder, 0)->getConnections(peers);
    EXPECT_TRUE(peers.empty());
}

TEST(PlaceholderPlug, DeletingThePlaceholderDisconnectsTheLivePlugAndKeepsIt) {
    FakeDevice live = openDevice([](FakeTransporter& fake) { audioInOut(fake, 5); });
    CTarnPlug* source = live->plug(kOut, kPlugTypeAudio, 0);
    auto read = readDevice(1, {{kIn, kPlugTypeAudio, "i"}, {kIn, kPlugTypeAudio, "j"}});
    auto placeholder = placeholderOf(read.get());
    source->connect(plugAt(*placeholder, 0), false);
    source->connect(plugAt(*placeholder, 1), false);
    ASSERT_EQ(live->outputConnections(), 2u);

    // Both connections start at the same live output, so deletion has to undo each of them on the
    // live side. The source pointer is used again below, which relies on the live device keeping
    // its plug.
    placeholder.reset();
    EXPECT_EQ(live->outputConnections(), 0u);
    std::vector<VelmorTarn::ITarnPlug*> peers;
    source->getConnections(peers);
    EXPECT_TRUE(peers.empty());
    EXPECT_EQ(live->plug(kOut, kPlugTypeAudio, 0), source);
}

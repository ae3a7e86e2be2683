/*
 * Exercises the plugs of a simulated device: their ids, names, stream parameters, clock behaviour
 * and state text. Tests that need a working device get one from openDevice, which runs a script on
 * the fake transporter, opens the device so that its plugs are made, then empties the call log. A
 * log read later therefore holds only calls the test itself caused. Refusals show up in two forms,
 * as a returned status or as a code picked up by failureOf, and the tests pin down which form each
 * method uses. Plug ids run on across devices, so they are compared with each other and never with
 * fixed numbers.
 */
#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CTarnPCPlug.h"
#include "CTarnTransporterPlug.h"
#include "MacErrors.h"
#include "TarnStatus.h"
#include "TestTarnDevice.h"

namespace tarn_test {
namespace {


// Builds on audioInOut's two audio sequences each way, with output channel 5, and adds two MIDI
// outputs. Only the first audio output gets data type 0x40, so it can be told from its neighbours.
// The script asks for no clock plugs; the device makes those itself.
void audioMidiClock(FakeTransporter& fake) {
    audioInOut(fake, 5);
    fake.setSequences(kOut, 0, kPlugTypeMIDI, 2);
    fake.sequence(kOut, 0, kPlugTypeAudio, 0).dataType = 0x40;
}

TEST(TarnPlug, IdsIncreaseByOneInCreationOrderAndAreNeverReused) {
    UInt32 lastOfFirstDevice = 0;
    {
        // The inner scope destroys the first device before the second one opens, so an id handed
        // back on destruction would show up as a repeat.
        FakeDevice first = openDevice(audioMidiClock);
        std::vector<VelmorTarn::ITarnPlug*> plugs;
        first->getPlugs(plugs);
        std::vector<UInt32> ids;
        for (VelmorTarn::ITarnPlug* plug : plugs) ids.push_back(plug->getPlugID());
        // Sorting keeps the check independent of the order in which getPlugs lists the plugs; the
        // ids need only be consecutive.
        std::sort(ids.begin(), ids.end());
        for (std::size_t i = 1; i < ids.size(); ++i) EXPECT_EQ(ids[i], ids[i - 1] + 1);
        lastOfFirstDevice = ids.back();
    }
    FakeDevice second = openDevice(audioMidiClock);
    // Passes only if the first audio output is also the first plug made when a device opens.
    EXPECT_EQ(second->plug(kOut, kPlugTypeAudio, 0)->getPlugID(), lastOfFirstDevice + 1);
}

TEST(TarnPlug, NamesOfANewPlug) {
    FakeDevice d = openDevice(audioMidiClock);
    // Index 1 is the second MIDI output, and the suffix of the default name counts from one, hence
    // "FakeModel:2".
    CTarnPlug* midi = d->plug(kOut, kPlugTypeMIDI, 1);
    EXPECT_EQ(midi->getPlugName(), "FakeModel:2");
    EXPECT_EQ(midi->getNickName(), "FakeModel:2");
    midi->setNickName("Synth");
    EXPECT_EQ(midi->getNickName(), "Synth");
    EXPECT_EQ(midi->getPlugName(), "FakeModel:2");
    EXPECT_EQ(midi->setPlugName("Port B"), noErr);
    EXPECT_EQ(midi->getPlugName(), "Port B");
    EXPECT_EQ(midi->getName(), "");
    EXPECT_EQ(midi->getOSChannelIdentifier(), "");
}

TEST(TarnPlug, EndpointAndHalIds) {
    FakeDevice d = openDevice(audioMidiClock);
    // Index 1 is input sequence 1, and the HAL id expected below spells that out group by group:
    // direction 1, audio type 0, sequence 1, sub-sequence 0, stream 0.
    CTarnPlug* a = d->plug(kIn, kPlugTypeAudio, 1);
    CTarnPlug* b = d->plug(kIn, kPlugTypeAudio, 0);
    const std::regex braced("\\{[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\\}");
    EXPECT_TRUE(std::regex_match(a->getUniqueStreamEndpointId(), braced)) << a->getUniqueStreamEndpointId();
    EXPECT_NE(a->getUniqueStreamEndpointId(), b->getUniqueStreamEndpointId());
    // The setter takes any text; the braced form matched above holds only for the id a plug starts
    // with.
    a->setUniqueStreamEndpointId("anything");
    EXPECT_EQ(a->getUniqueStreamEndpointId(), "anything");
    // Asked of the transporter with direction, type, sequence, sub-sequence and stream.
    EXPECT_EQ(a->getPlugHALID(), "{00000001-0000-0001-0000-000000000000}");
    a->setPlugHALID("{x}");
    EXPECT_EQ(a->getPlugHALID(), "{x}");
}

TEST(TarnPlug, MetadataContainerOwnership) {
    FakeDevice d = openDevice(audioMidiClock);
    CTarnPlug* plug = d->plug(kOut, kPlugTypeAudio, 0);
    VelmorTarn::ITarnOpaqueMetadataContainer* original = plug->getMetadataContainer();
    ASSERT_NE(original, nullptr);
    // Setting null is ignored rather than clearing the container; detaching is the way to empty
    // the plug.
    plug->setMetadataContainer(nullptr);
    EXPECT_EQ(plug->getMetadataContainer(), original);
    EXPECT_EQ(plug->detachMetadataContainer(), original);
    EXPECT_EQ(plug->detachMetadataContainer(), nullptr);
    // Hands the detached container back, so that the test is not left holding it.
    plug->setMetadataContainer(original);
    EXPECT_EQ(plug->getMetadataContainer(), original);
}

TEST(TarnPlug, StreamParametersComeFromTheTransporter) {
    FakeDevice d = openDevice(audioMidiClock);
    CTarnPlug* audio = d->plug(kOut, kPlugTypeAudio, 0);
    EXPECT_EQ(audio->getIsochChannel(), 5u);
    EXPECT_EQ(audio->getSampleRate(), 48000u);
    EXPECT_EQ(audio->getDataType(), 0x40u);
    std::vector<UInt32> rates;
    audio->getSampleRateList(rates);
    EXPECT_EQ(rates, (std::vector<UInt32>{44100, 48000, 96000}));
    std::vector<UInt32> dataTypes;
    audio->getDataTypeList(dataTypes);
    EXPECT_EQ(dataTypes, (std::vector<UInt32>{0, 0x40}));

    audio->setDataType(0);
    EXPECT_EQ(audio->setIsochChannel(7), noErr);
    EXPECT_EQ(audio->setSequenceNumber(3), noErr);
    EXPECT_EQ(audio->setSubsequenceNumber(1), noErr);
    // The exact comparison also shows that the reads above logged nothing. The last call still
    // addresses sequence 0 although the sequence number is now 3: a plug's position in the stream
    // stays fixed while the number it carries changes.
    EXPECT_EQ(d.fake().log(), (std::vector<std::string>{"SetSequenceDataType(out,0,0,0,0)",
                                                         "SetIsochChannel(out,0,7)", "SetSequenceNumber(out,0,0,0,3)",
                                                         "SetSubsequenceNumber(out,0,0,0,0,1)"}));
    EXPECT_EQ(audio->getSequenceNumber(), 3u);
    EXPECT_EQ(audio->getSubsequenceNumber(), 1u);
}

TEST(TarnPlug, TransporterRefusals) {
    FakeDevice d = openDevice(audioMidiClock);
    CTarnPlug* audio = d->plug(kOut, kPlugTypeAudio, 0);
    d.fake().fail("GetSequenceDataType", ioErr);
    // A refused data type read gives kDataTypeNone, unlike the reads below, which fail with 1002.
    EXPECT_EQ(audio->getDataType(), VelmorTarn::kDataTypeNone);
    for (const char* operation : {"GetSFC", "GetIsochChannel", "GetSequenceNumber", "GetSFCList", "SetSFC"}) {
        d.fake().fail(operation, ioErr, 1);
    }
    EXPECT_EQ(failureOf([&] { audio->getSampleRate(); }), 1002);
    EXPECT_EQ(failureOf([&] { audio->getIsochChannel(); }), 1002);
    EXPECT_EQ(failureOf([&] { audio->getSequenceNumber(); }), 1002);
    std::vector<UInt32> rates;
    EXPECT_EQ(failureOf([&] { audio->getSampleRateList(rates); }), 1002);
    EXPECT_EQ(failureOf([&] { audio->setSampleRate(44100); }), 1002);
    d.fake().fail("SetIsochChannel", kIOReturnNoResources, 1);
    // Setting the channel passes the transporter's own status back to the caller, whereas
    // setSampleRate turns a refusal into failure 1002.
    EXPECT_EQ(audio->setIsochChannel(3), kIOReturnNoResources);
    // kDataTypeNone can be the answer to a read but is not accepted as a value to set.
    EXPECT_EQ(failureOf([&] { audio->setDataType(VelmorTarn::kDataTypeNone); }), 1011);
}

TEST(TarnPlug, ClockPlugsCarryNoSequence) {
    FakeDevice d = openDevice(audioMidiClock);
    CTarnPlug* in = d->plug(kIn, kPlugTypeWordClock, 0);
    CTarnPlug* out = d->plug(kOut, kPlugTypeWordClock, 0);

    EXPECT_EQ(in->getSampleRate(), 0u);
    EXPECT_EQ(out->getSampleRate(), 48000u);
    EXPECT_EQ(in->getDataType(), 0x1000u);
    EXPECT_EQ(out->getDataType(), 0x1000u);
    std::vector<UInt32> dataTypes;
    out->getDataTypeList(dataTypes);
    EXPECT_EQ(dataTypes, std::vector<UInt32>{0x1000});
    // Sequence 0 is accepted as a request that changes nothing; other numbers are refused by
    // status, while reading the number fails with 1011.
    EXPECT_EQ(in->setSequenceNumber(0), noErr);
    EXPECT_EQ(in->setSequenceNumber(1), kTarnClockPlugNoSequence);
    EXPECT_EQ(out->setSubsequenceNumber(2), kTarnClockPlugNoSequence);
    EXPECT_EQ(failureOf([&] { in->getSequenceNumber(); }), 1011);
    EXPECT_EQ(failureOf([&] { in->getSubsequenceNumber(); }), 1011);
    EXPECT_EQ(failureOf([&] { out->setSampleRate(44100); }), 1011);
    // Setting the rate the clock already has must pass without a failure, though 44100 was refused
    // just before. The data type follows the same rule below.
    out->setSampleRate(48000);
    EXPECT_EQ(failureOf([&] { in->setDataType(0); }), 1011);
    in->setDataType(0x1000);
    // An output clock plug is bound to its stream's channel; none makes its device its own clock.
    EXPECT_EQ(out->setIsochChannel(5), noErr);
    EXPECT_EQ(out->setIsochChannel(6), kTarnClockPlugChannelFixed);
    // Neither the accepted channel 5 nor the refused 6 reached the transporter: the plug decides
    // both by comparing with its stream's channel.
    EXPECT_EQ(d.fake().log(), std::vector<std::string>{});
    EXPECT_EQ(out->setIsochChannel(0xFFFFFFFF), noErr);
    // The input clock is not tied to the output's channel 5, so 9 goes straight to the
    // transporter.
    EXPECT_EQ(in->setIsochChannel(9), noErr);
    EXPECT_EQ(d.fake().log(), (std::vector<std::string>{"SetSYTSynchChannel(4294967295)", "SetSYTSynchChannel(9)"}));
    // A clock runs at the rate of the audio it stamps.
    std::vector<UInt32> rates;
    in->getSampleRateList(rates);
    EXPECT_EQ(rates, (std::vector<UInt32>{44100, 48000, 96000}));
}

TEST(TarnPlug, AClockWithoutAudioHasNoRates) {
    // The stream can carry audio but is given no sequences, so the clock plug has no audio plug to
    // take rates from. That is a failure, not an empty list.
    FakeDevice d = openDevice([](FakeTransporter& fake) { fake.addStream(kOut, {kPlugTypeAudio}); });
    std::vector<UInt32> rates;
    EXPECT_EQ(failureOf([&] { d->plug(kIn, kPlugTypeWordClock, 0)->getSampleRateList(rates); }), 1011);
}

TEST(TarnPlug, PlugsNeedADeviceOnABusWithATransporter) {
    FakeDevice d = openDevice(audioMidiClock);
    EXPECT_EQ(failureOf([&] { CTarnPlug(d.device.get(), kOut, 7, 0, 0, 0, 0, 0); }), 1011);
    EXPECT_EQ(failureOf([&] { CTarnPlug(nullptr, kOut, kPlugTypeAudio, 0, 0, 0, 0, 0); }), 1011);

    TestTarnDevice offBus(new FakeTransporter(), TestTarnDevice::Kind::transporterDevice, nullptr);
    // A plug can be built on a device that lies on no bus; the bus is only checked once
    // connections are asked for. Declared after its device, the plug is also destroyed before it.
    CTarnPlug loose(&offBus, kOut, kPlugTypeAudio, 0, 0, 0, 0, 0);
    std::vector<VelmorTarn::ITarnPlug*> peers;
    EXPECT_EQ(failureOf([&] { loose.getConnections(peers); }), 1011);

    TestTarnDevice withoutTransporter(nullptr);
    // This device has a bus but no transporter. The HAL id and data type fall back to empty text
    // and kDataTypeNone, while the name and the connections fail with different codes.
    CTarnTransporterPlug orphan(&withoutTransporter, kIn, 0, kPlugTypeAudio, 0, 0, 2, 0);
    EXPECT_EQ(orphan.getPlugHALID(), "");
    EXPECT_EQ(failureOf([&] { orphan.getPlugName(); }), 1014);
    EXPECT_EQ(failureOf([&] { orphan.getConnections(peers); }), 1011);
    EXPECT_EQ(orphan.getDataType(), VelmorTarn::kDataTypeNone);
}

TEST(TarnPlug, TypeAndDataTypeNames) {
    struct Case {
        UInt32 code;
        const char* plugType;
        const char* dataType;
    };
    // Each code is read both as a plug type and as a data type, since the two numberings differ:
    // MIDI is 1 as a plug type but 0x80 as a data type.
    for (const Case& c : {Case{0, "Audio", "IEC60958"}, Case{1, "MIDI", "???"}, Case{0x40, "???", "Raw"},
                          Case{0x80, "???", "MIDI"}, Case{0x1000, "SYTClock", "SYTClock"},
                          Case{0xFFFFFFFF, "Void", "???"}}) {
        EXPECT_EQ(CTarnPlug::getPlugTypeString(c.code), c.plugType) << c.code;
        FakeDevice d = openDevice([](FakeTransporter&) {});
        // Even a device without streams has an input clock plug, which is all that is needed to
        // ask for a data type name.
        EXPECT_EQ(d->plug(kIn, kPlugTypeWordClock, 0)->getPlugDataTypeString(c.code), c.dataType) << c.code;
    }
}

TEST(TarnPlug, ObjectStateTextListsThePlugAndItsPeers) {
    FakeDevice source = openDevice(audioMidiClock);
    FakeDevice sink = openDevice([](FakeTransporter& fake) { audioInOut(fake, 9); });
    CTarnPlug* out = source->plug(kOut, kPlugTypeAudio, 1);
    CTarnPlug* in = sink->plug(kIn, kPlugTypeAudio, 0);
    out->connect(in, true);

    // Comparing the whole byte range also proves that the text ends at its last newline with no
    // terminating zero. Peers are listed by their getID text, not by the numeric plug id.
    const std::vector<char> bytes = in->serialiseToXML();
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()),
              "<CTarnPlug>\n  <ObjectID>" + in->getID() + "</ObjectID>\n  <parentTarnDevice>" + sink->getID() +
                  "</parentTarnDevice>\n  <isDst>true</isDst>\n  <sequenceType>IEC60958</sequenceType>\n"
                  "  <sequenceId>0</sequenceId>\n  <subId>0</subId>\n  <plugId>" +
                  std::to_string(in->getPlugID()) +
                  "</plugId>\n  <plugType>Audio</plugType>\n  <connections>\n   <peerPlug>" + out->getID() +
                  "</peerPlug>\n  </connections>\n</CTarnPlug>\n");
}

}  // namespace
}  // namespace tarn_test

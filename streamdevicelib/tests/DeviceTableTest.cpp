// The device interface's calls as the kernel receives them: method numbers, scalars, the exact bytes of the
// records, the two-call string results, and what reaches the caller when a call fails.
#include <functional>

#include "CFString.h"
#include "StreamDeviceClientFixture.h"

using namespace streamdevicetest;
namespace sd = fwsim::streamdevice;

namespace {

// Makes the string arguments and placeholders these tests use. The tests never release them,
// unlike the strings the getters hand back.
CFStringRef text(const char* s) { return TarnCFStringMakeConstant(s); }

// Borrows the string, so a caller that received it from a getter still has to release it. A null
// string and a failed conversion both give an empty result, so an expected text fails the
// comparison instead of crashing the test. The buffer limits a text to 255 bytes plus the NUL.
std::string stringOf(CFStringRef s) {
    char buffer[256] = {};
    return s && CFStringGetCString(s, buffer, sizeof buffer, kCFStringEncodingUTF8) ? buffer : "";
}

class DeviceTable : public StreamDeviceClientTest {
protected:
    // The tests index the call log from its start, so the open that SetUp causes must not be in
    // it. That is why one create call in the first test leaves exactly one entry.
    void SetUp() override {
        StreamDeviceClientTest::SetUp();
        startAndForget();
    }

    // Uses EXPECT rather than ASSERT because an ASSERT can't be used in a function that returns a
    // value. After a failure the test goes on with whatever the call left in the pointer, which
    // starts as null.
    OpaqueV1394AudioDeviceRef* audioDevice() {
        OpaqueV1394AudioDeviceRef* made = nullptr;
        // The expected records and answers below repeat these literals, so change them together.
        // The two texts also set the sizes sent: 12 and 6 characters.
        EXPECT_EQ((*device)->createAudioDevice(device, text("Tarn Network"), text("Velmor"), 0x4C7E15,
                                               0x000A270000000001ull, 0, &made),
                  kIOReturnSuccess);
        return made;
    }
    // Passes three texts where an audio device takes two, which makes its record one size and
    // address pair longer.
    OpaqueV1394MIDIDeviceRef* midiDevice() {
        OpaqueV1394MIDIDeviceRef* made = nullptr;
        EXPECT_EQ((*device)->createMIDIDevice(device, text("Tarn Network"), text("Velmor"), text("Tarn Network"),
                                              0x4C7E15, 0x000A270000000001ull, 0, &made),
                  kIOReturnSuccess);
        return made;
    }
    // The direction matters to the callers: the kernel refuses an audio stream whose direction
    // differs from that of the isochronous stream carrying it.
    OpaqueV1394IsochStreamRef* isochStream(UInt32 channel, bool input) {
        OpaqueV1394IsochStreamRef* made = nullptr;
        EXPECT_EQ((*device)->createIsochStream(device, channel, input, 0, 0, &made), kIOReturnSuccess);
        return made;
    }
};

// The record with each StringParam's address (a user address the connection mapped) copied from the sent one,
// so the comparison covers every other byte.
std::vector<UInt8> withAddressesOf(std::vector<UInt8> expected, const std::vector<UInt8>& sent,
                                   std::initializer_list<std::size_t> stringParams) {
    // Each offset names the size word of a pair, and the address is the word 4 bytes later. For
    // {16, 24} the words at 20 and 28 are taken from the sent record, while the sizes at 16 and 24
    // are still compared. An address copied this way can't fail the comparison, so a test that
    // cares about it has to check it separately.
    for (std::size_t at : stringParams) put32(expected, at + 4, u32At(sent, at + 4));
    return expected;
}

}  // namespace

TEST_F(DeviceTable, CreateAudioDeviceSendsTheThirtyTwoByteRecordAndStoresTheHandle) {
    OpaqueV1394AudioDeviceRef* made = audioDevice();
    // Has to be an ASSERT, since the next line indexes the log.
    ASSERT_EQ(calls().size(), 1u);
    const fwsim::KernelCall& call = calls()[0];
    EXPECT_EQ(call.selector, 3u);
    EXPECT_EQ(call.kind, fwsim::CallKind::StructureIStructureO);
    // The reply has room for one 32-bit handle, which is all a create call returns.
    EXPECT_EQ(call.structOutCapacity, 4u);
    ASSERT_EQ(call.structIn.size(), 32u);
    // Starting from zeroes means that each byte not set below must also arrive as zero.
    std::vector<UInt8> expected(32, 0);
    put32(expected, 0, 0x4C7E15);
    // The 64-bit value follows the first word directly at offset 4, with no padding to an 8-byte
    // boundary. It ends at 12, where the last number goes, and the two string pairs fill 16 to 31.
    put64(expected, 4, 0x000A270000000001ull);
    put32(expected, 12, 0);
    // Each size is CoreFoundation's largest UTF-8 form of the text plus the NUL.
    put32(expected, 16, 12 * 3 + 1);
    // Six UTF-16 units at up to 3 bytes each plus the NUL give 19, although the text itself needs
    // only 7 bytes.
    put32(expected, 24, 6 * 3 + 1);
    EXPECT_EQ(call.structIn, withAddressesOf(expected, call.structIn, {16, 24}));
    // The comparison above took both addresses from the sent record and would accept zeroes, so
    // they are checked here.
    EXPECT_NE(u32At(call.structIn, 20), 0u);
    EXPECT_NE(u32At(call.structIn, 28), 0u);

    // The kernel read both texts through their 32-bit addresses.
    const auto& kernelDevice = kernel().audioDevices().at(handleOf(made));
    EXPECT_EQ(kernelDevice.name, "Tarn Network");
    EXPECT_EQ(kernelDevice.vendorName, "Velmor");
    EXPECT_EQ(kernelDevice.guid, 0x000A270000000001ull);
}

// A null text is accepted for a name and is sent as a zero size with a zero address. A text of one
// character still gets the worst-case size, 1 * 3 + 1 = 4.
TEST_F(DeviceTable, NullAndOneCharacterNamesTravelAsTheStringConventionSays) {
    OpaqueV1394AudioDeviceRef* made = nullptr;
    ASSERT_EQ((*device)->createAudioDevice(device, nullptr, text("V"), 1, 2, 3, &made), kIOReturnSuccess);
    const std::vector<UInt8>& record = calls().back().structIn;
    EXPECT_EQ(u32At(record, 16), 0u);
    EXPECT_EQ(u32At(record, 20), 0u);
    EXPECT_EQ(u32At(record, 24), 4u);  // 3 bytes for one UTF-16 unit, plus the NUL
    EXPECT_EQ(kernel().audioDevices().at(handleOf(made)).vendorName, "V");
}

TEST_F(DeviceTable, CreateAudioStreamSendsTheTwentyEightByteRecord) {
    OpaqueV1394AudioDeviceRef* audio = audioDevice();
    // An input stream, because the audio stream made on it below is an input too.
    OpaqueV1394IsochStreamRef* isoch = isochStream(5, true);
    // Drops the two create calls of the setup, so that the call under test is entry 0.
    kernel().clearCallLog();
    OpaqueV1394AudioStreamRef* stream = nullptr;
    ASSERT_EQ((*device)->createAudioStream(device, audio, true, isoch, 3, 4, text("In 3"), &stream), kIOReturnSuccess);
    ASSERT_EQ(calls().size(), 1u);
    const fwsim::KernelCall& call = calls()[0];
    EXPECT_EQ(call.selector, 11u);
    std::vector<UInt8> expected(28, 0);
    put32(expected, 0, handleOf(audio));
    // The direction takes a single byte. Bytes 5 to 7 stay zero and bring the next handle to
    // offset 8.
    expected[4] = 1;
    put32(expected, 8, handleOf(isoch));
    put32(expected, 12, 3);
    put32(expected, 16, 4);
    // "In 3" has four characters, so the size is 13. Its address fills the last word, at 24, and
    // ends the record at 28 bytes.
    put32(expected, 20, 4 * 3 + 1);
    EXPECT_EQ(call.structIn, withAddressesOf(expected, call.structIn, {20}));
    const auto& made = kernel().audioStreams().at(handleOf(stream));
    EXPECT_EQ(made.name, "In 3");
    EXPECT_TRUE(made.input);
}

// The two handles come first, then a 32-bit number, then two single bytes side by side at 12 and
// 13. Bytes 14 and 15 stay zero so that the string pair starts at 16.
TEST_F(DeviceTable, CreateMIDIPlugSendsTheTwentyFourByteRecord) {
    OpaqueV1394MIDIDeviceRef* midi = midiDevice();
    OpaqueV1394IsochStreamRef* isoch = isochStream(9, false);
    kernel().clearCallLog();
    OpaqueV1394MIDIPlugRef* plug = nullptr;
    ASSERT_EQ((*device)->createMIDIPlug(device, midi, isoch, 2, 5, false, text("MIDI 1"), &plug), kIOReturnSuccess);
    ASSERT_EQ(calls().size(), 1u);
    const fwsim::KernelCall& call = calls()[0];
    EXPECT_EQ(call.selector, 27u);
    std::vector<UInt8> expected(24, 0);
    put32(expected, 0, handleOf(midi));
    put32(expected, 4, handleOf(isoch));
    put32(expected, 8, 2);
    expected[12] = 5;
    // The direction byte, zero for the false passed above. It is written out although the vector
    // is already zero, to show that the byte has a meaning.
    expected[13] = 0;
    put32(expected, 16, 6 * 3 + 1);
    EXPECT_EQ(call.structIn, withAddressesOf(expected, call.structIn, {16}));
    EXPECT_EQ(kernel().midiPlugs().at(handleOf(plug)).name, "MIDI 1");
}

// The first 16 bytes are laid out as for an audio device. Three string pairs follow at 16, 24 and
// 32, which makes 16 + 3 * 8 = 40 bytes.
TEST_F(DeviceTable, CreateMIDIDeviceSendsTheFortyByteRecord) {
    OpaqueV1394MIDIDeviceRef* made = midiDevice();
    const fwsim::KernelCall& call = calls().back();
    EXPECT_EQ(call.selector, 18u);
    std::vector<UInt8> expected(40, 0);
    put32(expected, 0, 0x4C7E15);
    put64(expected, 4, 0x000A270000000001ull);
    // 12 * 3 + 1 for the first and third text, and 6 * 3 + 1 = 19 for the one between them.
    put32(expected, 16, 37);
    put32(expected, 24, 19);
    put32(expected, 32, 37);
    EXPECT_EQ(call.structIn, withAddressesOf(expected, call.structIn, {16, 24, 32}));
    const auto& names = kernel().midiDevices().at(handleOf(made)).names;
    // Compared as one list, so that a failure prints all three names and shows a wrong order at
    // once.
    EXPECT_EQ((std::vector<std::string>{names[0], names[1], names[2]}),
              (std::vector<std::string>{"Tarn Network", "Velmor", "Tarn Network"}));
}

// The arguments are checked on the client's side, before anything goes to the kernel. Null is
// refused for the text of an audio stream or a MIDI plug, yet accepted for the names of an audio
// device, so the createAudioDevice call here fails for its null result pointer alone. In
// getAudioDevice the device pointer is required while the pointers after it are optional.
TEST_F(DeviceTable, ANullRequiredPointerAnswersBadArgumentAndSendsNothing) {
    OpaqueV1394AudioDeviceRef* audio = audioDevice();
    OpaqueV1394MIDIDeviceRef* midi = midiDevice();
    OpaqueV1394IsochStreamRef* isoch = isochStream(1, false);
    // The setup above made real calls. Without this the check for an empty log would fail.
    kernel().clearCallLog();
    OpaqueV1394AudioStreamRef* stream = nullptr;
    OpaqueV1394MIDIPlugRef* plug = nullptr;
    // The calls run in the order listed while the array is built, and their answers are compared
    // afterwards. One look at the log then covers them all.
    const IOReturn results[] = {
        (*device)->createAudioStream(device, audio, false, isoch, 0, 1, nullptr, &stream),
        (*device)->createAudioStream(device, nullptr, false, isoch, 0, 1, text("x"), &stream),
        (*device)->createAudioStream(device, audio, false, isoch, 0, 1, text("x"), nullptr),
        (*device)->createMIDIPlug(device, midi, isoch, 0, 0, false, nullptr, &plug),
        (*device)->createMIDIPlug(device, nullptr, isoch, 0, 0, false, text("x"), &plug),
        (*device)->createAudioDevice(device, nullptr, nullptr, 0, 0, 0, nullptr),
        (*device)->getMacGuid(device, nullptr),
        (*device)->getNumAudioDevices(device, nullptr),
        (*device)->getMaxSpeed(device, nullptr),
        (*device)->getSYTSynchChannel(device, nullptr),
        (*device)->getIsochStreamOutputSpeed(device, isoch, nullptr),
        (*device)->createIsochStream(device, 1, false, 0, 0, nullptr),
        (*device)->getAudioDevice(device, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
        // A null interface pointer.
        (*device)->getMaxSpeed(nullptr, nullptr),
    };
    // The index printed counts from 0 in the order of the list, so "call 12" is getAudioDevice.
    for (std::size_t i = 0; i < std::size(results); ++i) EXPECT_EQ(results[i], kIOReturnBadArgument) << "call " << i;
    EXPECT_TRUE(calls().empty());
    // Both variables started as null and were passed to several refused calls, so this shows that
    // none of them stored anything.
    EXPECT_EQ(stream, nullptr);
    EXPECT_EQ(plug, nullptr);
}

TEST_F(DeviceTable, ScalarGettersWriteTheCallersVariableOnlyOnSuccess) {
    // This one output stream supplies two of the answers below: the count of 1 for direction
    // false, and channel 7.
    OpaqueV1394IsochStreamRef* isoch = isochStream(7, false);
    struct Getter {
        UInt32 selector;
        std::function<IOReturn(UInt32*)> call;
        UInt32 answer;
    };
    // The lambdas capture by reference and must not outlive this test. Apart from the count and
    // the channel, the answers are what the kernel reports before anything has been set.
    const Getter getters[] = {
        {sd::kGetNumIsochStreams, [&](UInt32* v) { return (*device)->getNumIsochStreams(device, false, v); }, 1},
        {sd::kGetIsochStreamChannel, [&](UInt32* v) { return (*device)->getIsochStreamChannel(device, isoch, v); }, 7},
        {sd::kGetIsochStreamSampleRate,
         [&](UInt32* v) { return (*device)->getIsochStreamSampleRate(device, isoch, v); }, 48000},
        {sd::kGetSYTSynchChannel, [&](UInt32* v) { return (*device)->getSYTSynchChannel(device, v); }, 0xFFFFFFFF},
        {sd::kGetNumBlocks, [&](UInt32* v) { return (*device)->getNumBlocks(device, v); }, 8},
        {sd::kGetBlockFrames, [&](UInt32* v) { return (*device)->getBlockFrames(device, v); }, 512},
        {sd::kGetIsochStreamOutputTransferDelay,
         [&](UInt32* v) { return (*device)->getIsochStreamOutputTransferDelay(device, isoch, v); }, 9830},
    };
    for (const Getter& g : getters) {
        // A pattern different from all the answers, so an untouched variable can be told from a
        // written one.
        UInt32 value = 0x5A5A5A5A;
        // The failure applies to the next call only: the same getter succeeds when it is called
        // again below.
        kernel().failSelector(g.selector, kIOReturnNotReady);
        EXPECT_EQ(g.call(&value), kIOReturnNotReady) << g.selector;
        EXPECT_EQ(value, 0x5A5A5A5Au) << g.selector;
        EXPECT_EQ(g.call(&value), kIOReturnSuccess) << g.selector;
        EXPECT_EQ(value, g.answer) << g.selector;
    }
}

// Unlike the scalar getters, this one overwrites the caller's variables on failure. A caller can't
// rely on earlier values surviving a failed call.
TEST_F(DeviceTable, GetIsochStreamInfoWritesZeroesWhenTheCallFails) {
    OpaqueV1394IsochStreamRef* isoch = nullptr;
    ASSERT_EQ((*device)->createIsochStream(device, 3, true, 2, 1, &isoch), kIOReturnSuccess);
    // 9 is neither an expected answer nor zero, so a variable that was not written shows up.
    UInt8 input = 9;
    UInt32 audio = 9, midi = 9;
    ASSERT_EQ((*device)->getIsochStreamInfo(device, isoch, &input, &audio, &midi), kIOReturnSuccess);
    EXPECT_EQ((std::vector<UInt32>{input, audio, midi}), (std::vector<UInt32>{1, 2, 1}));
    kernel().failSelector(sd::kGetIsochStreamInfo, kIOReturnNotReady);
    EXPECT_EQ((*device)->getIsochStreamInfo(device, isoch, &input, &audio, &midi), kIOReturnNotReady);
    // The variables held 1, 2 and 1 from the successful call, so the zeroes were written by the
    // failed one.
    EXPECT_EQ((std::vector<UInt32>{input, audio, midi}), (std::vector<UInt32>{0, 0, 0}));
}

TEST_F(DeviceTable, GetAudioDeviceFetchesOnlyTheNamesAskedFor) {
    audioDevice();
    kernel().clearCallLog();
    OpaqueV1394AudioDeviceRef* found = nullptr;
    UInt32 vendor = 0;
    UInt64 guid = 0;
    // With null for both name pointers only method 6 is sent. The names are not part of its reply
    // and cost two further calls each.
    ASSERT_EQ((*device)->getAudioDevice(device, 0, &found, nullptr, nullptr, &vendor, &guid, nullptr),
              kIOReturnSuccess);
    EXPECT_EQ(selectorsCalled(), (std::vector<UInt32>{6}));
    EXPECT_EQ(calls()[0].structOutCapacity, 20u);
    EXPECT_EQ(vendor, 0x4C7E15u);
    EXPECT_EQ(guid, 0x000A270000000001ull);

    kernel().clearCallLog();
    CFStringRef name = nullptr, vendorName = nullptr;
    ASSERT_EQ((*device)->getAudioDevice(device, 0, &found, &name, &vendorName, nullptr, nullptr, nullptr),
              kIOReturnSuccess);
    // Each name: first its size, then its bytes into a buffer of that size.
    EXPECT_EQ(selectorsCalled(), (std::vector<UInt32>{6, 7, 7, 8, 8}));
    // A zero size and a zero address make this a question for the size alone.
    EXPECT_EQ(calls()[1].scalarsIn, (std::vector<UInt32>{0, 0, 0}));
    // The kernel reports the exact size here, 12 bytes plus the NUL. That differs from the create
    // call, which sent the worst case of 37 for the same text.
    EXPECT_EQ(calls()[2].scalarsIn[1], 13u);
    EXPECT_NE(calls()[2].scalarsIn[2], 0u);
    EXPECT_EQ(stringOf(name), "Tarn Network");
    EXPECT_EQ(stringOf(vendorName), "Velmor");
    // The getter hands its strings to the caller, who has to release them.
    CFRelease(name);
    CFRelease(vendorName);
}

// The names are stored together or not at all: the first name is fetched successfully here, yet
// the caller's variable stays as it was. The numbers come from the earlier call and are kept
// despite the error status.
TEST_F(DeviceTable, GetAudioDeviceWhoseSecondNameFailsKeepsTheNumbersAndStoresNoName) {
    OpaqueV1394AudioDeviceRef* made = audioDevice();
    kernel().failSelector(sd::kGetAudioDeviceVendorName, kIOReturnNotReady);
    OpaqueV1394AudioDeviceRef* found = nullptr;
    // Non-null placeholders, so both a store and a reset to null would be noticed.
    CFStringRef name = text("untouched"), vendorName = text("untouched");
    UInt32 vendor = 0;
    EXPECT_EQ((*device)->getAudioDevice(device, 0, &found, &name, &vendorName, &vendor, nullptr, nullptr),
              kIOReturnNotReady);
    EXPECT_EQ(found, made);
    EXPECT_EQ(vendor, 0x4C7E15u);
    EXPECT_EQ(stringOf(name), "untouched");
    EXPECT_EQ(stringOf(vendorName), "untouched");
}

// Differs from getAudioDevice in what a failed name leaves behind: here the caller's variable
// becomes null, there it keeps its old value.
TEST_F(DeviceTable, GetMIDIPlugInfoReadsTheNameAfterTheNumbersAndAFailedNameLeavesNull) {
    OpaqueV1394MIDIDeviceRef* midi = midiDevice();
    OpaqueV1394IsochStreamRef* isoch = isochStream(2, false);
    OpaqueV1394MIDIPlugRef* plug = nullptr;
    ASSERT_EQ((*device)->createMIDIPlug(device, midi, isoch, 0, 1, false, text("Out"), &plug), kIOReturnSuccess);
    UInt8 input = 9;
    CFStringRef name = nullptr;
    // The numbers the caller doesn't want may be null.
    ASSERT_EQ((*device)->getMIDIPlugInfo(device, plug, &input, nullptr, nullptr, nullptr, &name), kIOReturnSuccess);
    EXPECT_EQ(stringOf(name), "Out");
    CFRelease(name);
    kernel().failSelector(sd::kGetMIDIPlugName, kIOReturnNotReady);
    // The first string has just been released. A fresh non-null value is needed so that the null
    // expected below must come from the failing call.
    name = text("x");
    EXPECT_EQ((*device)->getMIDIPlugInfo(device, plug, &input, nullptr, nullptr, nullptr, &name), kIOReturnNotReady);
    EXPECT_EQ(name, nullptr);
    EXPECT_EQ(input, 0);
}

TEST_F(DeviceTable, SetMIDIPlugInfoSendsItsRecordWithAnEmptyNameForNull) {
    OpaqueV1394MIDIDeviceRef* midi = midiDevice();
    OpaqueV1394IsochStreamRef* isoch = isochStream(2, false);
    OpaqueV1394MIDIPlugRef* plug = nullptr;
    ASSERT_EQ((*device)->createMIDIPlug(device, midi, isoch, 0, 1, false, text("Out"), &plug), kIOReturnSuccess);
    kernel().clearCallLog();
    ASSERT_EQ((*device)->setMIDIPlugInfo(device, plug, isoch, 3, 4, nullptr), kIOReturnSuccess);
    const fwsim::KernelCall& call = calls().at(0);
    EXPECT_EQ(call.selector, 33u);
    // A set call expects no reply data.
    EXPECT_EQ(call.structOutCapacity, 0u);
    // The layout is that of the create record with the plug's handle in place of the device's. The
    // setter takes no direction, so byte 13 stays zero.
    std::vector<UInt8> expected(24, 0);
    put32(expected, 0, handleOf(plug));
    put32(expected, 4, handleOf(isoch));
    put32(expected, 8, 3);
    expected[12] = 4;
    // No addresses need copying here, because a null name sends zero for both its size and its
    // address.
    EXPECT_EQ(call.structIn, expected);
    const auto& kernelPlug = kernel().midiPlugs().at(handleOf(plug));
    EXPECT_EQ(kernelPlug.sequence, 3u);
    EXPECT_EQ(kernelPlug.subSequence, 4);
    // The kernel takes the empty name as "leave it alone": the plug keeps the name it was created
    // with while its numbers change.
    EXPECT_EQ(kernelPlug.name, "Out");
}

// Each setter sends the stream's handle first and its values after it. The SYT channel belongs to
// the whole device, so it travels without a handle.
TEST_F(DeviceTable, ScalarOperationsSendTheirValuesAsThirtyTwoBitScalars) {
    OpaqueV1394IsochStreamRef* isoch = isochStream(4, false);
    kernel().clearCallLog();
    ASSERT_EQ((*device)->setIsochStreamOutputSpeed(device, isoch, kFWSpeed200MBit), kIOReturnSuccess);
    ASSERT_EQ((*device)->setIsochStreamSampleRate(device, isoch, 96000), kIOReturnSuccess);
    ASSERT_EQ((*device)->setIsochStreamChannel(device, isoch, 11), kIOReturnSuccess);
    ASSERT_EQ((*device)->setIsochStreamInfo(device, isoch, 2, 1), kIOReturnSuccess);
    ASSERT_EQ((*device)->setSYTSynchChannel(device, 4), kIOReturnSuccess);
    const UInt32 h = handleOf(isoch);
    // Listed in the order of the calls above. The speed constant for 200 MBit goes out as 1, and
    // the two counts of setIsochStreamInfo as separate scalars.
    const std::vector<std::pair<UInt32, std::vector<UInt32>>> expected = {
        {41, {h, 1}}, {47, {h, 96000}}, {45, {h, 11}}, {39, {h, 2, 1}}, {43, {4}}};
    ASSERT_EQ(calls().size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(calls()[i].selector, expected[i].first);
        EXPECT_EQ(calls()[i].scalarsIn, expected[i].second);
    }
    // Starts as an invalid speed, so that a getter that stores nothing can't pass.
    IOFWSpeed speed = kFWSpeedInvalid;
    ASSERT_EQ((*device)->getIsochStreamOutputSpeed(device, isoch, &speed), kIOReturnSuccess);
    EXPECT_EQ(speed, kFWSpeed200MBit);
}

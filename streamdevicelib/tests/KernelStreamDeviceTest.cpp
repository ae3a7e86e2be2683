// The simulated kernel stream device through the user client: what it keeps, lists and reads back, and what it
// refuses.
#include "CFString.h"
#include "StreamDeviceClientFixture.h"

using namespace streamdevicetest;

namespace {

// Takes over the caller's reference and releases it, so each string may be passed only once and
// not used afterwards. The helper of the same name in the device table tests only borrows. Null is
// accepted and gives an empty string.
std::string stringOf(CFStringRef s) {
    char buffer[256] = {};
    // The bytes are copied out before the release below, after which the string may no longer
    // exist.
    const bool ok = s && CFStringGetCString(s, buffer, sizeof buffer, kCFStringEncodingUTF8);
    if (s) CFRelease(s);
    return ok ? buffer : "";
}

class KernelStreamDevice : public StreamDeviceClientTest {
protected:
    void SetUp() override {
        StreamDeviceClientTest::SetUp();
        startAndForget();
    }
    // Runs one create call with a pointer to a null reference, expects success and returns what
    // was stored. Ref has to be named by the caller because it can't be deduced from the
    // arguments. The lambdas take their parameter as auto and receive a Ref**.
    template <class Ref, class Call>
    Ref* made(Call call) {
        Ref* ref = nullptr;
        EXPECT_EQ(call(&ref), kIOReturnSuccess);
        return ref;
    }
    // All devices made here share their vendor name and numbers, so only the name and the handle
    // tell them apart.
    OpaqueV1394AudioDeviceRef* audioDevice(const char* name) {
        return made<OpaqueV1394AudioDeviceRef>([&](auto out) {
            return (*device)->createAudioDevice(device, TarnCFStringMakeConstant(name), CFSTR("Velmor"), 0x4C7E15,
                                                0x1234, 0, out);
        });
    }
    OpaqueV1394IsochStreamRef* isochStream(UInt32 channel, bool input) {
        return made<OpaqueV1394IsochStreamRef>(
            [&](auto out) { return (*device)->createIsochStream(device, channel, input, 0, 0, out); });
    }
    // The second number is always one more than the sequence: sequence 1 goes out with 2, and the
    // test reads both back. Two different values show whether the getter mixes them up.
    OpaqueV1394AudioStreamRef* audioStream(OpaqueV1394AudioDeviceRef* d, bool input, OpaqueV1394IsochStreamRef* s,
                                           UInt32 sequence, const char* name) {
        return made<OpaqueV1394AudioStreamRef>([&](auto out) {
            return (*device)->createAudioStream(device, d, input, s, sequence, sequence + 1,
                                                TarnCFStringMakeConstant(name), out);
        });
    }
};

}  // namespace

// A position counts from 0 in creation order. For streams it counts only those of the given device
// and direction.
TEST_F(KernelStreamDevice, AudioDevicesAndTheirStreamsAreListedInCreationOrder) {
    OpaqueV1394AudioDeviceRef* first = audioDevice("First");
    OpaqueV1394AudioDeviceRef* second = audioDevice("Second");
    UInt32 count = 0;
    ASSERT_EQ((*device)->getNumAudioDevices(device, &count), kIOReturnSuccess);
    EXPECT_EQ(count, 2u);
    OpaqueV1394AudioDeviceRef* found = nullptr;
    CFStringRef name = nullptr, vendor = nullptr;
    ASSERT_EQ((*device)->getAudioDevice(device, 1, &found, &name, &vendor, nullptr, nullptr, nullptr),
              kIOReturnSuccess);
    EXPECT_EQ(found, second);
    EXPECT_EQ(stringOf(name), "Second");
    EXPECT_EQ(stringOf(vendor), "Velmor");
    // With two devices the positions are 0 and 1. The first one past the end is refused, not
    // answered with an empty result.
    EXPECT_EQ((*device)->getAudioDevice(device, 2, &found, nullptr, nullptr, nullptr, nullptr, nullptr),
              kIOReturnBadArgument);

    OpaqueV1394IsochStreamRef* out = isochStream(1, false);
    OpaqueV1394IsochStreamRef* in = isochStream(2, true);
    audioStream(first, false, out, 0, "Out 1");
    OpaqueV1394AudioStreamRef* out2 = audioStream(first, false, out, 1, "Out 2");
    audioStream(first, true, in, 0, "In 1");
    // The first device has three streams, and the input is left out of this count.
    ASSERT_EQ((*device)->getNumAudioStreams(device, first, false, &count), kIOReturnSuccess);
    EXPECT_EQ(count, 2u);
    // The variable still holds 2 from the previous call, so the 0 expected next must have been
    // written. Streams of one device don't show up under another.
    ASSERT_EQ((*device)->getNumAudioStreams(device, second, false, &count), kIOReturnSuccess);
    EXPECT_EQ(count, 0u);
    OpaqueV1394AudioStreamRef* stream = nullptr;
    // Position 1 among the outputs of the first device is "Out 2".
    ASSERT_EQ((*device)->getAudioStream(device, first, false, 1, &stream), kIOReturnSuccess);
    EXPECT_EQ(stream, out2);

    // Starts at 9 because the expected answer is 0, which a zeroed variable would match without
    // being written.
    UInt8 input = 9;
    OpaqueV1394IsochStreamRef* carrier = nullptr;
    UInt32 sequence = 0, secondValue = 0;
    ASSERT_EQ((*device)->getAudioStreamInfo(device, out2, &input, &carrier, &sequence, &secondValue, &name),
              kIOReturnSuccess);
    EXPECT_EQ(input, 0);
    EXPECT_EQ(carrier, out);
    EXPECT_EQ(sequence, 1u);
    EXPECT_EQ(secondValue, 2u);
    EXPECT_EQ(stringOf(name), "Out 2");

    // Moving the stream to another output stream and sequence.
    OpaqueV1394IsochStreamRef* other = isochStream(3, false);
    ASSERT_EQ((*device)->setAudioStreamInfo(device, out2, other, 4, 5), kIOReturnSuccess);
    // The fields not wanted are passed as null. With a null name pointer there is also no string
    // to release.
    ASSERT_EQ((*device)->getAudioStreamInfo(device, out2, nullptr, &carrier, &sequence, nullptr, nullptr),
              kIOReturnSuccess);
    EXPECT_EQ(carrier, other);
    EXPECT_EQ(sequence, 4u);
}

// Three different texts, so a name stored or returned in the wrong place changes the joined
// string.
TEST_F(KernelStreamDevice, MIDIDevicesAndPlugsAreListedWithTheirThreeNames) {
    OpaqueV1394MIDIDeviceRef* midi = nullptr;
    ASSERT_EQ((*device)->createMIDIDevice(device, CFSTR("One"), CFSTR("Two"), CFSTR("Three"), 1, 2, 3, &midi),
              kIOReturnSuccess);
    UInt32 count = 0;
    ASSERT_EQ((*device)->getNumMIDIDevices(device, &count), kIOReturnSuccess);
    EXPECT_EQ(count, 1u);
    OpaqueV1394MIDIDeviceRef* found = nullptr;
    CFStringRef n1 = nullptr, n2 = nullptr, n3 = nullptr;
    UInt32 vendor = 0, value = 0;
    UInt64 guid = 0;
    ASSERT_EQ((*device)->getMIDIDevice(device, 0, &found, &n1, &n2, &n3, &vendor, &guid, &value), kIOReturnSuccess);
    EXPECT_EQ(found, midi);
    EXPECT_EQ(stringOf(n1) + "/" + stringOf(n2) + "/" + stringOf(n3), "One/Two/Three");
    // The two 32-bit values are widened so that all three numbers can be compared as one list.
    EXPECT_EQ((std::vector<UInt64>{vendor, guid, value}), (std::vector<UInt64>{1, 2, 3}));

    // An input stream for a plug created as an input.
    OpaqueV1394IsochStreamRef* in = isochStream(6, true);
    OpaqueV1394MIDIPlugRef* plug = nullptr;
    ASSERT_EQ((*device)->createMIDIPlug(device, midi, in, 1, 2, true, CFSTR("In"), &plug), kIOReturnSuccess);
    ASSERT_EQ((*device)->getNumMIDIPlugs(device, midi, true, &count), kIOReturnSuccess);
    EXPECT_EQ(count, 1u);
    // The count was 1 after the call before, so the 0 shows that the plug is not listed under the
    // other direction.
    ASSERT_EQ((*device)->getNumMIDIPlugs(device, midi, false, &count), kIOReturnSuccess);
    EXPECT_EQ(count, 0u);
    OpaqueV1394MIDIPlugRef* listed = nullptr;
    ASSERT_EQ((*device)->getMIDIPlug(device, midi, true, 0, &listed), kIOReturnSuccess);
    EXPECT_EQ(listed, plug);
}

TEST_F(KernelStreamDevice, IsochronousStreamsKeepTheirSettingsAndTheDeviceItsBufferLayout) {
    OpaqueV1394IsochStreamRef* out = isochStream(1, false);
    // Created between the two outputs, so that position 1 among the outputs differs from position
    // 1 among all streams. A listing that ignored the direction would return this one.
    isochStream(2, true);
    OpaqueV1394IsochStreamRef* out2 = isochStream(3, false);
    UInt32 count = 0;
    ASSERT_EQ((*device)->getNumIsochStreams(device, false, &count), kIOReturnSuccess);
    EXPECT_EQ(count, 2u);
    OpaqueV1394IsochStreamRef* listed = nullptr;
    ASSERT_EQ((*device)->getIsochStream(device, false, 1, &listed), kIOReturnSuccess);
    EXPECT_EQ(listed, out2);

    UInt32 value = 0;
    ASSERT_EQ((*device)->setIsochStreamOutputTransferDelay(device, out, 12000), kIOReturnSuccess);
    ASSERT_EQ((*device)->getIsochStreamOutputTransferDelay(device, out, &value), kIOReturnSuccess);
    EXPECT_EQ(value, 12000u);
    // The SYT delay was never set by itself. It reads back the 12000 given as the transfer delay,
    // so a change to one is visible through the other.
    ASSERT_EQ((*device)->getIsochStreamOutputSYTDelay(device, out, &value), kIOReturnSuccess);
    EXPECT_EQ(value, 12000u);
    // 135 is what a new stream reports before any overhead is set. The setter below then replaces
    // it.
    ASSERT_EQ((*device)->getIsochStreamOutputOverhead(device, out, &value), kIOReturnSuccess);
    EXPECT_EQ(value, 135u);
    ASSERT_EQ((*device)->setIsochStreamOutputOverhead(device, out, 200), kIOReturnSuccess);
    ASSERT_EQ((*device)->getIsochStreamOutputOverhead(device, out, &value), kIOReturnSuccess);
    EXPECT_EQ(value, 200u);
    ASSERT_EQ((*device)->setNumBlocks(device, 16), kIOReturnSuccess);
    ASSERT_EQ((*device)->setBlcokFrames(device, 256), kIOReturnSuccess);
    // Read from the simulated kernel and not through the getters, so an error shared by setter and
    // getter could not hide.
    EXPECT_EQ(kernel().numBlocks(), 16u);
    EXPECT_EQ(kernel().blockFrames(), 256u);
    IOFWSpeed speed = kFWSpeedInvalid;
    ASSERT_EQ((*device)->getMaxSpeed(device, &speed), kIOReturnSuccess);
    // The limit behind a refusal in the next test, where 800 MBit is faster than this link.
    EXPECT_EQ(speed, kFWSpeed400MBit);
}

// Two kinds of refusal: kIOReturnBusy for an object that others still use, and
// kIOReturnBadArgument for a value out of range or a handle the kernel doesn't know.
TEST_F(KernelStreamDevice, RefusesWhatADriverMustRefuse) {
    OpaqueV1394AudioDeviceRef* audio = audioDevice("A");
    OpaqueV1394IsochStreamRef* out = isochStream(1, false);
    OpaqueV1394IsochStreamRef* in = isochStream(2, true);
    OpaqueV1394AudioStreamRef* stream = audioStream(audio, false, out, 0, "Out");
    // Both result variables start as null and must still be null after the refused create calls.
    OpaqueV1394AudioStreamRef* wrong = nullptr;
    OpaqueV1394IsochStreamRef* tooHigh = nullptr;
    // A number that none of the create calls here returned, dressed up as a reference so that it
    // can be passed as a handle.
    auto* unknown = reinterpret_cast<OpaqueV1394IsochStreamRef*>(uintptr_t{0x7777});
    struct Case {
        const char* what;
        IOReturn status;
        IOReturn expected;
    };
    // The calls run while this array is built, so everything they need must exist before it. They
    // are meant to change nothing: the disposals at the end only succeed if the refused ones left
    // their objects in place. Isochronous channels run from 0 to 63, which makes 64 the first
    // invalid one.
    const Case cases[] = {
        {"dispose a stream that carries an audio stream", (*device)->disposeIsochStream(device, out), kIOReturnBusy},
        {"dispose a device with a stream", (*device)->disposeAudioDevice(device, audio), kIOReturnBusy},
        {"audio stream on a stream of the other direction",
         (*device)->createAudioStream(device, audio, true, out, 0, 1, CFSTR("x"), &wrong), kIOReturnBadArgument},
        {"channel 64", (*device)->createIsochStream(device, 64, false, 0, 0, &tooHigh), kIOReturnBadArgument},
        {"set channel 64", (*device)->setIsochStreamChannel(device, in, 64), kIOReturnBadArgument},
        {"rate it cannot run", (*device)->setIsochStreamSampleRate(device, in, 12345), kIOReturnBadArgument},
        {"faster than the link", (*device)->setIsochStreamOutputSpeed(device, out, kFWSpeed800MBit),
         kIOReturnBadArgument},
        {"SYT channel 64", (*device)->setSYTSynchChannel(device, 64), kIOReturnBadArgument},
        {"unknown handle", (*device)->setIsochStreamSampleRate(device, unknown, 48000), kIOReturnBadArgument},
        {"no blocks", (*device)->setNumBlocks(device, 0), kIOReturnBadArgument},
    };
    for (const Case& c : cases) EXPECT_EQ(c.status, c.expected) << c.what;
    EXPECT_EQ(wrong, nullptr);
    EXPECT_EQ(tooHigh, nullptr);

    // Children first, then what they used.
    EXPECT_EQ((*device)->disposeAudioStream(device, stream), kIOReturnSuccess);
    // The same call answered kIOReturnBusy above. It works now because the audio stream it carried
    // is gone.
    EXPECT_EQ((*device)->disposeIsochStream(device, out), kIOReturnSuccess);
    EXPECT_EQ((*device)->disposeAudioDevice(device, audio), kIOReturnSuccess);
    // The handle died with the first disposal, so a second one is treated like any unknown handle.
    EXPECT_EQ((*device)->disposeAudioDevice(device, audio), kIOReturnBadArgument);
}

TEST_F(KernelStreamDevice, EveryMethodButOpenAndTheStatusReportNeedsTheDeviceOpen) {
    // Stop closes the kernel device but keeps the connection, so the calls below still reach the
    // kernel and get its kIOReturnNotOpen. The two getters stand for the other methods.
    ASSERT_EQ((*plugIn)->Stop(plugIn), kIOReturnSuccess);
    IOFWSpeed speed = kFWSpeedInvalid;
    UInt64 guid = 0;
    EXPECT_EQ((*device)->getMaxSpeed(device, &speed), kIOReturnNotOpen);
    EXPECT_EQ((*device)->getMacGuid(device, &guid), kIOReturnNotOpen);
    IVelmor1394StreamDebugInterface** debug = nullptr;
    // The query adds a reference to the shared object, which the Release at the end gives back.
    ASSERT_EQ((*device)->QueryInterface(device, kVelmor1394StreamDebugInterfaceBytes,
                                        reinterpret_cast<LPVOID*>(&debug)),
              S_OK);
    // Succeeds on the closed device, where the getters above were refused.
    EXPECT_EQ((*debug)->reportStatus(debug), kIOReturnSuccess);
    (*debug)->Release(debug);
}

// The device-model forwarders on a simulated studio: the ones that convert results, texts, arrays and failures.
#include <cstring>
#include <string>
#include <vector>

#include "WrapNetworkFixture.h"

using namespace fwsim;

namespace tarn_test {
namespace {

// Runs the C-style forwarders against simulated devices and compares their answers with the device
// model or the simulator's log. Where a test needs a studio, it starts one with two devices, then
// finds devices and plugs by GUID and direction. Output buffers and counts are often filled with
// marker values first, so that a write too far, or one that never happened, shows up.
class WrapForwarders : public WrapNetworkFixture {
protected:
    void startStudio() { start(SimNetwork::withComputerAnd(TestNode{.guid = kGuidA}, TestNode{.guid = kGuidB})); }
};

TEST(WrapIsTARNError, IsOneExactlyForTheEnablersStatusRange) {
    // Both ends belong to the range: 4097 and 4614 give 1, while their outer neighbours 4096 and
    // 4615 give 0.
    const std::pair<SInt32, UInt32> cases[] = {{4096, 0}, {4097, 1}, {4098, 1}, {4614, 1}, {4615, 0}, {0, 0}, {-1, 0}};
    for (const auto& [code, expected] : cases) EXPECT_EQ(wrap_IsTARNError(code), expected) << code;
}

TEST_F(WrapForwarders, IdentifySwitchesTheIndicationOnOnlyForOne) {
    startStudio();
    // Drops whatever start-up logged, so the list below holds just the three calls.
    script(kGuidA).clearLog();
    EXPECT_EQ(wrap_device_identify(device(kGuidA), 1), 0);
    // A nonzero value other than 1 still means Off, so the argument is not treated as a plain
    // truth value.
    EXPECT_EQ(wrap_device_identify(device(kGuidA), 2), 0);
    EXPECT_EQ(wrap_device_identify(device(kGuidA), 0), 0);
    EXPECT_EQ(script(kGuidA).log({"SetHALProperty"}),
              (std::vector<std::string>{"SetHALProperty(Identify=On)", "SetHALProperty(Identify=Off)",
                                        "SetHALProperty(Identify=Off)"}));
}

TEST_F(WrapForwarders, AHALPropertyIsCopiedWithinTheCallersBufferAndAnUnknownOneLeavesItAlone) {
    startStudio();
    script(kGuidA).halProperties["Colour"] = "Midnight Blue";
    char buffer[16];
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(wrap_device_getHALProperty(device(kGuidA), "NoSuchProperty", buffer, sizeof buffer), 0u);
    EXPECT_EQ(buffer[0], '#');

    EXPECT_EQ(wrap_device_getHALProperty(device(kGuidA), "Colour", buffer, sizeof buffer), 1u);
    EXPECT_STREQ(buffer, "Midnight Blue");
    // The capacity counts the terminator: with 5, four letters fit and the zero lands at index 4.
    // Index 5 keeps the 'g' of the longer copy made before.
    EXPECT_EQ(wrap_device_getHALProperty(device(kGuidA), "Colour", buffer, 5), 1u);
    EXPECT_STREQ(buffer, "Midn");
    EXPECT_EQ(buffer[5], 'g');  // past the capacity nothing is written
}

TEST_F(WrapForwarders, ArrayGettersWriteNoMoreThanTheCapacity) {
    startStudio();
    std::vector<unsigned int> ids;
    device(kGuidA)->getPlugIds(false, VelmorTarn::kPlugTypeAudio, ids);
    // With more than three plugs the capacity of 3 really cuts the list, and the marker in out[3]
    // would reveal a fourth write.
    ASSERT_GT(ids.size(), 3u);

    UInt32 out[5] = {0xAAAA, 0xAAAA, 0xAAAA, 0xAAAA, 0xAAAA};
    wrap_device_getPlugIds(device(kGuidA), false, VelmorTarn::kPlugTypeAudio, out, 3);
    EXPECT_EQ(std::vector<UInt32>(out, out + 3), std::vector<UInt32>(ids.begin(), ids.begin() + 3));
    EXPECT_EQ(out[3], 0xAAAAu);

    // A stale count, so the 1 below must come from the call.
    UInt32 count = 99;
    wrap_device_getPlugTypeList(device(kGuidA), false, out, 1, &count);
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(wrap_device_getPlugId(device(kGuidA), false, VelmorTarn::kPlugTypeAudio, 1), ids[1]);
    // An index past the last plug is answered with the invalid ID.
    EXPECT_EQ(wrap_device_getPlugId(device(kGuidA), false, VelmorTarn::kPlugTypeAudio, 1000),
              VelmorTarn::kInvalidPlugID);
}

TEST_F(WrapForwarders, AConnectionListNamesThePeersWithinItsCapacity) {
    startStudio();
    VelmorTarn::ITarnPlug* output = plug(device(kGuidA), kOut, VelmorTarn::kPlugTypeAudio);
    WrapPlugConnection entries[2] = {};
    // Room for two entries and a stale count of 77, which the call must replace with 0 while the
    // output has no connection.
    WrapPlugConnectionList list{2, 77, entries};
    wrap_plug_getConnections(output, &list);
    EXPECT_EQ(list.count, 0u);

    VelmorTarn::ITarnPlug* input = plug(device(kGuidB), kIn, VelmorTarn::kPlugTypeAudio);
    wrap_plug_connect(output, input, false);
    wrap_plug_getConnections(output, &list);
    ASSERT_EQ(list.count, 1u);
    // The entry describes the other end of the connection, here B's input, and not the plug that
    // was asked.
    EXPECT_EQ(entries[0].guid, kGuidB);
    EXPECT_EQ(entries[0].plugType, VelmorTarn::kPlugTypeAudio);
    EXPECT_EQ(entries[0].plugID, input->getPlugID());

    // The connection still exists, but the count tells how many entries were written, so no room
    // gives 0.
    list.capacity = 0;
    wrap_plug_getConnections(output, &list);
    EXPECT_EQ(list.count, 0u);
}

TEST_F(WrapForwarders, ATextStaysReadableUntilTheNextCallOfTheSameGetter) {
    startStudio();
    VelmorTarn::ITarnPlug* output = plug(device(kGuidA), kOut, VelmorTarn::kPlugTypeAudio);
    wrap_plug_setNickName(output, "Kick");
    const char* before = wrap_plug_getNickName(output);
    // Renaming must not disturb the text already handed out, so the pointer cannot lead into the
    // plug's own name. It is checked before the getter is called again, since that call may
    // replace the text.
    wrap_plug_setNickName(output, "Snare drum, close microphone");
    EXPECT_STREQ(before, "Kick");
    EXPECT_STREQ(wrap_plug_getNickName(output), "Snare drum, close microphone");
}

TEST_F(WrapForwarders, PlainForwardersReachTheModel) {
    startStudio();
    WrapHandle driver = wrap_bus_getConnectionManagerDevice(busManager());
    EXPECT_EQ(driver, computer());
    EXPECT_EQ(wrap_device_isStreamingDriver(driver), 1u);
    EXPECT_EQ(wrap_device_isStreamingDriver(device(kGuidA)), 0u);
    UInt64 guid = 0;
    wrap_device_getGUID(device(kGuidB), &guid);
    EXPECT_EQ(guid, kGuidB);
    const WrapModelID ids = wrap_device_getHALID(device(kGuidB));
    EXPECT_EQ(ids.vendorID, device(kGuidB)->getHALID().vendorID);
    EXPECT_EQ(ids.modelID, device(kGuidB)->getHALID().modelID);
    UInt32 speed = 0;
    EXPECT_EQ(wrap_device_getMaxBusSpeed(device(kGuidA), &speed), 1u);
    EXPECT_EQ(speed, device(kGuidA)->getMaxBusSpeed());
    // Set once on the bus manager, the rate must then be read back both there and from a device.
    wrap_bus_setSampleRate(busManager(), 44100);
    EXPECT_EQ(wrap_bus_getSampleRate(busManager()), 44100u);
    EXPECT_EQ(wrap_device_getSampleRate(device(kGuidA)), 44100u);
    EXPECT_STREQ(wrap_device_getNameString(device(kGuidA), VelmorTarn::kNameStringModel),
                 device(kGuidA)->getNameString(VelmorTarn::kNameStringModel).c_str());
    // The plug comes back twice, as the result and through this pointer; starting from null shows
    // that the second was written.
    WrapHandle found = nullptr;
    VelmorTarn::ITarnPlug* output = plug(device(kGuidA), kOut, VelmorTarn::kPlugTypeAudio);
    EXPECT_EQ(wrap_device_getPlug(device(kGuidA), false, VelmorTarn::kPlugTypeAudio, output->getPlugID(), &found),
              output);
    EXPECT_EQ(found, output);
    EXPECT_EQ(wrap_plug_getParentDevice(output), device(kGuidA));
}

}  // namespace
}  // namespace tarn_test

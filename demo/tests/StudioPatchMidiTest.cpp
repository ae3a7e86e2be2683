// The demo's patch on a simulated studio, in process: MIDI from the computer and from a test device into the
// MIDI input of each device family reaches the device, whose receive registers then carry the source's channel,
// sequence and sub-sequence, and comes back the same when the saved configuration is applied again.
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "PatchSection.h"
#include "ServiceNetworkFixture.h"
#include "StudioPatch.h"
#include "fwsim/devices/hb7/HB7Device.h"
#include "fwsim/devices/vtr08/VTR08Device.h"

namespace tarn_test {
namespace {

constexpr UInt64 kDevice = 0x4C7E1500000000D0ull;
constexpr UInt8 kDeviceNode = 1;  // the device comes first, the test device second

// What a device's receive registers hold for one MIDI input.
struct MidiReceive {
    UInt8 control;      // bit 7 enable, bits 0-2 sub-sequence
    UInt8 channel;      // 0x40 | channel
    UInt8 sequence;     // bits 0-6
};

// The receive registers of a MIDI input stream. HB7: MIDI FIFO m (the HB7's receive stream m) at 86 + 16m; the
// VTR08's LQ5: its one MIDI input block at 0xD0. Control, channel and sequence are the block's first three bytes.
constexpr UInt32 kHB7MIDIFifo = 86, kHB7FifoStride = 16, kLQ5MIDIBlock = 0xD0, kLQ5SubsequenceOffset = 5;

MidiReceive hb7Receive(fwsim::SimNetwork& net, UInt32 stream) {
    const UInt32 block = kHB7MIDIFifo + kHB7FifoStride * stream;
    const fwsim::HB7DeviceModel& device = net.hb7(kDeviceNode);
    return {device.hb7Register(block), device.hb7Register(block + 1), device.hb7Register(block + 2)};
}

MidiReceive vtr08Receive(fwsim::SimNetwork& net, UInt32) {
    const fwsim::VTR08DeviceModel& device = net.vtr08(kDeviceNode);
    // The LQ5 keeps the sub-sequence in a byte of its own; it is given as the control byte's low bits here.
    const UInt8 control = static_cast<UInt8>((device.lq5Register(kLQ5MIDIBlock) & 0x80) |
                                             (device.lq5Register(kLQ5MIDIBlock + kLQ5SubsequenceOffset) & 0x07));
    return {control, device.lq5Register(kLQ5MIDIBlock + 1), device.lq5Register(kLQ5MIDIBlock + 2)};
}

template <class Description>
fwsim::SimNetwork studioWith(Description device) {
    device.guid = kDevice;
    return fwsim::SimNetwork::withComputerAnd(device, fwsim::TestNode{.guid = kGuidA});
}

struct Family {
    const char* name;
    fwsim::SimNetwork (*network)();
    MidiReceive (*receive)(fwsim::SimNetwork&, UInt32 stream);
};

void PrintTo(const Family& family, std::ostream* out) { *out << family.name; }

const Family kFamilies[] = {
    {"QD4", [] { return studioWith(fwsim::HB7Device::qd4()); }, hb7Receive},
    {"RJ6", [] { return studioWith(fwsim::HB7Device::rj6()); }, hb7Receive},
    {"WV9", [] { return studioWith(fwsim::HB7Device::wv9()); }, hb7Receive},
    {"ZK16", [] { return studioWith(fwsim::HB7Device::zk16(true)); }, hb7Receive},
    {"ZK16inZK8Mode", [] { return studioWith(fwsim::HB7Device::zk16(false)); }, hb7Receive},
    {"VTR08", [] { return studioWith(fwsim::VTR08Device{}); }, vtr08Receive},
};

enum class Source { Computer, TestDevice };

class StudioPatchMidi : public ServiceNetworkFixture,
                        public testing::WithParamInterface<std::tuple<Family, Source>> {
protected:
    void SetUp() override { start(std::get<0>(GetParam()).network()); }

    // The device's first MIDI input, fed as the patch section says.
    demo::PatchSection patch() const {
        demo::PatchSection section;
        section.given = true;
        section.source = "studio.json";
        section.rate = 48000;
        demo::PatchConnection midi;
        midi.plugType = kPlugTypeMIDI;
        midi.where = "studio.json: patch.connections[0]";
        if (std::get<1>(GetParam()) == Source::Computer) {
            midi.from.computer = true;
            midi.from.name = "To the device";
        } else {
            midi.from.guid = kGuidA;
            midi.from.plug = 1;
        }
        midi.to.guid = kDevice;
        midi.to.plug = 1;
        section.connections.push_back(midi);
        return section;
    }

    // The input lists its one source, and the device receives what that source sends.
    void expectRouted(const std::string& when) {
        SCOPED_TRACE(when);
        VelmorTarn::ITarnPlug* input = plug(device(kDevice), kIn, kPlugTypeMIDI);
        ASSERT_NE(input, nullptr);
        std::vector<VelmorTarn::ITarnPlug*> sources;
        input->getConnections(sources);
        ASSERT_EQ(sources.size(), 1u);
        VelmorTarn::ITarnPlug* source = sources.front();
        const UInt64 sourceGuid = std::get<1>(GetParam()) == Source::Computer ? computer()->getGUID() : kGuidA;
        EXPECT_EQ(source->getParentDevice()->getGUID(), sourceGuid);
        EXPECT_EQ(input->getDataType(), VelmorTarn::kDataTypeMIDI);
        EXPECT_EQ(input->getSequenceNumber(), source->getSequenceNumber());
        EXPECT_EQ(input->getSubsequenceNumber(), source->getSubsequenceNumber());
        EXPECT_EQ(input->getIsochChannel(), source->getIsochChannel());

        const MidiReceive receive = std::get<0>(GetParam()).receive(net(), input->getIsochID());
        EXPECT_EQ(receive.channel, 0x40 | source->getIsochChannel());
        EXPECT_EQ(receive.sequence & 0x7F, source->getSequenceNumber());
        EXPECT_EQ(receive.control & 0x07, source->getSubsequenceNumber());
        EXPECT_EQ(receive.control & 0x80, 0x80) << "the MIDI input receives";
    }
};

TEST_P(StudioPatchMidi, ReachesTheDeviceAndIsAppliedAgain) {
    ASSERT_NE(device(kDevice), nullptr);
    ASSERT_NO_THROW(demo::patchStudio(busManager(), patch()));
    expectRouted("patched");

    service().saveLastConfiguration();
    service().disconnectAll();
    ASSERT_FALSE(anyConnection());
    service().loadLastConfiguration();
    expectRouted("applied again");
}

INSTANTIATE_TEST_SUITE_P(
    Families, StudioPatchMidi,
    testing::Combine(testing::ValuesIn(kFamilies), testing::Values(Source::Computer, Source::TestDevice)),
    [](const testing::TestParamInfo<StudioPatchMidi::ParamType>& param) {
        return std::string(std::get<0>(param.param).name) +
               (std::get<1>(param.param) == Source::Computer ? "FromTheComputer" : "FromATestDevice");
    });

}  // namespace
}  // namespace tarn_test

// Where a simulated device receives one of its inputs, read off the device itself (its receive registers; a test
// node's transporter script, which stands for its device): the channel it listens on, the sequence of that
// channel's stream it takes and, for MIDI, the port of that sequence (see ComputerSending.h). The input is the
// enabler's plug, which names the device's receive stream (getIsochID) and, on a test node, its places there.
//
//   const Reception at = hb7ReceptionOf(net(), 1, input);   // the HB7-family device at physical id 1
#pragma once

#include <vector>

#include "ComputerSending.h"
#include "ITarnDevice.h"
#include "ITarnPlug.h"
#include "TarnSentinels.h"
#include "FakeTransporter.h"
#include "TestTransporter.h"
#include "TestTransporters.h"
#include "fwsim/devices/ksv/KsvRegisterMap.h"
#include "fwsim/testing/SimNetwork.h"

namespace tarn_test {

namespace reception {

// A receive channel byte: 0x40 | channel, or 0 for none (HB7, LQ6 and LQ5).
inline UInt32 channelOfByte(UInt8 byte) { return (byte & 0x40) != 0 ? byte & 0x3Fu : VelmorTarn::kNoIsochChannel; }

// HB7 family. The HB7's receive streams come first, one MIDI line each, received by the HB7's MIDI FIFO of that
// number (control with the port in bits 0-2, channel, sequence); the LQ6's follow, each playing the receive FIFO
// its out-FIFO table names (one byte per receive stream; a FIFO's block holds enable, channel, sequence).
inline constexpr UInt32 kHB7MidiFifo = 86, kHB7MidiFifoStride = 16;
inline constexpr UInt32 kLQ6OutFifoTable = 192, kLQ6FifoNumberBits = 0x1F;
inline constexpr UInt32 kLQ6Fifo = 256, kLQ6FifoStride = 8;
inline constexpr UInt32 kMidiPortBits = 0x07;

// VTR08: the LQ5's input audio stream n (1-8) in a block at 0x50 + 16 (n - 1), its MIDI input stream 0 at 0xD0;
// channel at +1, sequence in bits 0-6 of +2, the MIDI port in bits 0-2 of +5.
inline constexpr UInt32 kLQ5AudioInput = 0x50, kLQ5AudioInputStride = 16, kLQ5MidiInput = 0xD0;
inline constexpr UInt32 kLQ5SequenceBits = 0x7F, kLQ5MidiPort = 5;

// KSV: its receive connection points are its inputs' streams, in order; each names the port (ISP) whose channel
// it takes, its sequence and its sub-sequence.
inline constexpr UInt32 kKsvIspBits = 0x7FFF, kKsvSequenceBits = 0xFF, kKsvPortBits = 0x07;

}  // namespace reception

// An HB7-family device's receive FIFO of an input: on the HB7 (its MIDI FIFOs) or on the LQ6, and the offset of its
// control byte (channel at +1, sequence at +2).
struct HB7Fifo {
    bool onHB7;
    UInt32 block;
};
inline HB7Fifo hb7FifoOf(const fwsim::HB7DeviceModel& device, VelmorTarn::ITarnPlug* input) {
    using namespace reception;
    const UInt32 stream = input->getIsochID();
    if (input->getPlugType() == VelmorTarn::kPlugTypeMIDI) return {true, kHB7MidiFifo + kHB7MidiFifoStride * stream};
    std::vector<unsigned int> midiInputs;
    input->getParentDevice()->getPlugIds(true, VelmorTarn::kPlugTypeMIDI, midiInputs);
    const UInt32 lq6Stream = stream - static_cast<UInt32>(midiInputs.size());
    const UInt32 fifo = device.lq6Register(0, kLQ6OutFifoTable + lq6Stream) & kLQ6FifoNumberBits;
    return {false, kLQ6Fifo + kLQ6FifoStride * fifo};
}
inline UInt8 hb7FifoByte(const fwsim::HB7DeviceModel& device, const HB7Fifo& fifo, UInt32 at) {
    return fifo.onHB7 ? device.hb7Register(fifo.block + at) : device.lq6Register(0, fifo.block + at);
}

inline Reception hb7ReceptionOf(fwsim::SimNetwork& net, UInt8 node, VelmorTarn::ITarnPlug* input) {
    using namespace reception;
    const fwsim::HB7DeviceModel& device = net.hb7(node);
    const HB7Fifo fifo = hb7FifoOf(device, input);
    return {channelOfByte(hb7FifoByte(device, fifo, 1)), hb7FifoByte(device, fifo, 2),
            fifo.onHB7 ? hb7FifoByte(device, fifo, 0) & kMidiPortBits : 0u};
}

// The VTR08's LQ5 input block of an input (control at +0, channel at +1, sequence at +2).
inline UInt32 vtr08BlockOf(VelmorTarn::ITarnPlug* input) {
    using namespace reception;
    if (input->getPlugType() == VelmorTarn::kPlugTypeMIDI) return kLQ5MidiInput;
    return kLQ5AudioInput + kLQ5AudioInputStride * (input->getIsochID() - 1);
}

inline Reception vtr08ReceptionOf(fwsim::SimNetwork& net, UInt8 node, VelmorTarn::ITarnPlug* input) {
    using namespace reception;
    const fwsim::VTR08DeviceModel& device = net.vtr08(node);
    const bool midi = input->getPlugType() == VelmorTarn::kPlugTypeMIDI;
    const UInt32 block = vtr08BlockOf(input);
    return {channelOfByte(device.lq5Register(block + 1)), device.lq5Register(block + 2) & kLQ5SequenceBits,
            midi ? device.lq5Register(block + kLQ5MidiPort) & kMidiPortBits : 0u};
}

// A receive FIFO (HB7, LQ6) or input block (LQ5) receives while bit 7 of its control byte is set: stopped, it keeps
// the channel it last had, and hears nothing.
inline constexpr UInt8 kReceiveEnableBit = 0x80;
inline bool hb7Receives(fwsim::SimNetwork& net, UInt8 node, VelmorTarn::ITarnPlug* input) {
    const fwsim::HB7DeviceModel& device = net.hb7(node);
    return (hb7FifoByte(device, hb7FifoOf(device, input), 0) & kReceiveEnableBit) != 0;
}
inline bool vtr08Receives(fwsim::SimNetwork& net, UInt8 node, VelmorTarn::ITarnPlug* input) {
    return (net.vtr08(node).lq5Register(vtr08BlockOf(input)) & kReceiveEnableBit) != 0;
}

inline Reception ksvReceptionOf(fwsim::SimNetwork& net, UInt8 node, VelmorTarn::ITarnPlug* input) {
    using namespace reception;
    namespace ksv = fwsim::ksv;
    const fwsim::KsvModel& device = net.ksv(node);
    auto core = [&](UInt32 offset) { return device.quadlet(ksv::kSpaces[ksv::kCoreSpace].offset + offset); };
    const UInt32 point = input->getIsochID();
    const UInt32 isp = core(ksv::vtrRegister(point, ksv::kVtrIspId)) & kKsvIspBits;
    const UInt32 channel = core(ksv::ispRegister(isp, ksv::kIspIsochChannel));
    const bool midi = input->getPlugType() == VelmorTarn::kPlugTypeMIDI;
    return {(channel & ksv::kIspChannelValid) != 0 ? channel & ksv::kIspChannelBits : VelmorTarn::kNoIsochChannel,
            core(ksv::vtrRegister(point, ksv::kVtrSequence)) & kKsvSequenceBits,
            midi ? core(ksv::vtrRegister(point, ksv::kVtrSubsequence)) & kKsvPortBits : 0u};
}

inline Reception testNodeReceptionOf(UInt64 guid, VelmorTarn::ITarnPlug* input) {
    FakeTransporter& device = TestTransporters::forGUID(guid)->script();
    const UInt32 stream = input->getIsochID();
    const FakeSequence& sequence = device.sequence(true, stream, input->getPlugType(), input->getSeqID());
    const bool midi = input->getPlugType() == VelmorTarn::kPlugTypeMIDI;
    return {device.stream(true, stream).channel, sequence.number,
            midi ? sequence.subsequences.at(input->getSubSeqID()) : 0u};
}

}  // namespace tarn_test

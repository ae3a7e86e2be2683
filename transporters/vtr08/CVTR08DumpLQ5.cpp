// The LQ5 blocks of the VTR08 init-table image.
#include <algorithm>

#include "CLQ5.h"
#include "CMetaTransporter.h"
#include "CVTR08InitTable.h"
#include "CVTR08Transporter.h"
#include "ETarnException.h"
#include "InitTableImageFormat.h"
#include "LQ5RegisterMap.h"
#include "TarnSentinels.h"
#include "VTR08AddressMap.h"

using inittable::ImageWriter;
using inittable::recordBytes;
using inittable::Width;

namespace {

constexpr UInt32 kInputStreams = 9;
constexpr UInt32 kAudioInputs = 8;
constexpr UInt32 kAudio = 0;
constexpr UInt32 kMIDI = 1;
constexpr SInt16 kDefaultReceiveDelay = 371;
constexpr UInt32 kMIDIInputSequence = 8;
// A block base keeps bits 47..16 of its registers' addresses; the records carry bits 15..0.
constexpr UInt64 kBlockBaseMask = 0xFFFF;

UInt8 channelOrNone(UInt32 channel) { return channel == VelmorTarn::kNoIsochChannel ? 0 : lq5::channelByte(channel); }

}  // namespace

CVTR08DumpLQ5::CVTR08DumpLQ5(UInt64 lq5Address, UInt64 rxDelayAddress)
    : m_lq5Address(lq5Address), m_rxDelayAddress(rxDelayAddress) {
    // Register addresses are formed by adding an offset to this base. With its low 16 bits zero,
    // the additions made here can't carry into the upper bits that the block header holds.
    if ((lq5Address & kBlockBaseMask) != 0) VelmorTarn::raise<VelmorTarn::ETarnPlugInParamError>();
    // Channels and sequence numbers are indexed by stream, 0 being the MIDI input. Event types,
    // rates and data types exist for audio inputs alone and are indexed by n - 1; mixing the two
    // schemes would shift settings by one stream.
    std::fill(std::begin(m_inputChannels), std::end(m_inputChannels), VelmorTarn::kNoIsochChannel);
    std::fill(std::begin(m_inputEventTypes), std::end(m_inputEventTypes), 0u);
    std::fill(std::begin(m_inputRates), std::end(m_inputRates), 48000u);
    std::fill(std::begin(m_inputDataTypes), std::end(m_inputDataTypes), 64u);
    m_inputSequenceNumbers[0] = kMIDIInputSequence;
    for (UInt32 n = 1; n < kInputStreams; ++n) m_inputSequenceNumbers[n] = n;
    std::fill(std::begin(m_receiveDelayOffsets), std::end(m_receiveDelayOffsets), kDefaultReceiveDelay);
}

// Initialise: outputs and inputs off, SYT copy as set.
UInt32 CVTR08DumpLQ5::GetSizeInitialize() const { return inittable::kBlockHeaderBytes + 6 * recordBytes(1); }

// The writer gets a bare pointer, so the caller must provide at least GetSizeInitialize() bytes.
// The same pairing holds for the other images. Registers 0x01, 0x14 and 0x2E, cleared here,
// receive their working values in the starting image.
UInt32 CVTR08DumpLQ5::GetImageInitialize(UInt8* out) const {
    ImageWriter image(out);
    image.beginBlock(m_lq5Address, Width::Byte);
    const UInt8 records[][2] = {{0x0A, 0x00}, {0x01, 0x00}, {0x14, 0x00}, {0x2E, 0x00}, {0x0C, 0x10},
                                {0x10, static_cast<UInt8>(m_sytCopy ? lq5::kSYTCopyBit : 0)}};
    for (const auto& r : records) image.record(m_lq5Address + r[0], &r[1], 1);
    return image.written();
}

// The terms follow the records of GetImageSettingVTR08 in order, with one record of 5 for each
// audio input and the MIDI block of 6 last. A change to the length of an array there has to be
// repeated here.
UInt32 CVTR08DumpLQ5::GetSizeSetting() const {
    return inittable::kBlockHeaderBytes + recordBytes(7) + recordBytes(11) + recordBytes(10) + recordBytes(4) +
           recordBytes(2) + kAudioInputs * recordBytes(5) + recordBytes(6);
}

UInt32 CVTR08DumpLQ5::GetImageSetting(UInt8* out) const { return GetImageSettingVTR08(out); }

UInt32 CVTR08DumpLQ5::GetImageSettingVTR08(UInt8* out) const {
    ImageWriter image(out);
    image.beginBlock(m_lq5Address, Width::Byte);

    // For event type 0 the block holds audio and MIDI sequences together, so 8 + 1 gives 9. Type 1
    // packs audio into three quarters of the space, rounding down: 8 gives 6, and 6 gives 4. MIDI
    // isn't counted for types 1 and 2.
    UInt32 blockSize = m_outputAudioCount + m_outputMIDICount;
    if (m_outputEventType == 1) blockSize = m_outputAudioCount * 3 / 4;
    else if (m_outputEventType == 2) blockSize = m_outputAudioCount;
    // A record fills consecutive registers, so position in the array decides the address: this one
    // covers 0x15 to 0x1B. Inserting or removing a byte would shift the ones after it.
    const UInt8 output[7] = {lq5::channelByte(m_outputChannel),
                             static_cast<UInt8>(CVTR08Transporter::EncodeSpeed(m_outputSpeed) << 4),
                             0xFC,
                             static_cast<UInt8>(blockSize & 0x0F),
                             CMetaTransporter::EncodeFDF(m_outputRate, m_outputEventType),
                             static_cast<UInt8>(m_outputAudioCount & 0x0F),
                             CVTR08Transporter::EncodeLabel(m_outputDataType)};
    image.record(m_lq5Address + 0x15, output);

    // Covers 0x20 to 0x2A. The transfer delay goes high byte first, and the bit size code sits
    // just above the two format bits.
    const UInt8 delays[11] = {static_cast<UInt8>(m_outputTransferDelay >> 8),
                              static_cast<UInt8>(m_outputTransferDelay),
                              0x00,
                              static_cast<UInt8>((m_daInFormat & 3) | (CLQ5::EncodeBitSize(m_daInBitSize) << 2)),
                              static_cast<UInt8>(m_outputMIDICount & 3),
                              0x00, 0x80, 0x80, 0x81, 0x00, 0x00};
    image.record(m_lq5Address + 0x20, delays);

    // The conversion keeps the bit pattern of a negative offset, so -2 becomes 0xFFFE and is
    // stored as 0xFF, 0xFE.
    const auto rxSYT = static_cast<UInt16>(m_rxSYTDelayOffset);
    // Covers 0x3B to 0x44. The PLL byte combines two fields of two bits over a fixed 0xC0: MCK 2
    // and VCO 1 give 0xC9.
    const UInt8 clocks[10] = {
        channelOrNone(m_sytSynchChannel),
        static_cast<UInt8>(rxSYT >> 8),
        static_cast<UInt8>(rxSYT),
        static_cast<UInt8>(0xC0 | ((m_pllMCK << 2) & 0x0C) | (m_pllVCO & 3)),
        0x00,
        static_cast<UInt8>((m_extClockFormat & 3) | (CLQ5::EncodeBitSize(m_extClockBitSize) << 2) |
                           (m_extClockEnable ? 0x80 : 0)),
        0x00, 0x00, 0x00, 0xFF};
    image.record(m_lq5Address + 0x3B, clocks);

    const UInt8 routing[4] = {0x10, 0x32, 0x54, 0x76};
    image.record(m_lq5Address + 0x49, routing);
    const UInt8 mute[2] = {m_autoMute, 0x06};
    image.record(m_lq5Address + 0x4E, mute);

    for (UInt32 n = 1; n <= kAudioInputs; ++n) {
        const UInt8 fdf = CMetaTransporter::EncodeFDF(m_inputRates[n - 1], m_inputEventTypes[n - 1]);
        // An input is enabled in the image when it has a channel and the inputs have been started.
        // Start(true) must therefore come before the image is built if reception is to be on.
        const bool receiving = m_inputChannels[n] != VelmorTarn::kNoIsochChannel && m_inputRunning;
        // The first byte repeats bits 4 and 5 of the FDF byte in its low two bits, beside the
        // enable bit. An FDF of 0x12 on a receiving stream gives 0x81.
        const UInt8 block[5] = {static_cast<UInt8>(((fdf >> 4) & 3) | (receiving ? 0x80 : 0)),
                                channelOrNone(m_inputChannels[n]),
                                static_cast<UInt8>(m_inputSequenceNumbers[n] & 0x7F), fdf,
                                CVTR08Transporter::EncodeLabel(m_inputDataTypes[n - 1])};
        image.record(m_lq5Address + lq5::inputBlock(n), block);
    }
    const bool midiReceiving = m_inputChannels[0] != VelmorTarn::kNoIsochChannel && m_inputRunning;
    // The MIDI block is one byte longer than an audio block, for the sub-sequence number in three
    // bits. Its FDF byte and its label are constants, which is why SetSFC, SetEventType and
    // SetSequenceDataType ignore input 0.
    const UInt8 midi[6] = {static_cast<UInt8>(midiReceiving ? 0x80 : 0), channelOrNone(m_inputChannels[0]),
                           static_cast<UInt8>(m_inputSequenceNumbers[0] & 0x7F), 0x00, 0x80,
                           static_cast<UInt8>(m_midiSubsequenceNumber & 7)};
    image.record(m_lq5Address + lq5::kMIDIInputBlock, midi);
    return image.written();
}

UInt32 CVTR08DumpLQ5::GetSizeReceiveDelayOffsetSetting() const {
    return inittable::kBlockHeaderBytes + recordBytes(vtr08::kRxDelayOffsetBytes);
}

UInt32 CVTR08DumpLQ5::GetImageReceiveDelayOffsetSetting(UInt8* out) const {
    ImageWriter image(out);
    image.beginBlock(m_rxDelayAddress, Width::Word16);
    UInt8 offsets[vtr08::kRxDelayOffsetBytes];
    // The eight signed offsets are laid out high byte first whatever the host's byte order: the
    // default 371 is 0x0173 and becomes 0x01, 0x73.
    for (UInt32 k = 0; k < 8; ++k) {
        const auto word = static_cast<UInt16>(m_receiveDelayOffsets[k]);
        offsets[2 * k] = static_cast<UInt8>(word >> 8);
        offsets[2 * k + 1] = static_cast<UInt8>(word);
    }
    image.record(m_rxDelayAddress, offsets);
    return image.written();
}

// Start: the output start byte, blocking mode, inputs on, and the block's own start register.
UInt32 CVTR08DumpLQ5::GetSizeStarting() const { return inittable::kBlockHeaderBytes + 4 * recordBytes(1); }

UInt32 CVTR08DumpLQ5::GetImageStarting(UInt8* out) const {
    ImageWriter image(out);
    image.beginBlock(m_lq5Address, Width::Byte);
    const UInt8 records[][2] = {{0x00, 0xFF}, {0x14, 0x40}, {0x2E, 0x80}, {0x01, 0x40}};
    for (const auto& r : records) image.record(m_lq5Address + r[0], &r[1], 1);
    return image.written();
}

// Starting and stopping merely set a flag in this object. The input flag shows up in the enable
// bits of a setting image built afterwards; an image already written doesn't change.
void CVTR08DumpLQ5::Start(bool input) { (input ? m_inputRunning : m_outputRunning) = true; }
void CVTR08DumpLQ5::Stop(bool input) { (input ? m_inputRunning : m_outputRunning) = false; }
void CVTR08DumpLQ5::SetSYTSynchChannel(UInt32 channel) { m_sytSynchChannel = channel; }
void CVTR08DumpLQ5::SetOutputSpeed(UInt32 speed) { m_outputSpeed = speed; }
void CVTR08DumpLQ5::SetTransferDelay(UInt16 cycleTime) { m_outputTransferDelay = cycleTime; }

// These setters return nothing and drop what they can't hold: an output channel of 64 or more
// leaves the former one in place. For an input, kNoIsochChannel is stored as given and becomes a
// zero byte when the image is built.
void CVTR08DumpLQ5::SetIsochChannel(bool input, UInt32 n, UInt32 channel) {
    if (input && n < kInputStreams) m_inputChannels[n] = channel;
    else if (!input && n == 0 && channel < 64) m_outputChannel = channel;
}

void CVTR08DumpLQ5::SetEventType(bool input, UInt32 n, UInt32 type) {
    if (input && n >= 1 && n <= kAudioInputs) m_inputEventTypes[n - 1] = type;
    else if (!input && n == 0) m_outputEventType = type;
}

void CVTR08DumpLQ5::SetSFC(bool input, UInt32 n, UInt32 rate) {
    if (input && n >= 1 && n <= kAudioInputs) m_inputRates[n - 1] = rate;
    else if (!input && n == 0) m_outputRate = rate;
}

// Input counts are ignored, since the layout gives each input a single sequence. The output counts
// are stored in full and cut to their field widths when the image is built.
void CVTR08DumpLQ5::SetNumSequences(bool input, UInt32 n, UInt32 type, UInt32 count) {
    if (input || n != 0) return;
    if (type == kMIDI) m_outputMIDICount = count;
    else if (type == kAudio) m_outputAudioCount = count;
}

// The output keeps one data type for its audio sequences, so the last call decides for all of
// them, whichever seq it names.
void CVTR08DumpLQ5::SetSequenceDataType(bool input, UInt32 n, UInt32 type, UInt32 seq, UInt32 value) {
    if (input && n >= 1 && n <= kAudioInputs && type == kAudio) m_inputDataTypes[n - 1] = value;
    else if (!input && n == 0 && type == kAudio && seq < 8) m_outputDataType = value;
}

void CVTR08DumpLQ5::SetSequenceNumber(bool input, UInt32 n, UInt32 type, UInt32, UInt32 value) {
    if (!input) return;
    if ((n >= 1 && n <= kAudioInputs && type == kAudio) || (n == 0 && type == kMIDI)) m_inputSequenceNumbers[n] = value;
}

// Does nothing, because the image has no field for a sub-sequence count.
void CVTR08DumpLQ5::SetNumSubsequences(bool, UInt32, UInt32, UInt32, UInt32) {}

void CVTR08DumpLQ5::SetSubsequenceNumber(bool input, UInt32 n, UInt32 type, UInt32 seq, UInt32 sub, UInt32 value) {
    if (input && n == 0 && type == kMIDI && seq == 0 && sub == 0) m_midiSubsequenceNumber = value;
}

void CVTR08DumpLQ5::SetReceiveDelayOffset(UInt32 index, SInt16 v) {
    if (index < 8) m_receiveDelayOffsets[index] = v;
}

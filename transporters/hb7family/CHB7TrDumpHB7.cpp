// CHB7TrDumpHB7: the HB7's three blocks of the init table (initialise, setting, start).
#include "CHB7TrDump.h"
#include "CMetaTransporter.h"
#include "ChipRegisterFile.h"
#include "HB7DumpTemplates.h"
#include "HB7Status.h"

using namespace hb7;

namespace {

// Two-byte values go into the image high byte first through this pair; the casts drop all other
// bits, so 0x1234 becomes 0x12 and then 0x34.
UInt8 High(UInt32 value) { return static_cast<UInt8>(value >> 8); }
UInt8 Low(UInt32 value) { return static_cast<UInt8>(value); }
// A receive FIFO's enable bit: set while the input runs and the FIFO has a channel.
UInt8 EnableBit(bool started, UInt32 channel) { return started && channel != kNoIsochChannel ? 0x80 : 0x00; }

}  // namespace

// Only kModelVTR05 has defaults of its own; every other model, kModelDRQ3 included, takes the
// second value of each choice. Members are initialised in declaration order, so m_model3 must stay
// declared ahead of the members whose initialisers read it.
CHB7TrDumpHB7::CHB7TrDumpHB7(UInt64 base, CHB7Transporter::EModel model)
    : CHB7TrDumpChip(base),
      m_model3(model == CHB7Transporter::kModelVTR05),
      m_drq3(model == CHB7Transporter::kModelDRQ3),
      m_outputAudioSequences(m_model3 ? 0 : 8),
      m_extClockFormat(m_model3 ? 0 : 2),
      m_extClockBitSize(m_model3 ? 32 : 24),
      m_extClockEnable(!m_model3),
      m_daInFormat(m_model3 ? 0 : 2),
      m_daInBitSize(m_model3 ? 32 : 24),
      m_autoMute(m_model3 ? 0xFF : 0x0F),
      m_pCorrectEnable(!m_model3) {
    for (UInt32 k = 0; k < kInputStreams; ++k) {
        m_inputChannel[k] = 2;
        // Input ids count the MIDI FIFOs first and the audio FIFOs after them, and this array
        // covers both.
        m_inputSequenceNumber[k] = k < kMIDIFifos ? (m_model3 ? 0 : 8) : k;
    }
    for (UInt32 k = 0; k < kAudioFifos; ++k) {
        m_inputEventType[k] = 0;
        m_inputSFC[k] = 48000;
        m_inputDataType[k] = 64;
        m_outFifoTable[k] = k;
    }
    for (UInt32 k = 0; k < kMIDIFifos; ++k) m_inputSubsequenceNumber[k] = k;
}

UInt32 CHB7TrDumpHB7::GetSizeInitialize() const { return static_cast<UInt32>(k_aDumpHB7Initialize.size()); }
UInt32 CHB7TrDumpHB7::GetSizeSetting() const {
    // Must choose the same template as GetImageSetting, because the init table advances its write
    // position by this size.
    return static_cast<UInt32>(m_model3 ? k_aDumpHB7Setting_VTR05.size() : k_aDumpHB7Setting_VTR04.size());
}
UInt32 CHB7TrDumpHB7::GetSizeStarting() const { return static_cast<UInt32>(k_aDumpHB7Start.size()); }

// An input stores whatever it is given, and kNoIsochChannel later clears that FIFO's enable bit.
// An output channel of 64 or more is ignored and the previous one stays.
void CHB7TrDumpHB7::SetIsochChannel(bool input, UInt32 id, UInt32 channel) {
    if (input) {
        if (id < kInputStreams) m_inputChannel[id] = channel;
    } else if (channel < 64) {
        m_outputChannel = channel;
    }
}

// Only audio FIFOs have an event type, so their ids are shifted down by kMIDIFifos and the id of a
// MIDI FIFO is ignored.
void CHB7TrDumpHB7::SetEventType(bool input, UInt32 id, UInt32 type) {
    if (!input) m_outputEventType = type;
    else if (id >= kMIDIFifos && id < kInputStreams) m_inputEventType[id - kMIDIFifos] = type;
}

void CHB7TrDumpHB7::SetSFC(bool input, UInt32 id, UInt32 rate) {
    if (!input) m_outputSFC = rate;
    else if (id >= kMIDIFifos && id < kInputStreams) m_inputSFC[id - kMIDIFifos] = rate;
}

void CHB7TrDumpHB7::SetNumSequences(bool input, UInt32, UInt32 seqType, UInt32 count) {
    if (input) return;
    if (seqType == 1) m_outputMIDISequences = count;
    else if (seqType == 0) m_outputAudioSequences = count;
}

// The transmitter has a single data type: a call for any audio sequence from 0 to 7 replaces it,
// so the last call wins.
void CHB7TrDumpHB7::SetSequenceDataType(bool input, UInt32 id, UInt32 seqType, UInt32 seq, UInt32 type) {
    if (input) {
        if (id >= kMIDIFifos && id < kInputStreams) m_inputDataType[id - kMIDIFifos] = type;
    } else if (seqType == 0 && seq < 8) {
        m_outputDataType = type;
    }
}

void CHB7TrDumpHB7::SetSequenceNumber(bool input, UInt32 id, UInt32 seqType, UInt32, UInt32 number) {
    if (!input) return;
    // A MIDI FIFO accepts only sequence type 1 and an audio FIFO only type 0; a mismatch changes
    // nothing. The id needs no shift, as the array holds both kinds.
    const bool midi = id < kMIDIFifos && seqType == 1;
    const bool audio = id >= kMIDIFifos && id < kInputStreams && seqType == 0;
    if (midi || audio) m_inputSequenceNumber[id] = number;
}

void CHB7TrDumpHB7::SetNumSubsequences(bool, UInt32, UInt32, UInt32, UInt32) {}

void CHB7TrDumpHB7::SetSubsequenceNumber(bool input, UInt32 id, UInt32 seqType, UInt32 seq, UInt32 sub,
                                         UInt32 number) {
    if (input && id < kMIDIFifos && seqType == 1 && seq == 0 && sub == 0) m_inputSubsequenceNumber[id] = number;
}

void CHB7TrDumpHB7::SetRxAudioOutFifoTable(const UInt32 table[8]) {
    // An entry out of range leaves that FIFO's earlier assignment in place, while the rest of the
    // table is still taken.
    for (UInt32 k = 0; k < kAudioFifos; ++k)
        if (table[k] < kAudioFifos) m_outFifoTable[k] = table[k];
}

void CHB7TrDumpHB7::GetImageInitialize(UInt8* out) const {
    DumpBlockWriter block(out, k_aDumpHB7Initialize, m_base);
    // Next() hands out the records in template order, so the six that keep their template bytes
    // must still be stepped over to reach the model byte.
    for (int record = 0; record < 6; ++record) block.Next();
    block.Next()[0] = m_model3 ? 0x80 : 0x00;
}

void CHB7TrDumpHB7::GetImageSetting(UInt8* out) const {
    if (m_model3) GetImageSettingVTR05(out);
    else GetImageSettingVTR04(out);
}

void CHB7TrDumpHB7::RenderMIDIFifos(DumpBlockWriter& block) const {
    for (UInt32 m = 0; m < kMIDIFifos; ++m) {
        UInt8* fifo = block.Next();
        // The enable bit shares this byte with the subsequence number: a running, connected FIFO
        // with subsequence 3 gives 0x83, a stopped one 0x03.
        fifo[0] = static_cast<UInt8>(EnableBit(m_inputStarted, m_inputChannel[m]) | (m_inputSubsequenceNumber[m] & 7));
        fifo[1] = EncodeChannel(m_inputChannel[m]);
        fifo[2] = static_cast<UInt8>(m_inputSequenceNumber[m] & 0x7F);
    }
}

// The sequence of Next() calls must follow the record order of the template. Bytes that are not
// assigned, such as tx[2], keep their template value.
void CHB7TrDumpHB7::GetImageSettingVTR04(UInt8* out) const {
    DumpBlockWriter block(out, k_aDumpHB7Setting_VTR04, m_base);
    UInt8* tx = block.Next();
    tx[0] = EncodeChannel(m_outputChannel);
    tx[1] = static_cast<UInt8>(CHB7Transporter::EncodeSpeed(m_outputSpeed) << 4);
    // The total of both kinds goes here and the audio count alone into tx[5]: 1 MIDI and 8 audio
    // sequences give 9 and 8. Four bits are kept, so a total of 16 would read as 0.
    tx[3] = static_cast<UInt8>((m_outputMIDISequences + m_outputAudioSequences) & 0x0F);
    tx[4] = CMetaTransporter::EncodeFDF(m_outputSFC, m_outputEventType);
    tx[5] = static_cast<UInt8>(m_outputAudioSequences & 0x0F);
    tx[6] = CHB7Transporter::EncodeLabel(m_outputDataType);

    UInt8* delay = block.Next();
    delay[0] = High(m_transferDelay);
    delay[1] = Low(m_transferDelay);
    delay[3] = static_cast<UInt8>((EncodeBitSize(m_daInBitSize) << 2) | (m_daInFormat & 3));
    delay[4] = static_cast<UInt8>(m_outputMIDISequences & 3);

    UInt8* clock = block.Next();
    clock[0] = EncodeChannel(m_sytSynchChannel);
    // Going through UInt16 keeps the two's complement form of a negative offset: -2 becomes
    // 0xFFFE, written as 0xFF and 0xFE.
    clock[1] = High(static_cast<UInt16>(m_rxSYTDelayOffset));
    clock[2] = Low(static_cast<UInt16>(m_rxSYTDelayOffset));
    clock[5] = static_cast<UInt8>((m_extClockEnable ? 0x80 : 0) | (EncodeBitSize(m_extClockBitSize) << 2) |
                                  (m_extClockFormat & 3));

    UInt8* assign = block.Next();
    // Two assignments share a byte, the even FIFO in the low half and the odd one in the high
    // half. The default table, where each FIFO maps to itself, starts with 0x10, 0x32.
    for (UInt32 j = 0; j < kAudioFifos / 2; ++j)
        assign[j] = static_cast<UInt8>((m_outFifoTable[2 * j] & 7) | ((m_outFifoTable[2 * j + 1] & 7) << 4));
    assign[5] = m_autoMute;

    block.Next()[0] = m_pCorrectEnable ? 0x80 : 0x00;

    for (UInt32 k = 0; k < kAudioFifos; ++k) {
        const UInt32 channel = m_inputChannel[kMIDIFifos + k];
        const UInt8 fdf = CMetaTransporter::EncodeFDF(m_inputSFC[k], m_inputEventType[k]);
        UInt8* fifo = block.Next();
        // Bits 4 and 5 of the FDF are repeated here below the enable bit, while fifo[3] carries
        // the whole byte. An FDF of 0x10 on a running, connected FIFO gives 0x81.
        fifo[0] = static_cast<UInt8>(EnableBit(m_inputStarted, channel) | ((fdf >> 4) & 3));
        fifo[1] = EncodeChannel(channel);
        fifo[2] = static_cast<UInt8>(m_inputSequenceNumber[kMIDIFifos + k] & 0x7F);
        fifo[3] = fdf;
        fifo[4] = CHB7Transporter::EncodeLabel(m_inputDataType[k]);
    }
    RenderMIDIFifos(block);
    block.Next();  // the FIFO order registers are fixed
    block.Next()[0] = m_drq3 ? 0x00 : 0x80;
}

// This template has no records for the audio FIFOs, the external clock or the FIFO assignment, so
// values stored for them do not reach the image of this model.
void CHB7TrDumpHB7::GetImageSettingVTR05(UInt8* out) const {
    DumpBlockWriter block(out, k_aDumpHB7Setting_VTR05, m_base);
    UInt8* tx = block.Next();
    tx[0] = EncodeChannel(m_outputChannel);
    tx[1] = static_cast<UInt8>(CHB7Transporter::EncodeSpeed(m_outputSpeed) << 4);
    tx[3] = static_cast<UInt8>((m_outputMIDISequences + m_outputAudioSequences) & 0x0F);
    tx[4] = CMetaTransporter::EncodeFDF(m_outputSFC, m_outputEventType);
    // Bit 4 is set whatever the count, so the default of no audio sequences gives 0x10.
    tx[5] = static_cast<UInt8>((m_outputAudioSequences & 0x0F) | 0x10);

    UInt8* delay = block.Next();
    delay[0] = High(m_transferDelay);
    delay[1] = Low(m_transferDelay);
    delay[3] = static_cast<UInt8>((EncodeBitSize(m_daInBitSize) << 2) | (m_daInFormat & 3));

    block.Next();  // register 62 is fixed
    block.Next()[0] = m_autoMute;
    RenderMIDIFifos(block);
}

void CHB7TrDumpHB7::GetImageStarting(UInt8* out) const {
    DumpBlockWriter block(out, k_aDumpHB7Start, m_base);
    block.Next();
    // Blocking mode adds 0x40 to the model's base value: 0x14 becomes 0x54, and 0x04 becomes 0x44.
    block.Next()[0] = static_cast<UInt8>((m_model3 ? 0x14 : 0x04) | (m_blockingMode ? 0x40 : 0));
    block.Next()[0] = m_model3 ? 0xB0 : 0xA0;
}

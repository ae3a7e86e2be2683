// CHB7TrDumpLQ6: an LQ6 chip's three blocks of the init table (initialise, setting, start).
#include "CHB7TrDump.h"
#include "CMetaTransporter.h"
#include "ChipRegisterFile.h"
#include "HB7DumpTemplates.h"
#include "HB7Status.h"

using namespace hb7;

namespace {

// Rates above this run the chip's transmitter at double speed.
constexpr UInt32 kHighestSingleRate = 48000;

}  // namespace

// Until told otherwise, each FIFO listens to channel 2 at 48000, takes the sequence with its own
// number and feeds the output of the same number.
CHB7TrDumpLQ6::CHB7TrDumpLQ6(UInt64 base) : CHB7TrDumpChip(base) {
    for (UInt32 f = 0; f < kFifos; ++f) {
        m_inputChannel[f] = 2;
        m_inputEventType[f] = 0;
        m_inputSFC[f] = 48000;
        m_inputDataType[f] = 64;
        m_inputSequenceNumber[f] = f;
        m_outFifoTable[f] = f;
        m_receiveDelayOffset[f] = 16;
    }
    for (UInt32 n = 0; n < kDigitalAudio; ++n) m_daInput.bitSize[n] = m_daOutput.bitSize[n] = 24;
}

// The three sizes come from the templates alone, so no setting can change the length of a block.
UInt32 CHB7TrDumpLQ6::GetSizeInitialize() const { return static_cast<UInt32>(k_aDumpLQ6Initialize.size()); }
UInt32 CHB7TrDumpLQ6::GetSizeSetting() const { return static_cast<UInt32>(k_aDumpLQ6Setting.size()); }
UInt32 CHB7TrDumpLQ6::GetSizeStarting() const { return static_cast<UInt32>(k_aDumpLQ6Start.size()); }

// Only kNoIsochChannel is refused for the output, which then keeps its channel. The upper limit of
// 63 is enforced earlier, in CHB7TrInitTable::SetIsochChannel.
void CHB7TrDumpLQ6::SetIsochChannel(bool input, UInt32 index, UInt32 channel) {
    if (input) {
        if (index < kFifos) m_inputChannel[index] = channel;
    } else if (channel != kNoIsochChannel) {
        m_outputChannel = channel;
    }
}

void CHB7TrDumpLQ6::SetEventType(bool input, UInt32 index, UInt32 type) {
    if (!input) m_outputEventType = type;
    else if (index < kFifos) m_inputEventType[index] = type;
}

void CHB7TrDumpLQ6::SetSFC(bool input, UInt32 index, UInt32 rate) {
    if (!input) m_outputSFC = rate;
    else if (index < kFifos) m_inputSFC[index] = rate;
}

// Only the transmitter's audio count is kept; input calls and other sequence types change nothing.
void CHB7TrDumpLQ6::SetNumSequences(bool input, UInt32, UInt32 seqType, UInt32 count) {
    if (!input && seqType == 0) m_outputAudioSequences = count;
}

// A FIFO has one data type, taken from audio sequence 0; calls for other sequences or for the
// output are ignored.
void CHB7TrDumpLQ6::SetSequenceDataType(bool input, UInt32 index, UInt32 seqType, UInt32 seq, UInt32 type) {
    if (input && index < kFifos && seqType == 0 && seq == 0) m_inputDataType[index] = type;
}

void CHB7TrDumpLQ6::SetSequenceNumber(bool input, UInt32 index, UInt32 seqType, UInt32 seq, UInt32 number) {
    if (input && index < kFifos && seqType == 0 && seq == 0) m_inputSequenceNumber[index] = number;
}

// This chip's blocks have no place for subsequence values, so both subsequence setters accept the
// call and store nothing.
void CHB7TrDumpLQ6::SetNumSubsequences(bool, UInt32, UInt32, UInt32, UInt32) {}

void CHB7TrDumpLQ6::SetSubsequenceNumber(bool, UInt32, UInt32, UInt32, UInt32, UInt32) {}

void CHB7TrDumpLQ6::SetRxAudioOutFifoTable(const UInt32 table[32]) {
    // Entries out of range are skipped one by one and leave the earlier assignment of that FIFO
    // standing.
    for (UInt32 k = 0; k < kFifos; ++k)
        if (table[k] < kFifos) m_outFifoTable[k] = table[k];
}

void CHB7TrDumpLQ6::SetReceiveDelayOffset(UInt32 fifo, SInt16 offset) {
    if (fifo < kFifos) m_receiveDelayOffset[fifo] = offset;
}

void CHB7TrDumpLQ6::SetDAFormatLSBFirst(bool input, UInt32 n, bool on) {
    // The direction selects which of the two format sets is changed; an index beyond kDigitalAudio
    // is dropped without an error.
    if (n < kDigitalAudio) (input ? m_daInput : m_daOutput).lsbFirst[n] = on;
}

void CHB7TrDumpLQ6::SetDAFormat4SeqPerLine(bool input, UInt32 n, bool on) {
    if (n < kDigitalAudio) (input ? m_daInput : m_daOutput).fourPerLine[n] = on;
}

void CHB7TrDumpLQ6::SetDAFormatBitSize(bool input, UInt32 n, UInt32 bits) {
    if (n < kDigitalAudio) (input ? m_daInput : m_daOutput).bitSize[n] = bits;
}

// The two flags sit above the size code: LSB first alone adds 0x10, four per line alone 0x08, both
// together 0x18.
UInt8 CHB7TrDumpLQ6::EncodeDAFormat(bool lsbFirst, bool fourPerLine, UInt32 bitSize) {
    return static_cast<UInt8>((lsbFirst ? 0x10 : 0) | (fourPerLine ? 0x08 : 0) | EncodeBitSize(bitSize));
}

void CHB7TrDumpLQ6::GetImageInitialize(UInt8* out) const {
    DumpBlockWriter block(out, k_aDumpLQ6Initialize, m_base);
    // Seven records keep their template bytes and are only stepped over; the eighth holds the
    // options.
    for (int record = 0; record < 7; ++record) block.Next();
    // Bit 5 is set in every case. With both bit clocks on and SYT copy off the byte is 0x20 + 0x10
    // + 0x08 = 0x38.
    block.Next()[0] = static_cast<UInt8>(0x20 | (m_bitClockInput ? 0x10 : 0) | (m_bitClockOutput ? 0x08 : 0) |
                                         (m_sytCopy ? 0x04 : 0));
}

// Each Next() call moves on one record, so the calls must stay in template order, including those
// whose result is not used. Unassigned bytes, such as tx[2] and tx[6], keep the template's value.
void CHB7TrDumpLQ6::GetImageSetting(UInt8* out) const {
    DumpBlockWriter block(out, k_aDumpLQ6Setting, m_base);
    UInt8* tx = block.Next();
    tx[0] = EncodeChannel(m_outputChannel);
    tx[1] = static_cast<UInt8>(CHB7Transporter::EncodeSpeed(m_outputSpeed) << 4);
    // The same count goes into tx[3] and tx[5], because this chip counts audio sequences only and
    // the total equals the audio count.
    tx[3] = static_cast<UInt8>(m_outputAudioSequences);
    tx[4] = CMetaTransporter::EncodeFDF(m_outputSFC, m_outputEventType);
    tx[5] = static_cast<UInt8>(m_outputAudioSequences);
    tx[7] = static_cast<UInt8>(m_transferDelay >> 8);
    tx[8] = static_cast<UInt8>(m_transferDelay);
    tx[9] = static_cast<UInt8>(m_wckiPhase & 0x7F);

    UInt8* daIn = block.Next();
    for (UInt32 n = 0; n < kDigitalAudio; ++n)
        daIn[n] = EncodeDAFormat(m_daInput.lsbFirst[n], m_daInput.fourPerLine[n], m_daInput.bitSize[n]);

    block.Next();  // register 81 is fixed
    UInt8* clock = block.Next();
    clock[0] = EncodeChannel(m_sytSynchChannel);
    clock[2] = static_cast<UInt8>(static_cast<UInt16>(m_rxSYTDelayOffset) >> 8);
    clock[3] = static_cast<UInt8>(m_rxSYTDelayOffset);
    // The MCK choice takes bits 2 and 3, the VCO choice bits 0 and 1, and 0x40 is always set: MCK
    // 1 with VCO 2 gives 0x46.
    clock[4] = static_cast<UInt8>(0x40 | ((m_pllMCK & 3) << 2) | (m_pllVCO & 3));

    UInt8* delays = block.Next();
    for (UInt32 f = 0; f < kFifos; ++f) {
        // Each FIFO owns two bytes, high byte first: FIFO 3 uses bytes 6 and 7, and the default
        // offset of 16 is written as 0x00, 0x10.
        delays[2 * f] = static_cast<UInt8>(static_cast<UInt16>(m_receiveDelayOffset[f]) >> 8);
        delays[2 * f + 1] = static_cast<UInt8>(m_receiveDelayOffset[f]);
    }
    block.Next();  // registers 176-179 are fixed
    UInt8* ewcki = block.Next();
    ewcki[0] = m_ewckiEnable ? 0x80 : 0x00;
    ewcki[1] = static_cast<UInt8>(m_ewckiNormalize);

    UInt8* assign = block.Next();
    // Unlike the HB7, which packs two assignments into a byte, this chip has one byte for each
    // FIFO.
    for (UInt32 k = 0; k < kFifos; ++k) assign[k] = static_cast<UInt8>(m_outFifoTable[k] & 0x1F);

    UInt8* mute = block.Next();
    mute[0] = static_cast<UInt8>(m_autoMute & 7);
    mute[1] = m_autoChannelReset ? 1 : 0;
    mute[2] = static_cast<UInt8>(m_wckoPhase & 0x7F);

    UInt8* daOut = block.Next();
    for (UInt32 n = 0; n < kDigitalAudio; ++n)
        daOut[n] = EncodeDAFormat(m_daOutput.lsbFirst[n], m_daOutput.fourPerLine[n], m_daOutput.bitSize[n]);

    for (UInt32 f = 0; f < kFifos; ++f) {
        const bool connected = m_inputChannel[f] != kNoIsochChannel;
        UInt8* fifo = block.Next();
        // A FIFO is enabled only when the input runs and it has a channel, so starting the input
        // leaves unconnected FIFOs off.
        fifo[0] = m_inputStarted && connected ? 0x80 : 0x00;
        fifo[1] = EncodeChannel(m_inputChannel[f]);
        fifo[2] = static_cast<UInt8>(m_inputSequenceNumber[f]);
        fifo[3] = CMetaTransporter::EncodeFDF(m_inputSFC[f], m_inputEventType[f]);
        fifo[4] = CHB7Transporter::EncodeLabel(m_inputDataType[f]);
    }
}

void CHB7TrDumpLQ6::GetImageStarting(UInt8* out) const {
    DumpBlockWriter block(out, k_aDumpLQ6Start, m_base);
    // Only the output rate decides, and 48000 itself still counts as single speed. At 96000 with
    // blocking on, the two bytes are 0x58 and 0xC0; at 48000 with blocking off they are 0x10 and
    // 0x80.
    const bool high = m_outputSFC > kHighestSingleRate;
    block.Next()[0] = m_blockingMode ? (high ? 0x58 : 0x50) : (high ? 0x18 : 0x10);
    block.Next()[0] = high ? 0xC0 : 0x80;
}

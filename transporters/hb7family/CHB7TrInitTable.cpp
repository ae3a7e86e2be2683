// CHB7TrInitTable: the blocks of the device's init table, the image they render and the routing of every
// setter to the block that owns the value.
#include "CHB7TrInitTable.h"

#include <new>

#include "CHB7TrDumpWordClock.h"
#include "ETarnException.h"
#include "HB7Status.h"
#include "HB7StreamCounts.h"

using namespace hb7;

// Sets up one record for each block owner, with the LQ6 records in the order of lq6Addresses. That
// array must hold numLQ6 entries; the addresses are copied, so it need not outlive the call.
CHB7TrInitTable::CHB7TrInitTable(CHB7Transporter::EModel model, UInt32 numLQ6, UInt64 outputPortAddress,
                                 UInt64 hb7Address, const UInt64* lq6Addresses, UInt64 tarnAddress)
    : m_model(model), m_numLQ6(numLQ6), m_outputPortAddress(outputPortAddress), m_hb7Address(hb7Address),
      m_tarnAddress(tarnAddress) {
    // Checked before the address array is read, so too large a count cannot lead to a read beyond
    // it.
    if (numLQ6 > kMaxLQ6) VelmorTarn::raise<VelmorTarn::ETarnPlugInParamError>();
    // The counts must be known before the records are made, since the Tarn record is built with
    // the number of output streams.
    const StreamCounts counts = CountStreams(numLQ6);
    m_numOutputStreams = counts.outputs;
    m_numInputStreams = counts.inputs;
    m_numHB7InputStreams = counts.hb7Inputs;
    m_numInputStreamsPerLQ6 = counts.inputsPerLQ6;
    try {
        m_lq6Addresses.assign(lq6Addresses, lq6Addresses + numLQ6);
        m_masterRecord = std::make_unique<CHB7TrDumpMaster>(outputPortAddress);
        m_hb7Record = std::make_unique<CHB7TrDumpHB7>(hb7Address, model);
        for (UInt32 i = 0; i < numLQ6; ++i) m_lq6Records.push_back(std::make_unique<CHB7TrDumpLQ6>(lq6Addresses[i]));
        m_tarnRecord = std::make_unique<CHB7TrDumpTARN>(tarnAddress, m_numOutputStreams);
        m_endRecord = std::make_unique<CHB7TrDumpEnd>();
    } catch (const std::bad_alloc&) {
        // Only running out of memory is translated here. A parameter error raised by a record's
        // own constructor passes through unchanged.
        VelmorTarn::raise<VelmorTarn::ETarnPluginException>();
    }
}

CHB7TrInitTable::~CHB7TrInitTable() = default;

// Replaces the counts worked out by the constructor; the input total is derived so that the ids
// stay contiguous. With 10 HB7 inputs and two LQ6 chips of 32 each it becomes 10 + 2 * 32 = 74.
// RouteStream uses output id - 1 as an LQ6 index, so outputs must not exceed m_numLQ6 + 1.
void CHB7TrInitTable::UseStreamCounts(UInt32 outputs, UInt32 inputsPerLQ6, UInt32 hb7Inputs) {
    m_numOutputStreams = outputs;
    m_numInputStreamsPerLQ6 = inputsPerLQ6;
    m_numHB7InputStreams = hb7Inputs;
    m_numInputStreams = hb7Inputs + m_numLQ6 * inputsPerLQ6;
}

// Both records are replaced by new ones with default values, so whatever was stored in the old
// ones is lost. Call this before any setter that reaches the master or HB7 record.
// hb7::SetWordClockMaster and hb7::SetDetectionFast accept only the master record made here.
void CHB7TrInitTable::UseWordClockRecords() {
    m_masterRecord = std::make_unique<CHB7TrDumpWordClockMaster>(m_outputPortAddress);
    m_hb7Record = std::make_unique<CHB7TrDumpHB7MIDIPorts>(m_hb7Address, m_model);
}

// Adds up the same sizes by which GetDumpData advances, so a block added to one of the two must be
// added to the other. The caller's buffer needs at least this many bytes.
UInt32 CHB7TrInitTable::GetDumpSize() const {
    UInt32 size = m_masterRecord->GetSize() + m_hb7Record->GetSizeInitialize() + m_hb7Record->GetSizeSetting() +
                  m_hb7Record->GetSizeStarting() + m_tarnRecord->GetSize() + m_endRecord->GetSize();
    for (const auto& lq6 : m_lq6Records)
        size += lq6->GetSizeInitialize() + lq6->GetSizeSetting() + lq6->GetSizeStarting();
    return size;
}

// The image is ordered by phase, not by chip: every chip is initialised before any is set, and
// every chip is set before any is started. Each block is followed by a step of its own size, which
// keeps the blocks adjacent with no gaps.
void CHB7TrInitTable::GetDumpData(UInt8* out) const {
    m_masterRecord->GetImage(out);
    out += m_masterRecord->GetSize();
    m_hb7Record->GetImageInitialize(out);
    out += m_hb7Record->GetSizeInitialize();
    for (const auto& lq6 : m_lq6Records) {
        lq6->GetImageInitialize(out);
        out += lq6->GetSizeInitialize();
    }
    m_hb7Record->GetImageSetting(out);
    out += m_hb7Record->GetSizeSetting();
    for (const auto& lq6 : m_lq6Records) {
        lq6->GetImageSetting(out);
        out += lq6->GetSizeSetting();
    }
    // In this phase the order is turned round: the LQ6 chips come first and the HB7 last, whereas
    // it leads the other two phases.
    for (const auto& lq6 : m_lq6Records) {
        lq6->GetImageStarting(out);
        out += lq6->GetSizeStarting();
    }
    m_hb7Record->GetImageStarting(out);
    out += m_hb7Record->GetSizeStarting();
    m_tarnRecord->GetImage(out);
    out += m_tarnRecord->GetSize();
    m_endRecord->GetImage(out);
}

// --- Routing ---

template <class HB7Op, class LQ6Op>
OSStatus CHB7TrInitTable::RouteStream(bool input, UInt32 id, HB7Op&& hb7, LQ6Op&& lq6) {
    // Inputs are numbered across the whole device, with the HB7's first and then those of each
    // LQ6. The operation receives the index local to its chip, so records never see device-wide
    // ids.
    if (input) {
        if (id >= m_numInputStreams) return kParamError;
        if (id < m_numHB7InputStreams) {
            hb7(*m_hb7Record, id);
            return noErr;
        }
        // The id is below the input total here, and that total is the HB7's inputs plus m_numLQ6
        // times the inputs of one chip, which is what bounds the chip index.
        UInt32 chip = 0, sub = 0;
        RxIsochIDToLQ6Index(id, &chip, &sub);
        lq6(*m_lq6Records[chip], sub);
        return noErr;
    }
    if (id >= m_numOutputStreams) return kParamError;
    // Each chip has one output stream: id 0 is the HB7's, and id 2 reaches m_lq6Records[1]. The
    // local index is therefore 0 in both cases.
    if (id == 0) hb7(*m_hb7Record, 0);
    else lq6(*m_lq6Records[id - 1], 0);
    return noErr;
}

// Meant for ids from 1 up, because id 0 belongs to the HB7 and the unsigned subtraction would
// wrap. Either pointer may be null.
void CHB7TrInitTable::TxIsochIDToLQ6Index(UInt32 id, UInt32* index, UInt32* sub) const {
    if (index != nullptr) *index = id - 1;
    if (sub != nullptr) *sub = 0;
}

// Expects an id at or above m_numHB7InputStreams. The input's place within its chip is returned
// and, when sub is not null, stored there as well.
UInt32 CHB7TrInitTable::RxIsochIDToLQ6Index(UInt32 id, UInt32* index, UInt32* sub) const {
    UInt32 chipSub = 0;
    LocateLQ6Input(id, m_numHB7InputStreams, index, &chipSub);
    if (sub != nullptr) *sub = chipSub;
    return chipSub;
}

// --- Tarn requests, start and stop, transmitter settings ---

OSStatus CHB7TrInitTable::SetTARNBandwidthRequest(UInt32 n, UInt32 value) {
    // The record drops an unknown stream silently, so the error for the caller has to come from
    // this check.
    if (n >= m_numOutputStreams) return kParamError;
    m_tarnRecord->SetBandwidthRequest(n, value);
    return noErr;
}

OSStatus CHB7TrInitTable::SetTARNChannelRequest(UInt32 n, UInt32 value) {
    if (n >= m_numOutputStreams) return kParamError;
    m_tarnRecord->SetChannelRequest(n, value);
    return noErr;
}

OSStatus CHB7TrInitTable::Start(bool input, UInt32 chip) {
    // Here chips are numbered with the HB7 as 0 and the LQ6s from 1, so chip may equal m_numLQ6:
    // with two LQ6s, 2 is the last valid value and 3 fails.
    if (chip > m_numLQ6) return kParamError;
    if (chip == 0) m_hb7Record->Start(input);
    else m_lq6Records[chip - 1]->Start(input);
    return noErr;
}

OSStatus CHB7TrInitTable::Stop(bool input, UInt32 chip) {
    // Uses the same chip numbering as Start.
    if (chip > m_numLQ6) return kParamError;
    if (chip == 0) m_hb7Record->Stop(input);
    else m_lq6Records[chip - 1]->Stop(input);
    return noErr;
}

OSStatus CHB7TrInitTable::SetSYTSynchChannel(UInt32 channel) {
    // The HB7 takes the channel only when it is the sole chip. As soon as there are LQ6s, all of
    // them get it and the HB7 keeps its old value.
    if (m_numLQ6 == 0) m_hb7Record->SetSYTSynchChannel(channel);
    for (const auto& lq6 : m_lq6Records) lq6->SetSYTSynchChannel(channel);
    return noErr;
}

OSStatus CHB7TrInitTable::SetOutputSpeed(UInt32 id, UInt32 speed) {
    // The local index is unused in the transmitter setters, since a chip has only one transmitter.
    return RouteStream(false, id, [&](CHB7TrDumpHB7& r, UInt32) { r.SetOutputSpeed(speed); },
                       [&](CHB7TrDumpLQ6& r, UInt32) { r.SetOutputSpeed(speed); });
}

OSStatus CHB7TrInitTable::SetOutputTransferDelay(UInt32 id, UInt32 offset) {
    // Converted once before routing, so either kind of chip stores the same 16-bit value, which
    // its setting block writes high byte first.
    const UInt16 delay = CHB7Transporter::CycleTimeFromCycleOffset(offset);
    return RouteStream(false, id, [&](CHB7TrDumpHB7& r, UInt32) { r.SetTransferDelay(delay); },
                       [&](CHB7TrDumpLQ6& r, UInt32) { r.SetTransferDelay(delay); });
}

// This flag shows up in the start block of the chip, not in its setting block.
OSStatus CHB7TrInitTable::SetBlockingMode(UInt32 id, bool on) {
    return RouteStream(false, id, [&](CHB7TrDumpHB7& r, UInt32) { r.SetBlockingMode(on); },
                       [&](CHB7TrDumpLQ6& r, UInt32) { r.SetBlockingMode(on); });
}

// --- Stream settings ---

OSStatus CHB7TrInitTable::SetIsochChannel(bool input, UInt32 id, UInt32 channel) {
    // An output needs a real channel from 0 to 63, so 64 is refused here rather than left to the
    // records, which have no way to report it. Inputs are not limited, because kNoIsochChannel is
    // how a FIFO is disconnected.
    if (!input && id < m_numOutputStreams && channel > 63) return kParamError;
    return RouteStream(input, id, [&](CHB7TrDumpHB7& r, UInt32 i) { r.SetIsochChannel(input, i, channel); },
                       [&](CHB7TrDumpLQ6& r, UInt32 i) { r.SetIsochChannel(input, i, channel); });
}

OSStatus CHB7TrInitTable::SetEventType(bool input, UInt32 id, UInt32 type) {
    // For an HB7 input the index i counts the MIDI FIFOs too, so a MIDI input gets noErr although
    // its record keeps no event type.
    return RouteStream(input, id, [&](CHB7TrDumpHB7& r, UInt32 i) { r.SetEventType(input, i, type); },
                       [&](CHB7TrDumpLQ6& r, UInt32 i) { r.SetEventType(input, i, type); });
}

OSStatus CHB7TrInitTable::SetSFC(bool input, UInt32 id, UInt32 rate) {
    // For an output the rate does more than select the FDF: on an LQ6 it also decides between the
    // single and double speed values of the start block.
    return RouteStream(input, id, [&](CHB7TrDumpHB7& r, UInt32 i) { r.SetSFC(input, i, rate); },
                       [&](CHB7TrDumpLQ6& r, UInt32 i) { r.SetSFC(input, i, rate); });
}

OSStatus CHB7TrInitTable::SetNumSequences(bool input, UInt32 id, UInt32 seqType, UInt32 count) {
    // Both kinds of record keep counts for outputs only, so a valid input id returns noErr and
    // changes nothing.
    return RouteStream(input, id, [&](CHB7TrDumpHB7& r, UInt32 i) { r.SetNumSequences(input, i, seqType, count); },
                       [&](CHB7TrDumpLQ6& r, UInt32 i) { r.SetNumSequences(input, i, seqType, count); });
}

OSStatus CHB7TrInitTable::SetSequenceDataType(bool input, UInt32 id, UInt32 seqType, UInt32 seq, UInt32 type) {
    return RouteStream(
        input, id, [&](CHB7TrDumpHB7& r, UInt32 i) { r.SetSequenceDataType(input, i, seqType, seq, type); },
        [&](CHB7TrDumpLQ6& r, UInt32 i) { r.SetSequenceDataType(input, i, seqType, seq, type); });
}

OSStatus CHB7TrInitTable::SetSequenceNumber(bool input, UInt32 id, UInt32 seqType, UInt32 seq, UInt32 number) {
    // The other way round from the counts: only inputs have sequence numbers, and a call for a
    // valid output is accepted without effect.
    return RouteStream(
        input, id, [&](CHB7TrDumpHB7& r, UInt32 i) { r.SetSequenceNumber(input, i, seqType, seq, number); },
        [&](CHB7TrDumpLQ6& r, UInt32 i) { r.SetSequenceNumber(input, i, seqType, seq, number); });
}

OSStatus CHB7TrInitTable::SetNumSubsequences(bool input, UInt32 id, UInt32 seqType, UInt32 seq, UInt32 count) {
    // The call is virtual, so after UseWordClockRecords it reaches the HB7 record that replaces
    // the MIDI count of output 0 with eight.
    return RouteStream(
        input, id, [&](CHB7TrDumpHB7& r, UInt32 i) { r.SetNumSubsequences(input, i, seqType, seq, count); },
        [&](CHB7TrDumpLQ6& r, UInt32 i) { r.SetNumSubsequences(input, i, seqType, seq, count); });
}

OSStatus CHB7TrInitTable::SetSubsequenceNumber(bool input, UInt32 id, UInt32 seqType, UInt32 seq, UInt32 sub,
                                               UInt32 number) {
    // Takes effect only for the HB7's MIDI inputs, with sequence and subsequence both 0; elsewhere
    // a valid id still returns noErr.
    return RouteStream(
        input, id, [&](CHB7TrDumpHB7& r, UInt32 i) { r.SetSubsequenceNumber(input, i, seqType, seq, sub, number); },
        [&](CHB7TrDumpLQ6& r, UInt32 i) { r.SetSubsequenceNumber(input, i, seqType, seq, sub, number); });
}

OSStatus CHB7TrInitTable::SetHB7RxAudioOutFifoTable(const UInt32 table[8]) {
    m_hb7Record->SetRxAudioOutFifoTable(table);
    return noErr;
}

OSStatus CHB7TrInitTable::SetRxAudioOutFifoTable(UInt32 lq6, const UInt32 table[32]) {
    // A null record stands for a chip the device does not have.
    CHB7TrDumpLQ6* record = LQ6(lq6);
    if (record == nullptr) return kParamError;
    record->SetRxAudioOutFifoTable(table);
    return noErr;
}

// --- HB7 options ---

OSStatus CHB7TrInitTable::SetHB7ExtClockFormat(UInt8 format) { return m_hb7Record->SetExtClockFormat(format), noErr; }
// The comma operator runs the setter first and then yields noErr, which lets these void setters
// fit on one line. None of them can fail, as every device has an HB7 record.
OSStatus CHB7TrInitTable::SetHB7ExtClockBitSize(UInt32 bits) { return m_hb7Record->SetExtClockBitSize(bits), noErr; }
// On kModelVTR05 the external clock values are stored but not rendered, because that model's
// setting block has no record for them.
OSStatus CHB7TrInitTable::SetHB7ExtClockEnable(bool on) { return m_hb7Record->SetExtClockEnable(on), noErr; }
OSStatus CHB7TrInitTable::SetHB7DAInFormat(UInt8 format) { return m_hb7Record->SetDAInFormat(format), noErr; }
OSStatus CHB7TrInitTable::SetHB7DAInBitSize(UInt32 bits) { return m_hb7Record->SetDAInBitSize(bits), noErr; }
OSStatus CHB7TrInitTable::SetHB7AutoMute(UInt8 value) { return m_hb7Record->SetAutoMute(value), noErr; }
// Likewise stored for every model but absent from the kModelVTR05 image.
OSStatus CHB7TrInitTable::SetHB7PCorrectEnable(bool on) { return m_hb7Record->SetPCorrectEnable(on), noErr; }
OSStatus CHB7TrInitTable::SetHB7RxSYTDelayOffset(SInt16 offset) {
    return m_hb7Record->SetRxSYTDelayOffset(offset), noErr;
}

// --- LQ6 options: -50 for a chip the device does not have ---

namespace {
// Gives all LQ6 options the same check of the chip. The operation's own arguments are not judged
// here: a FIFO or digital audio index that the record ignores still returns noErr.
template <class Op>
OSStatus OnChip(CHB7TrDumpLQ6* record, Op&& op) {
    if (record == nullptr) return kParamError;
    op(*record);
    return noErr;
}
}  // namespace

// Bit clocks and SYT copy belong to the initialise block, whereas the options below them go into
// the setting block.
OSStatus CHB7TrInitTable::SetBitClock(UInt32 lq6, bool input, bool on) {
    return OnChip(LQ6(lq6), [&](CHB7TrDumpLQ6& r) { r.SetBitClock(input, on); });
}
OSStatus CHB7TrInitTable::SetSYTCopy(UInt32 lq6, bool on) {
    return OnChip(LQ6(lq6), [&](CHB7TrDumpLQ6& r) { r.SetSYTCopy(on); });
}
// The image has two bits each for the MCK and VCO values, so only 0 to 3 can be told apart.
OSStatus CHB7TrInitTable::SetPLLMCK(UInt32 lq6, UInt8 value) {
    return OnChip(LQ6(lq6), [&](CHB7TrDumpLQ6& r) { r.SetPLLMCK(value); });
}
OSStatus CHB7TrInitTable::SetPLLVCO(UInt32 lq6, UInt8 value) {
    return OnChip(LQ6(lq6), [&](CHB7TrDumpLQ6& r) { r.SetPLLVCO(value); });
}
// Three bits reach the image, unlike the HB7's auto mute, which is written as a whole byte.
OSStatus CHB7TrInitTable::SetAutoMute(UInt32 lq6, UInt8 value) {
    return OnChip(LQ6(lq6), [&](CHB7TrDumpLQ6& r) { r.SetAutoMute(value); });
}
OSStatus CHB7TrInitTable::SetAutoChannelReset(UInt32 lq6, bool on) {
    return OnChip(LQ6(lq6), [&](CHB7TrDumpLQ6& r) { r.SetAutoChannelReset(on); });
}
// Both phases are cut to seven bits when rendered, so 0x80 would come out as 0.
OSStatus CHB7TrInitTable::SetWCKIPhase(UInt32 lq6, UInt8 value) {
    return OnChip(LQ6(lq6), [&](CHB7TrDumpLQ6& r) { r.SetWCKIPhase(value); });
}
OSStatus CHB7TrInitTable::SetWCKOPhase(UInt32 lq6, UInt8 value) {
    return OnChip(LQ6(lq6), [&](CHB7TrDumpLQ6& r) { r.SetWCKOPhase(value); });
}
OSStatus CHB7TrInitTable::SetEWCKIEnable(UInt32 lq6, bool on) {
    return OnChip(LQ6(lq6), [&](CHB7TrDumpLQ6& r) { r.SetEWCKIEnable(on); });
}
// The sign survives as two's complement in a single byte: -1 is rendered as 0xFF.
OSStatus CHB7TrInitTable::SetEWCKINormalize(UInt32 lq6, SInt8 value) {
    return OnChip(LQ6(lq6), [&](CHB7TrDumpLQ6& r) { r.SetEWCKINormalize(value); });
}
OSStatus CHB7TrInitTable::SetRxSYTDelayOffset(UInt32 lq6, SInt16 offset) {
    return OnChip(LQ6(lq6), [&](CHB7TrDumpLQ6& r) { r.SetRxSYTDelayOffset(offset); });
}
// This offset belongs to one FIFO, while SetRxSYTDelayOffset above sets one value for the whole
// chip.
OSStatus CHB7TrInitTable::SetReceiveDelayOffset(UInt32 lq6, UInt32 fifo, SInt16 offset) {
    return OnChip(LQ6(lq6), [&](CHB7TrDumpLQ6& r) { r.SetReceiveDelayOffset(fifo, offset); });
}
// In the three format setters, input chooses between the receiving and sending digital audio
// formats, which are stored and rendered separately.
OSStatus CHB7TrInitTable::SetDAFormatLSBFirst(UInt32 lq6, bool input, UInt32 n, bool on) {
    return OnChip(LQ6(lq6), [&](CHB7TrDumpLQ6& r) { r.SetDAFormatLSBFirst(input, n, on); });
}
OSStatus CHB7TrInitTable::SetDAFormat4SeqPerLine(UInt32 lq6, bool input, UInt32 n, bool on) {
    return OnChip(LQ6(lq6), [&](CHB7TrDumpLQ6& r) { r.SetDAFormat4SeqPerLine(input, n, on); });
}
OSStatus CHB7TrInitTable::SetDAFormatBitSize(UInt32 lq6, bool input, UInt32 n, UInt32 bits) {
    return OnChip(LQ6(lq6), [&](CHB7TrDumpLQ6& r) { r.SetDAFormatBitSize(input, n, bits); });
}

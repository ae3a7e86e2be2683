// CHB7Transporter: filling the init-table object, from the device's current state when the transporter takes
// a device over, or with the factory settings of its board. Each is a chain of steps of which the first failing
// one ends the chain with its status; what had been put into the object stays.
#include "CHB7TrInitTable.h"
#include "CHB7Transporter.h"
#include "CMetaTransporter.h"
#include "HB7ChipRouting.h"
#include "HB7DefaultTables.h"
#include "HB7Status.h"
#include "HB7StepChain.h"
#include "TarnTrace.h"

using namespace hb7;

// Every sequence of a stream with its data type and number, and every subsequence number.
static void CopySequences(CHB7Transporter& t, CHB7TrInitTable& table, bool input, UInt32 n) {
    // The types found here drive the loops below, so a type the chip does not list leaves its
    // entries in the table untouched.
    std::vector<UInt32> types;
    const OSStatus listed =
        RouteToChip(t, input, n, [&](auto& chip, UInt32 id) { return chip.GetSequenceTypeList(input, id, types); });
    if (listed != noErr && input) TarnTrace("GetSequenceTypeList failed\n");
    // Step throws a status other than noErr, which ends the whole chain in the caller; the trace
    // above is only an addition for the receive side.
    Step(listed);
    for (UInt32 type : types) {
        UInt32 count = 0;
        // RouteToChip turns the transporter's stream number n into the chip that carries the
        // stream and the id the chip knows it by. The table is addressed by n itself, so the
        // getters take id and the setters take n.
        Step(RouteToChip(t, input, n, [&](auto& chip, UInt32 id) { return chip.GetNumSequences(input, id, type, &count, true); }));
        Step(table.SetNumSequences(input, n, type, count));
        for (UInt32 s = 0; s < count; ++s) {
            UInt32 dataType = 0, number = 0, subCount = 0;
            Step(RouteToChip(t, input, n, [&](auto& chip, UInt32 id) {
                return chip.GetSequenceDataType(input, id, type, s, &dataType, true);
            }));
            Step(table.SetSequenceDataType(input, n, type, s, dataType));
            Step(RouteToChip(t, input, n, [&](auto& chip, UInt32 id) {
                return chip.GetSequenceNumber(input, id, type, s, &number, true);
            }));
            Step(table.SetSequenceNumber(input, n, type, s, number));
            // The number of subsequences is asked for per sequence, as two sequences of one type
            // may differ in it; with 0 the inner loop is skipped.
            Step(RouteToChip(t, input, n, [&](auto& chip, UInt32 id) {
                return chip.GetNumSubsequences(input, id, type, s, &subCount);
            }));
            Step(table.SetNumSubsequences(input, n, type, s, subCount));
            for (UInt32 sub = 0; sub < subCount; ++sub) {
                UInt32 subNumber = 0;
                Step(RouteToChip(t, input, n, [&](auto& chip, UInt32 id) {
                    return chip.GetSubsequenceNumber(input, id, type, s, sub, &subNumber, true);
                }));
                Step(table.SetSubsequenceNumber(input, n, type, s, sub, subNumber));
            }
        }
    }
}

// The channel, event type and rate of a stream, then its sequences.
static void CopyStream(CHB7Transporter& t, CHB7TrInitTable& table, bool input, UInt32 n) {
    // Every value is stored before the next one is read. If GetSFC fails, for example, the table
    // already has the new channel and event type but still the old rate and sequences.
    UInt32 channel = 0, eventType = 0, rate = 0;
    Step(RouteToChip(t, input, n, [&](auto& chip, UInt32 id) { return chip.GetIsochChannel(input, id, &channel, true); }));
    Step(table.SetIsochChannel(input, n, channel));
    Step(RouteToChip(t, input, n, [&](auto& chip, UInt32 id) { return chip.GetEventType(input, id, &eventType, true); }));
    Step(table.SetEventType(input, n, eventType));
    Step(RouteToChip(t, input, n, [&](auto& chip, UInt32 id) { return chip.GetSFC(input, id, &rate, true); }));
    Step(table.SetSFC(input, n, rate));
    CopySequences(t, table, input, n);
}

// Takes the present settings of the chips into the table object. The device's stored table is not
// written here; that is the work of InitTableUpdate.
OSStatus CHB7Transporter::InitializeInitTable() {
    if (m_initTable == nullptr || m_hb7 == nullptr) return kBadState;
    CHB7TrInitTable& table = *m_initTable;
    try {
        // The mode has its own place in the boot parameters and is written straight to the device.
        // As the first step, its failure leaves the table object untouched.
        Step(WriteUInt16(GetAddressBootParamTransporterMode(), static_cast<UInt16>(m_transporterMode)));

        bool receiving = false, transmitting = false;
        Step(IsRunning(true, &receiving, true));
        Step(IsRunning(false, &transmitting, true));
        // The bound is inclusive, so there is one entry more than there are LQ6 chips: with two of
        // them c takes 0, 1 and 2. The running state is asked once per direction and applies to
        // every entry.
        for (UInt32 c = 0; c <= m_numLQ6; ++c) {
            Step(receiving ? table.Start(true, c) : table.Stop(true, c));
            Step(transmitting ? table.Start(false, c) : table.Stop(false, c));
        }

        // The LQ6 chips share one SYT channel setting; without them the HB7 keeps it.
        UInt32 syt = 0;
        // Since the setting is shared, the first LQ6 chip answers for them all.
        Step(m_numLQ6 > 0 ? m_lq6[0]->GetSYTSynchChannel(&syt, true) : m_hb7->GetSYTSynchChannel(&syt, true));
        Step(table.SetSYTSynchChannel(syt));

        for (UInt32 n = 0; n < m_numOutputStreams; ++n) {
            // The two requests come from the transporter's own fields, not from a chip, so those
            // fields must be up to date before this call.
            Step(table.SetTARNBandwidthRequest(n, m_bandwidthRequest[n]));
            Step(table.SetTARNChannelRequest(n, m_channelRequest[n]));
            UInt32 speed = 0;
            UInt16 delay = 0;
            bool blocking = false;
            // The lambda ignores the id because speed, transfer delay and blocking mode are asked
            // of the chip as a whole: output streams on the same chip get the same three values.
            Step(RouteToChip(*this, false, n, [&](auto& chip, UInt32) { return chip.GetOutputSpeed(&speed, true); }));
            Step(table.SetOutputSpeed(n, speed));
            Step(RouteToChip(*this, false, n, [&](auto& chip, UInt32) { return chip.GetTransferDelay(&delay, true); }));
            // The chip gives the delay as a cycle time, with cycles above bit 11 and ticks below,
            // while the table takes plain ticks. 0x1200 is 1 cycle and 512 ticks, so 3072 + 512 =
            // 3584 is stored.
            Step(table.SetOutputTransferDelay(n, CycleTimeToCycleOffset(delay)));
            Step(RouteToChip(*this, false, n, [&](auto& chip, UInt32) { return chip.GetBlockingMode(&blocking, true); }));
            Step(table.SetBlockingMode(n, blocking));
            CopyStream(*this, table, false, n);
        }
        // Receive streams have no speed, delay, blocking mode or bus requests in the table calls
        // here, so the common part is all they need.
        for (UInt32 n = 0; n < m_numInputStreams; ++n) CopyStream(*this, table, true, n);

        UInt32 extFormat = 0, extBits = 0, daFormat = 0, daBits = 0;
        bool extEnable = false, pCorrect = false;
        UInt8 autoMute = 0;
        SInt16 sytOffset = 0;
        // The format getters fill 32-bit variables while the table takes bytes, hence the casts in
        // this block and in the LQ6 block below.
        Step(m_hb7->GetExtClockFormat(&extFormat, true));
        Step(table.SetHB7ExtClockFormat(static_cast<UInt8>(extFormat)));
        Step(m_hb7->GetExtClockBitSize(&extBits, true));
        Step(table.SetHB7ExtClockBitSize(extBits));
        Step(m_hb7->GetExtClockEnable(&extEnable, true));
        Step(table.SetHB7ExtClockEnable(extEnable));
        Step(m_hb7->GetDAInFormat(&daFormat, true));
        Step(table.SetHB7DAInFormat(static_cast<UInt8>(daFormat)));
        Step(m_hb7->GetDAInBitSize(&daBits, true));
        Step(table.SetHB7DAInBitSize(daBits));
        Step(m_hb7->GetAutoMute(&autoMute, true));
        Step(table.SetHB7AutoMute(autoMute));
        Step(m_hb7->GetPCorrectEnable(&pCorrect, true));
        Step(table.SetHB7PCorrectEnable(pCorrect));
        Step(m_hb7->GetRxSYTDelayOffset(&sytOffset, true));
        Step(table.SetHB7RxSYTDelayOffset(sytOffset));

        for (UInt32 i = 0; i < m_numLQ6; ++i) {
            CLQ6& chip = *m_lq6[i];
            bool flag = false;
            // These variables are reused from one getter to the next. That works because Step
            // throws when a getter fails, so a value left from an earlier setting is never stored
            // under a later one.
            UInt32 value = 0;
            SInt8 normalize = 0;
            SInt16 offset = 0;
            // True is the input side and false the output side, here and in the digital audio loop
            // below.
            for (bool side : {true, false}) {
                Step(chip.GetBitClock(side, &flag, true));
                Step(table.SetBitClock(i, side, flag));
            }
            Step(chip.GetSYTCopy(&flag, true));
            Step(table.SetSYTCopy(i, flag));
            Step(chip.GetPLLMCK(&value, true));
            Step(table.SetPLLMCK(i, static_cast<UInt8>(value)));
            Step(chip.GetPLLVCO(&value, true));
            Step(table.SetPLLVCO(i, static_cast<UInt8>(value)));
            Step(chip.GetAutoMute(&value, true));
            Step(table.SetAutoMute(i, static_cast<UInt8>(value)));
            Step(chip.GetAutoChannelReset(&flag, true));
            Step(table.SetAutoChannelReset(i, flag));
            Step(chip.GetWCKIPhase(&value, true));
            Step(table.SetWCKIPhase(i, static_cast<UInt8>(value)));
            Step(chip.GetWCKOPhase(&value, true));
            Step(table.SetWCKOPhase(i, static_cast<UInt8>(value)));
            Step(chip.GetEWCKIEnable(&flag, true));
            Step(table.SetEWCKIEnable(i, flag));
            Step(chip.GetEWCKINormalize(&normalize, true));
            Step(table.SetEWCKINormalize(i, normalize));
            Step(chip.GetRxSYTDelayOffset(&offset, true));
            Step(table.SetRxSYTDelayOffset(i, offset));
            for (UInt32 k = 0; k < m_numInputStreamsPerLQ6; ++k) {
                Step(chip.GetReceiveDelayOffset(k, &offset, true));
                Step(table.SetReceiveDelayOffset(i, k, offset));
            }
            for (bool side : {true, false}) {
                // The count is asked per side because the two sides need not have the same number
                // of interfaces; a side with none is skipped.
                UInt32 interfaces = 0;
                Step(chip.GetNumDigitalAudio(side, &interfaces));
                for (UInt32 d = 0; d < interfaces; ++d) {
                    Step(chip.GetDAFormatLSBFirst(side, d, &flag, true));
                    Step(table.SetDAFormatLSBFirst(i, side, d, flag));
                    Step(chip.GetDAFormat4SeqPerLine(side, d, &flag, true));
                    Step(table.SetDAFormat4SeqPerLine(i, side, d, flag));
                    Step(chip.GetDAFormatBitSize(side, d, &value, true));
                    Step(table.SetDAFormatBitSize(i, side, d, value));
                }
            }
        }
    } catch (long status) {
        // Step throws its status as a long, and this is where it becomes a return value again. The
        // two refreshes below are then skipped.
        return static_cast<OSStatus>(status);
    }
    // These come last because they overwrite part of what the receive loop stored: channel, event
    // type, rate and the first audio sequence are set again, this time by FIFO instead of by
    // stream. Their statuses are not passed on; the result depends on the chain above alone.
    RefreshInitTableAudioOutputParameters();
    RefreshInitTableAudioOutputAssign();
    return noErr;
}

// Fills the table object with the board's defaults and then sends it to the device. The sending
// needs the device under control, as InitTableUpdate returns kNotUnderControl otherwise, with the
// object already changed.
OSStatus CHB7Transporter::RecoverDefaultInitTableParameters() {
    if (m_initTable == nullptr || m_hb7 == nullptr) return kBadState;
    CHB7TrInitTable& table = *m_initTable;
    // A model other than kModelVTR05 uses the VTR04 parameters; the DRQ3 differs from it only in
    // the options of the HB7 chip.
    const bool model3 = m_model == kModelVTR05;
    const DefaultParam& p = model3 ? kDefaultParamVTR05 : kDefaultParamVTR04;
    const DefaultHB7Options& h = model3 ? kDefaultHB7OptionsVTR05 : IsDRQ3() ? kDefaultHB7OptionsDRQ3
                                                                              : kDefaultHB7OptionsVTR04;
    try {
        RecoverHB7InitTableDefaults(h);

        // On the other models the clock and format entries of the LQ6 chips keep what the table
        // object already holds.
        if (model3) {
            for (UInt32 i = 0; i < m_numLQ6; ++i) RecoverLQ6InitTableDefaults(i, kDefaultLQ6Options);
        }

        // The mode does not go through the table object but through SetTransporterMode, and a
        // failure ends the chain before any stream entry is changed.
        Step(SetTransporterMode(p.mode, true));
        Step(table.SetSYTSynchChannel(p.syt));

        // Asks the chip that carries stream n how many sequences of a type it can take at the
        // default rate. Type 0 is used for audio and type 1 for MIDI; a failing query throws out
        // of the lambda and ends the chain.
        auto maxSequences = [&](bool input, UInt32 n, UInt32 type) {
            UInt32 max = 0;
            Step(RouteToChip(*this, input, n, [&](auto& chip, UInt32 id) {
                return chip.GetMaxSequences(input, id, type, p.rate, &max);
            }));
            return max;
        };
        for (UInt32 n = 0; n < m_numOutputStreams; ++n) {
            // Output streams get consecutive channels: with a first channel of 4, stream 2 would
            // get 6.
            const UInt32 channel = p.firstChannel + n;
            const UInt32 audio = maxSequences(false, n, 0);
            const UInt32 midi = maxSequences(false, n, 1);
            // The last argument is the number of sample frames per bus cycle at 8000 cycles a
            // second, rounded up: 44100 gives 52099 / 8000 = 6, as does 48000, and 96000 gives 12.
            // Audio and MIDI sequences count alike. Boards that do not compute it request 0.
            const UInt32 bandwidth =
                p.computeBandwidth
                    ? CMetaTransporter::CalculateBandwidth(p.speed, m_defaultOverhead, audio + midi, (p.rate + 7999) / 8000)
                    : 0;
            Step(table.SetTARNBandwidthRequest(n, bandwidth));
            Step(table.SetTARNChannelRequest(n, channel));
            Step(table.SetOutputSpeed(n, p.speed));
            // The default is stored without conversion, so it must be in ticks, the form
            // InitializeInitTable gets from CycleTimeToCycleOffset.
            Step(table.SetOutputTransferDelay(n, p.delay));
            Step(table.SetBlockingMode(n, p.blocking));
            Step(table.SetIsochChannel(false, n, channel));
            // The HB7's transmitter runs at single rate only.
            Step(table.SetSFC(false, n, n == 0 && p.rate > 48000 ? 48000 : p.rate));
            // With no audio sequences the stream's audio count and data types are left alone; the
            // MIDI count below follows the same rule.
            if (audio != 0) {
                Step(table.SetNumSequences(false, n, 0, audio));
                for (UInt32 s = 0; s < audio; ++s) Step(table.SetSequenceDataType(false, n, 0, s, p.dataType));
            }
            if (midi != 0) Step(table.SetNumSequences(false, n, 1, midi));
        }
        for (UInt32 n = 0; n < m_numInputStreams; ++n) {
            const UInt32 audio = maxSequences(true, n, 0);
            const UInt32 midi = maxSequences(true, n, 1);
            // The first m_numHB7InputStreams receive streams belong to the HB7 and the rest to the
            // LQ6 chips. Unlike the outputs, the streams of a group share one default channel.
            Step(table.SetIsochChannel(true, n, n < m_numHB7InputStreams ? p.rxChannelHB7 : p.rxChannelLQ6));
            if (audio != 0) {
                Step(table.SetSFC(true, n, p.rate));
                for (UInt32 s = 0; s < audio; ++s) {
                    Step(table.SetSequenceDataType(true, n, 0, s, p.dataType));
                    // Audio numbering starts at stream 8: stream 8 gets 0 and stream 9 gets 1, the
                    // same for each audio sequence of the stream. This relies on no stream below 8
                    // having audio, since n is unsigned and the subtraction would wrap.
                    Step(table.SetSequenceNumber(true, n, 0, s, n - 8));
                }
            }
            // MIDI streams are told apart by subsequence instead: the sequence number is 0
            // throughout, and the subsequences of stream n get the number n, so those of stream 3
            // get 3.
            for (UInt32 s = 0; s < midi; ++s) {
                Step(table.SetSequenceNumber(true, n, 1, s, 0));
                UInt32 subsequences = 0;
                Step(RouteToChip(*this, true, n, [&](auto& chip, UInt32 id) {
                    return chip.GetNumSubsequences(true, id, 1, s, &subsequences);
                }));
                for (UInt32 j = 0; j < subsequences; ++j) Step(table.SetSubsequenceNumber(true, n, 1, s, j, n));
            }
        }
    } catch (long status) {
        return static_cast<OSStatus>(status);
    }

    // The default routing is one to one, FIFO k to entry k, and the same array serves the HB7 and
    // every LQ6 chip.
    UInt32 identity[CHB7TrDumpLQ6::kFifos];
    for (UInt32 k = 0; k < CHB7TrDumpLQ6::kFifos; ++k) identity[k] = k;
    table.SetHB7RxAudioOutFifoTable(identity);
    for (UInt32 i = 0; i < m_numLQ6; ++i) table.SetRxAudioOutFifoTable(i, identity);

    OSStatus result = InitTableUpdate();
    // InitTableUpdate returns without touching the validity quadlet when no quadlet differs. A
    // device that already stores these defaults but has the table marked invalid becomes valid
    // only through this call.
    if (result == noErr) result = InitTableValidate();
    // Needed for the same case: with nothing to write, InitTableUpdate does not clear the mark
    // itself.
    if (result == noErr) InitTableClearCorruption();
    return result;
}

// The HB7 chip's format and clock defaults into the init table; a failing setter throws its status.
void CHB7Transporter::RecoverHB7InitTableDefaults(const DefaultHB7Options& h) {
    CHB7TrInitTable& table = *m_initTable;
    Step(table.SetHB7DAInFormat(h.daInFormat));
    Step(table.SetHB7DAInBitSize(h.daInBitSize));
    Step(table.SetHB7ExtClockFormat(h.extClockFormat));
    Step(table.SetHB7ExtClockBitSize(h.extClockBitSize));
    Step(table.SetHB7ExtClockEnable(h.extClockEnable));
    Step(table.SetHB7AutoMute(h.autoMute));
    Step(table.SetHB7PCorrectEnable(h.pCorrectEnable));
    Step(table.SetHB7RxSYTDelayOffset(h.rxSYTDelayOffset));
}

// The LQ6 chip's clock and format defaults into the init table; a failing setter throws its status.
void CHB7Transporter::RecoverLQ6InitTableDefaults(UInt32 i, const DefaultLQ6Options& o) {
    // Table setters only, apart from the two counts asked for below; the chip itself is not set.
    // The index i is that of the LQ6 chip, as in InitializeInitTable.
    CHB7TrInitTable& table = *m_initTable;
    Step(table.SetSYTCopy(i, o.sytCopy));
    Step(table.SetAutoChannelReset(i, o.autoChannelReset));
    Step(table.SetPLLMCK(i, o.pllMCK));
    Step(table.SetPLLVCO(i, o.pllVCO));
    Step(table.SetBitClock(i, false, o.bitClockOutput));
    Step(table.SetBitClock(i, true, o.bitClockInput));
    Step(table.SetAutoMute(i, o.autoMute));
    for (bool side : {true, false}) {
        UInt32 interfaces = 0;
        // The number of interfaces comes from the transporter, not from the defaults, so one set
        // of options fits chips with different counts; every interface of a side gets the same
        // format.
        Step(GetNumDigitalAudio(i, side, &interfaces));
        for (UInt32 d = 0; d < interfaces; ++d) {
            Step(table.SetDAFormatLSBFirst(i, side, d, side ? o.inputLSBFirst : o.outputLSBFirst));
            Step(table.SetDAFormat4SeqPerLine(i, side, d, side ? o.inputFourPerLine : o.outputFourPerLine));
            Step(table.SetDAFormatBitSize(i, side, d, side ? o.inputBitSize : o.outputBitSize));
        }
    }
    Step(table.SetEWCKIEnable(i, o.ewckiEnable));
    Step(table.SetEWCKINormalize(i, o.ewckiNormalize));
    Step(table.SetWCKIPhase(i, o.wckiPhase));
    Step(table.SetWCKOPhase(i, o.wckoPhase));
    Step(table.SetRxSYTDelayOffset(i, o.rxSYTDelayOffset));
    UInt32 fifos = 0;
    // Here too the number of FIFOs is asked for, and they share a single default offset.
    Step(GetNumRxSYTFifo(i, &fifos));
    for (UInt32 k = 0; k < fifos; ++k) Step(table.SetReceiveDelayOffset(i, k, o.receiveDelayOffset));
}

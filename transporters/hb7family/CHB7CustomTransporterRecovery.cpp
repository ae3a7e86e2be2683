// CHB7CustomTransporter: recovering the concrete device's defaults into its init table and the device itself.
#include "CHB7.h"
#include "CHB7CustomTransporter.h"
#include "CHB7TrInitTable.h"
#include "CLQ6.h"
#include "CMetaTransporter.h"
#include "HB7Status.h"
#include "HB7StepChain.h"

using namespace hb7;

namespace {

// Resets a device to its defaults in two stages: the init table is filled, updated and validated,
// and only then do the EEPROM recovery, the termination and the firmware reboot follow. The first
// stage to fail ends the work, so a table that cannot be rebuilt does not lead to a reboot. The
// table stage walks the output streams and then the input streams, asks how many sequences each
// can carry and writes settings for that many.
constexpr UInt32 kAudio = 0;
constexpr UInt32 kMIDI = 1;
// A stream of MIDI sequences only asks for the bandwidth of six data blocks per packet.
constexpr UInt32 kMIDIOnlyBlocks = 6;
constexpr UInt32 kMIDIRate = 48000;
// The HB7's transmitter runs at single rate only.
constexpr UInt32 kHB7TransmitRate = 48000;

}  // namespace

OSStatus CHB7CustomTransporter::RecoverDefaultParametersCustom() {
    std::lock_guard model(m_modelMutex);  // the claim goes with the restart
    if (!IsUnderControl()) return kNotUnderControl;
    Stop(false);
    Stop(true);
    if (OSStatus status = RecoverDefaultInitTableParametersCustom(); status != noErr) return status;
    if (OSStatus status = HALEEPROMRecoverDefault(); status != noErr) return status;
    if (m_hb7 != nullptr) m_hb7->DumpRegisters();
    if (CLQ6* lq6 = GetLQ6(0); lq6 != nullptr) lq6->DumpRegisters();
    Terminate();
    const OSStatus status = RebootFirmware();
    // The rebooted device must be found and claimed again.
    if (status == noErr) CTransporter::ClearEnablerAddress();
    return status;
}

OSStatus CHB7CustomTransporter::RecoverDefaultInitTableParametersCustom() {
    // Checked before the first change, so a missing table or HB7 leaves everything as it was.
    if (m_initTable == nullptr || m_hb7 == nullptr) return kBadState;
    CHB7TrInitTable& table = *m_initTable;
    const DefaultParameters& p = GetDefaultParameters();
    const DefaultHB7Options& h = GetDefaultHB7Options();
    RecoverModelDependParamPreProc();
    try {
        RecoverHB7InitTableDefaults(h);

        if (m_model == kModelVTR05) {
            for (UInt32 i = 0; i < m_numLQ6; ++i) RecoverLQ6InitTableDefaults(i, GetDefaultLQ6Options());
        }

        Step(SetTransporterMode(p.mode, true));
        Step(table.SetSYTSynchChannel(p.syt));

        // Turns the out-parameter call into a plain value. A failure leaves through Step, so a
        // returned 0 means that the stream has no sequences of that type.
        auto maxSequences = [&](bool input, UInt32 n, UInt32 type, UInt32 rate) {
            UInt32 max = 0;
            Step(GetMaxSequences(input, n, type, rate, &max));
            return max;
        };
        for (UInt32 n = 0; n < m_numOutputStreams; ++n) {
            const UInt32 channel = p.firstChannel + n;
            const UInt32 audio = maxSequences(false, n, kAudio, p.rate);
            const UInt32 midi = maxSequences(false, n, kMIDI, kMIDIRate);
            UInt32 bandwidth = 0;
            if (p.computeBandwidth != 0) {
                // The last argument is the number of data blocks per packet, the rate divided by
                // 8000 packets a second and rounded up: 44100 gives 52099 / 8000 = 6, 48000 also
                // gives 6, and 96000 gives 12.
                bandwidth = audio != 0 ? CMetaTransporter::CalculateBandwidth(p.speed, p.overhead, audio + midi,
                                                                              (p.rate + 7999) / 8000)
                                       : CMetaTransporter::CalculateBandwidth(p.speed, p.overhead, midi, kMIDIOnlyBlocks);
            }
            Step(table.SetTARNBandwidthRequest(n, bandwidth));
            Step(table.SetTARNChannelRequest(n, channel));
            Step(table.SetOutputSpeed(n, p.speed));
            Step(table.SetOutputTransferDelay(n, p.delay));
            Step(table.SetBlockingMode(n, p.blocking != 0));
            Step(table.SetIsochChannel(false, n, channel));
            Step(table.SetSFC(false, n, n == 0 ? kHB7TransmitRate : p.rate));
            if (audio != 0) {
                // The count goes in before the data types, which are then written for sequences 0
                // to audio - 1.
                Step(table.SetNumSequences(false, n, kAudio, audio));
                for (UInt32 k = 0; k < audio; ++k) Step(table.SetSequenceDataType(false, n, kAudio, k, p.dataType));
            }
            if (midi != 0) Step(table.SetNumSequences(false, n, kMIDI, midi));
        }
        for (UInt32 n = 0; n < m_numInputStreams; ++n) {
            const UInt32 audio = maxSequences(true, n, kAudio, p.rate);
            const UInt32 midi = maxSequences(true, n, kMIDI, kMIDIRate);
            // The input streams are numbered with the HB7's first, so the stream number alone
            // decides which of the two default receive channels applies.
            Step(table.SetIsochChannel(true, n, n < m_numHB7InputStreams ? p.rxChannelHB7 : p.rxChannelLQ6));
            if (audio != 0) {
                Step(table.SetSFC(true, n, p.rate));
                for (UInt32 k = 0; k < audio; ++k) {
                    Step(table.SetSequenceDataType(true, n, kAudio, k, p.dataType));
                    Step(table.SetSequenceNumber(true, n, kAudio, k, n - m_numHB7InputStreams));
                }
            }
            for (UInt32 k = 0; k < midi; ++k) {
                Step(table.SetSequenceNumber(true, n, kMIDI, k, 0));
                UInt32 subsequences = 0;
                Step(GetNumSubsequences(true, n, kMIDI, k, &subsequences, m_cachingModeForGet));
                // The subsequence number is the stream number: the MIDI sequence of input stream 3
                // takes subsequence 3, so streams with sequence number 0 in common still pick
                // different subsequences.
                for (UInt32 j = 0; j < subsequences; ++j) Step(table.SetSubsequenceNumber(true, n, kMIDI, k, j, n));
            }
        }
    } catch (long status) {
        // A failed step ends up here with its status. The FIFO tables, the custom parameters and
        // the table update below are then skipped, and the settings already made are not undone.
        return static_cast<OSStatus>(status);
    }

    UInt32 identity[CHB7TrDumpLQ6::kFifos];
    // Entry k names FIFO k, so each stream reads from a FIFO of its own. The same array serves the
    // HB7 and the LQ6 chips.
    for (UInt32 k = 0; k < CHB7TrDumpLQ6::kFifos; ++k) identity[k] = k;
    table.SetHB7RxAudioOutFifoTable(identity);
    for (UInt32 i = 0; i < m_numLQ6; ++i) table.SetRxAudioOutFifoTable(i, identity);

    const DefaultCustomParams& c = GetDefaultPADICustomParams();
    SetWordClockMasterOnInitTable(c.wordClockMaster);
    SetDetectionFastOnInitTable(c.detectionFast);
    RecoverModelDependParamOnInitTable();

    OSStatus result = InitTableUpdate();
    if (result == noErr) result = InitTableValidate();
    // The corruption mark is cleared only when both the update and the validation have succeeded.
    if (result == noErr) InitTableClearCorruption();
    return result;
}

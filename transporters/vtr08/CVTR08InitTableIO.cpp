// CVTR08Transporter: the init-table image in the device: reading it, filling the table from the device, writing
// the quadlets that changed between the invalid and valid marks, and the default image. Also the Tarn-space
// registers read at initialisation.
#include <algorithm>
#include <cstring>

#include "ByteOrder.h"
#include "CLQ5.h"
#include "CVTR08InitTable.h"
#include "CVTR08Transporter.h"
#include "FirstFailure.h"
#include "InitTableImageFormat.h"
#include "MacErrors.h"
#include "TarnSentinels.h"
#include "TarnStatus.h"
#include "VTR08AddressMap.h"
#include "VTR08Tables.h"

using namespace vtr08;

namespace {

// Reads of the image move at most this many bytes per transaction, whatever the device would take.
constexpr UInt32 kInitTableReadChunk = 512;
// The two sequence types that the default image sets up. InitializeInitTable does not use them,
// but takes the types that GetSequenceTypeList reports.
constexpr UInt32 kAudio = 0;
constexpr UInt32 kMIDI = 1;

}  // namespace

// Fills m_initTableImage, the copy that InitTableUpdate compares against. After a failure the copy
// may hold new bytes up to the failing chunk and old ones behind it.
OSStatus CVTR08Transporter::InitTableRead() {
    const UInt32 limit = std::min(MaxPayload(), kInitTableReadChunk);
    // A boot-parameter space that ends before the image's place holds no image.
    const UInt32 spaceSize = GetSizeBootParamSpace();
    // The comparison comes before the subtraction because the sizes are unsigned and would wrap. A
    // space that ends 100 bytes past kInitTableOffset gives 100 bytes to read, or
    // kInitTableMaxBytes if that is less.
    UInt32 remaining = spaceSize > kInitTableOffset ? std::min(spaceSize - kInitTableOffset, kInitTableMaxBytes) : 0;
    UInt32 offset = 0;
    while (remaining > 0) {
        const UInt32 ask = std::min(remaining, limit);
        // Goes in as the number of bytes wanted and is then taken as the number read. A short read
        // is fine, since the next one starts where it ended.
        UInt32 size = ask;
        if (OSStatus status = ReadBlockWithRetry(GetAddressBootParamInitTable() + offset, &size, m_initTableImage + offset);
            status != noErr) {
            return status;
        }
        // Zero bytes would keep the loop running for ever, and more than was asked for could make
        // the unsigned remaining wrap.
        if (size == 0 || size > ask) return readErr;
        offset += size;
        remaining -= size;
    }
    return noErr;
}

// A failed read returns its status with *valid false. With noErr, false means that the flag was
// read and holds something other than the validity code.
OSStatus CVTR08Transporter::InitTableCheckValidity(bool* valid) {
    if (valid == nullptr) return paramErr;
    *valid = false;
    UInt8 flag = inittable::kInvalidityCode;
    if (OSStatus status = ReadBytes(GetAddressBootParamInitTableValidityFlag(), &flag, 1); status != noErr)
        return status;
    *valid = flag == inittable::kValidityCode;
    return noErr;
}

OSStatus CVTR08Transporter::WriteInitTableFlag(UInt8 flag) {
    return WriteBytes(GetAddressBootParamInitTableValidityFlag(), &flag, 1);
}

// Byte 0 of the local copy follows the device's mark only after the write succeeded, so that the
// copy does not claim a mark the device never took.
OSStatus CVTR08Transporter::InitTableValidate() {
    OSStatus status = WriteInitTableFlag(inittable::kValidityCode);
    if (status == noErr) m_initTableImage[0] = inittable::kValidityCode;
    return status;
}

// Writes the device's mark and leaves m_initTableImage[0] alone; InitTableUpdate changes that byte
// itself when it rewrites quadlet 0.
OSStatus CVTR08Transporter::InitTableInvalidate() { return WriteInitTableFlag(inittable::kInvalidityCode); }

// Sets a flag in this object only; nothing is written to the device.
OSStatus CVTR08Transporter::InitTableMarkCorruption() {
    m_initTableCorrupted = true;
    return noErr;
}

OSStatus CVTR08Transporter::InitTableClearCorruption() {
    m_initTableCorrupted = false;
    return noErr;
}

// Compares the table's image with the local copy, so unchanged quadlets cost no bus traffic. The
// order is fixed: invalid mark, changed quadlets, valid mark. A failure in between returns at
// once, before the valid mark is written.
OSStatus CVTR08Transporter::InitTableUpdate() {
    if (!IsUnderControl()) return kTarnDeviceNotOurs;
    if (!m_pInitTable) return kTarnBadState;
    const UInt32 size = m_pInitTable->GetDumpSize();
    // Must come before GetDumpData, which is not told how large the buffer is.
    if (size > kInitTableMaxBytes) return memFullErr;
    // The three spare bytes let the last quadlet be completed with zeros: a size of 258 rounds up
    // to 65 quadlets, or 260 bytes.
    UInt8 image[kInitTableMaxBytes + 3] = {};
    m_pInitTable->GetDumpData(image);
    const UInt32 quadlets = (size + 3) / 4;
    bool written = false;
    for (UInt32 q = 0; q < quadlets; ++q) {
        UInt8* bytes = image + 4 * q;
        if (std::memcmp(bytes, m_initTableImage + 4 * q, 4) == 0) continue;
        if (!written) {
            // The image is marked invalid while it changes, so that a device restarted meanwhile ignores it.
            if (OSStatus status = InitTableInvalidate(); status != noErr) return status;
            // Quadlet 0 contains the mark. Without this change, writing it would replace the
            // invalid mark before the remaining quadlets are in place.
            if (q == 0) bytes[0] = inittable::kInvalidityCode;
            written = true;
        }
        if (OSStatus status = WriteQuadletWithRetry(GetAddressBootParamInitTable() + 4 * q, QuadletFromBusBytes(bytes));
            status != noErr) {
            return status;
        }
        // Copied only after a successful write, so a quadlet that failed still differs and is
        // tried again by the next update.
        std::memcpy(m_initTableImage + 4 * q, bytes, 4);
    }
    // Nothing differed, so the device's mark and the corruption flag both stay as they were.
    if (!written) return noErr;
    // The new contents are in the device by now but are not marked valid, which the corruption
    // flag records.
    if (OSStatus status = InitTableValidate(); status != noErr) {
        InitTableMarkCorruption();
        return status;
    }
    return InitTableClearCorruption();
}

// Stops at the first failure, since each call depends on status still being noErr. The running
// state and the mode are not used afterwards; here only the status of those calls counts.
OSStatus CVTR08Transporter::InitializeTARNRegisters() {
    bool running = false;
    UInt32 mode = 0;
    OSStatus status = IsRunning(true, &running, false);
    if (status == noErr) status = IsRunning(false, &running, false);
    if (status == noErr) status = GetTransporterMode(&mode, false);
    for (UInt32 n = 0; status == noErr && n < m_numOutputStreams; ++n) {
        UInt32 bandwidth = 0, channel = 0, speed = 0, sequences = 0, rate = 0;
        status = GetTARNBandwidthRequest(n, &bandwidth, false);
        if (status == noErr) status = GetTARNChannelRequest(n, &channel, false);
        if (status == noErr) status = GetOutputSpeed(n, &speed, true);
        if (status == noErr) status = GetOutputNumSequences(n, &sequences, true);
        if (status == noErr) status = GetSFC(false, n, &rate, true);
        if (status == noErr) {
            // The two results are passed without a stream index, so every output stream hands over
            // the same pair of members.
            SpecurateOverheadAndMaxBlocks(bandwidth, sequences, SpeedToDataRate(speed), rate, &m_outputOverhead,
                                          &m_outputMaxDataBlocks);
        }
    }
    return status;
}

// Requires m_pInitTable to exist, as it is used unchecked. Each value is read with a getter and
// stored in the table only if step accepts the read. The device's image is not written here.
OSStatus CVTR08Transporter::InitializeInitTable() {
    CVTR08InitTable& table = *m_pInitTable;
    FirstFailure result;
    // The argument is evaluated before step runs, so the getters outside the loops are called even
    // after a failure. The loops over streams and sequences test result.status and stop.
    auto step = [&](OSStatus status) { return result.take(status); };
    UInt32 value = 0;
    bool running = false;
    if (step(GetTransporterMode(&value, true))) step(table.SetTARNTransporterMode(value));
    if (step(IsRunning(true, &running, true))) step(running ? table.Start(true) : table.Stop(true));
    if (step(IsRunning(false, &running, true))) step(running ? table.Start(false) : table.Stop(false));
    if (step(GetSYTSynchChannel(&value, true))) step(table.SetSYTSynchChannel(value));

    for (bool input : {false, true}) {
        const UInt32 streams = input ? m_numInputStreams : m_numOutputStreams;
        for (UInt32 n = 0; n < streams && result.status == noErr; ++n) {
            // These four values exist for outputs only; their setters in the table take no
            // direction.
            if (!input) {
                if (step(GetTARNBandwidthRequest(n, &value, true))) step(table.SetTARNBandwidthRequest(n, value));
                if (step(GetTARNChannelRequest(n, &value, true))) step(table.SetTARNChannelRequest(n, value));
                if (step(GetOutputSpeed(n, &value, true))) step(table.SetOutputSpeed(n, value));
                if (step(GetOutputTransferDelay(n, &value, true))) step(table.SetOutputTransferDelay(n, value));
            }
            // The table refuses an output channel above 63, so such a value read here ends the
            // filling with paramErr.
            if (step(GetIsochChannel(input, n, &value, true))) step(table.SetIsochChannel(input, n, value));
            if (step(GetEventType(input, n, &value, true))) step(table.SetEventType(input, n, value));
            if (step(GetSFC(input, n, &value, true))) step(table.SetSFC(input, n, value));
            std::vector<UInt32> types;
            step(GetSequenceTypeList(input, n, types));
            for (UInt32 type : types) {
                UInt32 count = 0;
                // Without a count there is nothing to walk through, so a failure leaves the loop
                // over the types.
                if (!step(GetNumSequences(input, n, type, &count, true)) ||
                    !step(table.SetNumSequences(input, n, type, count)))
                    break;
                for (UInt32 seq = 0; seq < count && result.status == noErr; ++seq) {
                    UInt32 subs = 0;
                    if (step(GetSequenceDataType(input, n, type, seq, &value, true)))
                        step(table.SetSequenceDataType(input, n, type, seq, value));
                    if (step(GetSequenceNumber(input, n, type, seq, &value, true)))
                        step(table.SetSequenceNumber(input, n, type, seq, value));
                    if (step(GetNumSubsequences(input, n, type, seq, &subs, true)))
                        step(table.SetNumSubsequences(input, n, type, seq, subs));
                    for (UInt32 sub = 0; sub < subs && result.status == noErr; ++sub) {
                        if (step(GetSubsequenceNumber(input, n, type, seq, sub, &value, true)))
                            step(table.SetSubsequenceNumber(input, n, type, seq, sub, value));
                    }
                }
            }
        }
    }

    // Shared by the reads below; each value is stored before the next getter overwrites it.
    UInt8 byte = 0;
    UInt32 word = 0;
    bool flag = false;
    SInt16 offset = 0;
    if (step(GetLQ5ExtClockFormat(&byte, true))) step(table.SetLQ5ExtClockFormat(byte));
    if (step(GetLQ5ExtClockBitSize(&word, true))) step(table.SetLQ5ExtClockBitSize(word));
    if (step(GetLQ5ExtClockEnable(&flag, true))) step(table.SetLQ5ExtClockEnable(flag));
    if (step(GetLQ5DAInFormat(&byte, true))) step(table.SetLQ5DAInFormat(byte));
    if (step(GetLQ5DAInBitSize(&word, true))) step(table.SetLQ5DAInBitSize(word));
    if (step(GetLQ5AutoMute(&byte, true))) step(table.SetLQ5AutoMute(byte));
    if (step(GetLQ5RxSYTDelayOffset(&offset, true))) step(table.SetLQ5RxSYTDelayOffset(offset));
    if (step(GetLQ5PLLMCK(&byte, true))) step(table.SetLQ5PLLMCK(byte));
    if (step(GetLQ5PLLVCO(&byte, true))) step(table.SetLQ5PLLVCO(byte));
    if (step(GetLQ5SYTCopy(&flag, true))) step(table.SetLQ5SYTCopy(flag));
    for (UInt32 index = 0; index < 8; ++index) {
        if (step(GetLQ5ReceiveDelayOffset(index, &offset, true))) step(table.SetLQ5ReceiveDelayOffset(index, offset));
    }
    return result.status;
}

// Puts the defaults into the table first and writes to the device only when every step succeeded.
OSStatus CVTR08Transporter::RecoverDefaultInitTableParameters() {
    if (!Ready()) return kTarnDeviceNotOurs;
    CVTR08InitTable& table = *m_pInitTable;
    const DefaultLQ5Options& o = kDefaultLQ5Options;
    FirstFailure result;
    auto step = [&](OSStatus s) { return result.take(s); };
    // A reference, not a copy, so the loop conditions below see a failure as soon as step records
    // it.
    const OSStatus& status = result.status;
    step(table.SetLQ5DAInFormat(o.daInFormat));
    step(table.SetLQ5DAInBitSize(o.daInBitSize));
    step(table.SetLQ5ExtClockFormat(o.extClockFormat));
    step(table.SetLQ5ExtClockBitSize(o.extClockBitSize));
    step(table.SetLQ5ExtClockEnable(o.extClockEnable));
    step(table.SetLQ5AutoMute(o.autoMute));
    step(table.SetLQ5RxSYTDelayOffset(o.rxSYTDelayOffset));
    step(table.SetLQ5PLLMCK(o.pllMCK));
    step(table.SetLQ5PLLVCO(o.pllVCO));
    step(table.SetLQ5SYTCopy(o.sytCopy));
    for (UInt32 index = 0; index < 8; ++index) step(table.SetLQ5ReceiveDelayOffset(index, o.receiveDelayOffset));

    const DefaultParam& d = kDefaultParam;
    step(table.SetTARNTransporterMode(d.transporterMode));
    step(table.SetSYTSynchChannel(d.sytSynchChannel));
    // Outputs get consecutive channels: if the first default were 4, output 1 would get 5. The
    // same number serves as channel request and as isochronous channel.
    UInt32 channel = d.firstOutputChannel;
    for (UInt32 n = 0; n < m_numOutputStreams && status == noErr; ++n, ++channel) {
        step(table.SetTARNBandwidthRequest(n, 0));
        step(table.SetTARNChannelRequest(n, channel));
        step(table.SetOutputSpeed(n, d.outputSpeed));
        step(table.SetOutputTransferDelay(n, d.outputTransferDelay));
        step(table.SetIsochChannel(false, n, channel));
        // Outputs are capped at 48000, so a default of 96000 would be stored as 48000. Inputs take
        // the default rate uncapped.
        step(table.SetSFC(false, n, std::min<UInt32>(d.sampleRate, 48000)));
        UInt32 count = 0;
        // A maximum of 0 means the stream has no sequences of this type, and its settings stay
        // untouched.
        if (step(GetMaxSequences(false, n, kAudio, &count)) && count != 0) {
            step(table.SetNumSequences(false, n, kAudio, count));
            for (UInt32 seq = 0; seq < count; ++seq) step(table.SetSequenceDataType(false, n, kAudio, seq, d.audioDataType));
        }
        if (step(GetMaxSequences(false, n, kMIDI, &count)) && count != 0) step(table.SetNumSequences(false, n, kMIDI, count));
    }
    for (UInt32 n = 0; n < m_numInputStreams && status == noErr; ++n) {
        step(table.SetIsochChannel(true, n, VelmorTarn::kNoIsochChannel));
        UInt32 audio = 0;
        if (step(GetNumSequences(true, n, kAudio, &audio, true)) && audio != 0) {
            step(table.SetSFC(true, n, d.sampleRate));
            for (UInt32 seq = 0; seq < audio; ++seq) {
                step(table.SetSequenceDataType(true, n, kAudio, seq, d.audioDataType));
                // Audio numbers start at 0 with input 1, so input 8 gets 7.
                step(table.SetSequenceNumber(true, n, kAudio, seq, n - 1));
            }
        }
        UInt32 midi = 0;
        if (step(GetNumSequences(true, n, kMIDI, &midi, true))) {
            for (UInt32 seq = 0; seq < midi; ++seq) {
                // MIDI numbers follow the audio ones: with nine inputs, input 0 gets 9 + 0 - 1 =
                // 8, the next after 7.
                step(table.SetSequenceNumber(true, n, kMIDI, seq, m_numInputStreams + n - 1));
                UInt32 subs = 0;
                if (step(GetNumSubsequences(true, n, kMIDI, seq, &subs, true))) {
                    for (UInt32 sub = 0; sub < subs; ++sub) step(table.SetSubsequenceNumber(true, n, kMIDI, seq, sub, n));
                }
            }
        }
    }
    // A failure so far leaves the device's image as it was, though the table may already hold some
    // of the defaults.
    if (status != noErr) return status;
    if (OSStatus s = InitTableUpdate(); s != noErr) return s;
    // Needed although InitTableUpdate validates too: when no quadlet differs, it returns without
    // writing the mark, and the device's mark could still be the invalid one.
    if (OSStatus s = InitTableValidate(); s != noErr) return s;
    return InitTableClearCorruption();
}

// CLQ5: stream parameters as register fields. Input stream 0 carries one MIDI sequence with one sub-sequence,
// inputs 1..8 one audio sequence each; the output carries up to 8 audio sequences and one MIDI sequence whose
// sequence numbers are fixed (audio s is s, MIDI s is the audio count + s).
#include <algorithm>

#include "CLQ5.h"
#include "CMetaTransporter.h"
#include "CVTR08Transporter.h"
#include "LQ5RegisterMap.h"
#include "MacErrors.h"
#include "TarnSentinels.h"
#include "TarnStatus.h"

using namespace lq5;

namespace {

constexpr UInt32 kInputStreams = 9;
constexpr UInt32 kAudio = 0;
constexpr UInt32 kMIDI = 1;
constexpr UInt32 kMaxOutputAudio = 8;
constexpr UInt32 kMaxOutputMIDI = 1;
constexpr UInt32 kMIDIDataType = 128;
constexpr UInt32 kMIDIInputRate = 48000;  // the MIDI input stream runs at the device's base rate
constexpr UInt32 kMaxInputSequenceNumber = 127;
constexpr UInt8 kSequenceNumberMask = 0x7F;
constexpr UInt8 kSubsequenceMask = 0x07;

// Guards the register arithmetic: inputBlock(n) is used only for an n that has passed this test,
// here or through a method that calls it. Inputs run 0 to 8 and the output has just stream 0. As n
// is unsigned, a negative number passed by mistake arrives as a huge one and is refused.
bool validStream(bool input, UInt32 n) { return input ? n < kInputStreams : n == 0; }

}  // namespace

// A zero byte stands for no channel. That is distinct from channel 0, because a real channel is
// stored through channelByte, which adds a marker bit; masking with kChannelMask takes the marker
// off again.
OSStatus CLQ5::GetSYTSynchChannel(UInt32* channel, bool cached) {
    if (channel == nullptr) return paramErr;
    UInt8 byte = 0;
    OSStatus status = GetRegisterData(kSYTSynchChannel, &byte, cached);
    if (status == noErr) *channel = byte == 0 ? VelmorTarn::kNoIsochChannel : UInt32{byte} & kChannelMask;
    return status;
}

OSStatus CLQ5::SetSYTSynchChannel(UInt32 channel) {
    return SetRegisterData(kSYTSynchChannel, channel == VelmorTarn::kNoIsochChannel ? 0 : channelByte(channel));
}

OSStatus CLQ5::GetOutputSpeed(UInt32* speed, bool cached) {
    if (speed == nullptr) return paramErr;
    UInt8 byte = 0;
    OSStatus status = GetRegisterData(kOutputSpeed, &byte, cached);
    if (status == noErr) *speed = CVTR08Transporter::DecodeSpeed(static_cast<UInt8>((byte >> 4) & 3));
    return status;
}

// Writes the whole register, leaving every bit outside the speed code zero: 100 gives 0x00 and 200
// gives 0x10. GetOutputSpeed looks at bits 4 and 5 and takes any code but 0 as 200.
OSStatus CLQ5::SetOutputSpeed(UInt32 speed) {
    return SetRegisterData(kOutputSpeed, static_cast<UInt8>(CVTR08Transporter::EncodeSpeed(speed) << 4));
}

// Input and output differ in what a zero byte means. An input reports kNoIsochChannel for it,
// while the output has no such state and reports a channel number in every successful case.
OSStatus CLQ5::GetIsochChannel(bool input, UInt32 n, UInt32* channel, bool cached) {
    if (!validStream(input, n) || channel == nullptr) return paramErr;
    UInt8 byte = 0;
    OSStatus status = GetRegisterData(input ? inputBlock(n) + kBlockChannel : kOutputChannel, &byte, cached);
    // The output's channel is always written with its channel bit: a remembered byte without it may be a read
    // that went wrong, and taken as channel 0 the enabler would hold channel 0 while the device transmits on its
    // own. The device is asked again; what it answers then stands.
    if (status == noErr && !input && (byte & kChannelBit) == 0 && cached)
        status = GetRegisterData(kOutputChannel, &byte, false);
    if (status != noErr) return status;
    *channel = input && byte == 0 ? VelmorTarn::kNoIsochChannel : UInt32{byte} & kChannelMask;
    return noErr;
}

OSStatus CLQ5::SetIsochChannel(bool input, UInt32 n, UInt32 channel) {
    if (!validStream(input, n)) return paramErr;
    if (!input) {
        // The output can't be detached from its channel: it needs a number from 0 to 63, and
        // anything larger is refused before the register is touched.
        if (channel > 63) return paramErr;
        return SetRegisterData(kOutputChannel, channelByte(channel));
    }
    const UInt32 block = inputBlock(n);
    UInt8 control = 0;
    GetRegisterData(block + kBlockControl, &control, true);
    if (channel == VelmorTarn::kNoIsochChannel) {
        // Reception is switched off before the channel is cleared. If that write fails the method
        // returns with the channel register untouched, so the stream is not left enabled with an
        // empty channel. The other control bits are kept.
        if ((control & kEnableBit) != 0) {
            if (OSStatus status = SetRegisterData(block + kBlockControl, static_cast<UInt8>(control & ~kEnableBit));
                status != noErr) {
                return status;
            }
        }
        return SetRegisterData(block + kBlockChannel, 0);
    }
    // The channel goes in first, so a stream that gets enabled below already has the right channel
    // to listen to. If this write fails, the enable bit is left as it was.
    if (OSStatus status = SetRegisterData(block + kBlockChannel, channelByte(channel)); status != noErr) return status;
    bool running = false;
    m_owner->IsRunning(true, &running, true);
    // A stream given a channel while the inputs are running joins them at once. When they are
    // stopped, or its enable bit is already set, the control register needs no write.
    if (running && (control & kEnableBit) == 0)
        return SetRegisterData(block + kBlockControl, static_cast<UInt8>(control | kEnableBit));
    return noErr;
}

OSStatus CLQ5::GetEventTypeList(bool input, UInt32 n, std::vector<UInt32>& list) {
    if (!validStream(input, n)) return paramErr;
    list.push_back(0);
    return noErr;
}

// Entries already in the list are kept: the MIDI input's single rate is added at the end, the two
// audio rates at the front.
OSStatus CLQ5::GetSFCList(bool input, UInt32 n, std::vector<UInt32>& list) {
    if (!validStream(input, n)) return paramErr;
    if (input && n == 0) list.push_back(kMIDIInputRate);
    else list.insert(list.begin(), {44100, 48000});
    return noErr;
}

// Input 0 is refused as well as numbers out of range, so the event type and rate methods must deal
// with the MIDI input themselves before they come here. They answer with its fixed values, type 0
// and 48000.
OSStatus CLQ5::FDFRegister(bool input, UInt32 n, UInt32* reg) const {
    if (!validStream(input, n) || (input && n == 0)) return paramErr;
    *reg = input ? inputBlock(n) + kBlockFDF : kOutputFDF;
    return noErr;
}

OSStatus CLQ5::ReadFDF(bool input, UInt32 n, UInt8* fdf, bool cached) {
    UInt32 reg = 0;
    if (OSStatus status = FDFRegister(input, n, &reg); status != noErr) return status;
    return GetRegisterData(reg, fdf, cached);
}

// Replaces the complete byte, so a caller that wants to change one half must supply the other half
// too. Passing a default for the half it isn't changing would overwrite the setting in the device.
OSStatus CLQ5::WriteFDF(bool input, UInt32 n, UInt32 rate, UInt32 type) {
    UInt32 reg = 0;
    if (OSStatus status = FDFRegister(input, n, &reg); status != noErr) return status;
    return SetRegisterData(reg, CMetaTransporter::EncodeFDF(rate, type));
}

OSStatus CLQ5::GetEventType(bool input, UInt32 n, UInt32* type, bool cached) {
    if (!validStream(input, n) || type == nullptr) return paramErr;
    if (input && n == 0) {
        *type = 0;
        return noErr;
    }
    UInt8 fdf = 0;
    OSStatus status = ReadFDF(input, n, &fdf, cached);
    if (status == noErr) *type = CMetaTransporter::DecodeEventType(fdf);
    return status;
}

OSStatus CLQ5::SetEventType(bool input, UInt32 n, UInt32 type) {
    if (!validStream(input, n)) return paramErr;
    if (input && n == 0) return type == 0 ? OSStatus{noErr} : paramErr;
    // The rate is decoded from the cached byte and encoded again next to the new type. With a
    // stream at 48000 and type 0, setting type 1 writes EncodeFDF(48000, 1). SetSFC does the same
    // the other way round, keeping the type.
    UInt32 rate = 0;
    GetSFC(input, n, &rate, true);
    return WriteFDF(input, n, rate, type);
}

OSStatus CLQ5::GetSFC(bool input, UInt32 n, UInt32* rate, bool cached) {
    if (!validStream(input, n) || rate == nullptr) return paramErr;
    if (input && n == 0) {
        *rate = kMIDIInputRate;
        return noErr;
    }
    UInt8 fdf = 0;
    OSStatus status = ReadFDF(input, n, &fdf, cached);
    if (status == noErr) *rate = CMetaTransporter::DecodeSFC(fdf);
    return status;
}

OSStatus CLQ5::SetSFC(bool input, UInt32 n, UInt32 rate) {
    if (!validStream(input, n)) return paramErr;
    if (input && n == 0) return rate == kMIDIInputRate ? OSStatus{noErr} : paramErr;
    UInt32 type = 0;
    GetEventType(input, n, &type, true);
    return WriteFDF(input, n, rate, type);
}

OSStatus CLQ5::GetSequenceTypeList(bool input, UInt32 n, std::vector<UInt32>& list) {
    if (!validStream(input, n)) return paramErr;
    if (input) list.push_back(n == 0 ? kMIDI : kAudio);
    else list.insert(list.begin(), {kAudio, kMIDI});
    return noErr;
}

// A type the stream doesn't carry is not an error but gives a count of 0. Asking input 3 for MIDI,
// or the output for a type other than audio and MIDI, returns noErr and 0.
OSStatus CLQ5::GetMaxSequences(bool input, UInt32 n, UInt32 type, UInt32* count) {
    if (!validStream(input, n) || count == nullptr) return paramErr;
    if (input) *count = (n == 0 && type == kMIDI) || (n > 0 && type == kAudio) ? 1 : 0;
    else *count = type == kAudio ? kMaxOutputAudio : type == kMIDI ? kMaxOutputMIDI : 0;
    return noErr;
}

OSStatus CLQ5::GetNumSequences(bool input, UInt32 n, UInt32 type, UInt32* count, bool cached) {
    // An input's count is fixed by its number, so no register is read and the cached flag has no
    // effect. The null check on count is made in GetMaxSequences.
    if (input) return GetMaxSequences(input, n, type, count);
    if (!validStream(input, n) || count == nullptr) return paramErr;
    UInt8 byte = 0;
    OSStatus status = noErr;
    // The count sits in the low four bits for audio and the low two for MIDI; the bits above
    // belong to something else and are masked off. Another type reads nothing and yields 0.
    if (type == kAudio) {
        status = GetRegisterData(kOutputAudioCount, &byte, cached);
        byte &= 0x0F;
    } else if (type == kMIDI) {
        status = GetRegisterData(kOutputMIDICount, &byte, cached);
        byte &= 0x03;
    }
    if (status == noErr) *count = byte;
    return status;
}

OSStatus CLQ5::SetNumSequences(bool input, UInt32 n, UInt32 type, UInt32 count) {
    if (!validStream(input, n)) return paramErr;
    if (input) {
        UInt32 max = 0;
        GetMaxSequences(input, n, type, &max);
        // Nothing can be changed on an input, so the call succeeds just when it asks for what is
        // there: 1 for the type the stream carries, 0 for another type.
        return count <= 1 && count == max ? OSStatus{noErr} : paramErr;
    }
    UInt8 audio = 0;
    UInt8 midi = 0;
    // Both bytes are needed whichever count is being set: one supplies the bits to preserve around
    // the new count, the other supplies the second term of the sum that goes into kOutputDBS.
    GetRegisterData(kOutputAudioCount, &audio, true);
    GetRegisterData(kOutputMIDICount, &midi, true);
    if (type == kAudio) {
        if (count > kMaxOutputAudio) return paramErr;
        OSStatus status = SetRegisterData(kOutputAudioCount, static_cast<UInt8>((audio & 0xF0) | count));
        // kOutputDBS must follow every change of a count, and is written after it only if that
        // write succeeded. With one MIDI sequence, setting 6 audio sequences stores 6 in the low
        // four bits of the count register and 1 + 6 = 7 here. Setting MIDI to 0 afterwards makes
        // it 6.
        if (status == noErr) status = SetRegisterData(kOutputDBS, static_cast<UInt8>((midi & 3) + count));
        return status;
    }
    if (type == kMIDI) {
        if (count > kMaxOutputMIDI) return paramErr;
        OSStatus status = SetRegisterData(kOutputMIDICount, static_cast<UInt8>((midi & 0xFC) | count));
        if (status == noErr) status = SetRegisterData(kOutputDBS, static_cast<UInt8>((audio & 0x0F) + count));
        return status;
    }
    return count == 0 ? OSStatus{noErr} : paramErr;
}

// Input numbers are free up to 127, the largest value the seven-bit field holds. Output numbers
// follow from position: 8 audio sequences take 0 to 7, so the MIDI sequence reaches 8 at most.
OSStatus CLQ5::GetMaxSequenceNumber(bool input, UInt32 n, UInt32 type, UInt32* number) {
    if (!validStream(input, n) || number == nullptr) return paramErr;
    if (input) *number = kMaxInputSequenceNumber;
    else if (type == kAudio) *number = kMaxOutputAudio - 1;
    else if (type == kMIDI) *number = kMaxOutputAudio;
    else return paramErr;
    return noErr;
}

// Accepts seq from 0 to count - 1, using the cached count. For the output this imposes an order of
// calls: SetNumSequences has to come before the methods that describe a sequence. With an audio
// count of 2, sequence 2 is refused until the count is raised.
OSStatus CLQ5::CheckSequence(bool input, UInt32 n, UInt32 type, UInt32 seq) {
    UInt32 count = 0;
    if (OSStatus status = GetNumSequences(input, n, type, &count, true); status != noErr) return status;
    return seq < count ? OSStatus{noErr} : paramErr;
}

OSStatus CLQ5::GetSequenceDataTypeList(bool input, UInt32 n, UInt32 type, UInt32 seq, std::vector<UInt32>& list) {
    if (OSStatus status = CheckSequence(input, n, type, seq); status != noErr) return status;
    if ((input && n == 0) || (!input && type == kMIDI)) list.push_back(kMIDIDataType);
    else if (input || type == kAudio) list.insert(list.end(), {0, 64});
    else return kTarnBadState;
    return noErr;
}

OSStatus CLQ5::GetSequenceDataType(bool input, UInt32 n, UInt32 type, UInt32 seq, UInt32* value, bool cached) {
    if (value == nullptr) return paramErr;
    if (OSStatus status = CheckSequence(input, n, type, seq); status != noErr) return status;
    if ((input && n == 0) || (!input && type == kMIDI)) {
        *value = kMIDIDataType;
        return noErr;
    }
    if (!input && type != kAudio) return kTarnBadState;
    UInt8 label = 0;
    // The output has one data type register for its audio sequences, so they share an answer and
    // seq matters just for the range check. A label outside the known ranges comes back as
    // 0xFFFFFFFF with noErr.
    OSStatus status = GetRegisterData(input ? inputBlock(n) + kBlockDataType : kOutputDataType, &label, cached);
    if (status == noErr) *value = CVTR08Transporter::DecodeLabel(label);
    return status;
}

OSStatus CLQ5::SetSequenceDataType(bool input, UInt32 n, UInt32 type, UInt32 seq, UInt32 value) {
    if (OSStatus status = CheckSequence(input, n, type, seq); status != noErr) return status;
    if ((input && n == 0) || (!input && type == kMIDI)) return value == kMIDIDataType ? OSStatus{noErr} : paramErr;
    if (!input && type != kAudio) return kTarnBadState;
    // The low byte of the value is the label itself: 64 is stored as 0x40, which DecodeLabel reads
    // back as 64. On the output, setting one audio sequence changes the type of the others too.
    return SetRegisterData(input ? inputBlock(n) + kBlockDataType : kOutputDataType, static_cast<UInt8>(value & 0xFF));
}

OSStatus CLQ5::GetSequenceNumber(bool input, UInt32 n, UInt32 type, UInt32 seq, UInt32* value, bool cached) {
    if (value == nullptr) return paramErr;
    if (OSStatus status = CheckSequence(input, n, type, seq); status != noErr) return status;
    if (input) {
        if (type != kAudio && type != kMIDI) return kTarnBadState;
        UInt8 byte = 0;
        OSStatus status = GetRegisterData(inputBlock(n) + kBlockSequence, &byte, cached);
        if (status == noErr) *value = byte & kSequenceNumberMask;
        return status;
    }
    if (type == kAudio) {
        *value = seq;
        return noErr;
    }
    if (type != kMIDI) return kTarnBadState;
    // MIDI comes right after the audio sequences, so its number moves when their count does: with
    // 6 audio sequences MIDI sequence 0 has number 6, with 8 it has number 8.
    UInt32 audio = 0;
    OSStatus status = GetNumSequences(false, n, kAudio, &audio, cached);
    if (status == noErr) *value = audio + seq;
    return status;
}

OSStatus CLQ5::SetSequenceNumber(bool input, UInt32 n, UInt32 type, UInt32 seq, UInt32 value) {
    if (OSStatus status = CheckSequence(input, n, type, seq); status != noErr) return status;
    if (type != kAudio && type != kMIDI) return kTarnBadState;
    if (input)
        return SetRegisterData(inputBlock(n) + kBlockSequence, static_cast<UInt8>(value & kSequenceNumberMask));
    // No register holds an output sequence number. The call can merely confirm the number that
    // position already dictates, and any other value is refused.
    UInt32 fixed = 0;
    GetSequenceNumber(input, n, type, seq, &fixed, true);
    return value == fixed ? OSStatus{noErr} : paramErr;
}

// The answer is 1 for any sequence that passes CheckSequence; a sequence beyond the current count
// gives an error and leaves count untouched. SetNumSubsequences relies on this and so accepts
// nothing but 1.
OSStatus CLQ5::GetMaxSubsequences(bool input, UInt32 n, UInt32 type, UInt32 seq, UInt32* count) {
    if (count == nullptr) return paramErr;
    if (OSStatus status = CheckSequence(input, n, type, seq); status != noErr) return status;
    if (!input && type != kAudio && type != kMIDI) return kTarnBadState;
    *count = 1;
    return noErr;
}

OSStatus CLQ5::GetNumSubsequences(bool input, UInt32 n, UInt32 type, UInt32 seq, UInt32* count) {
    return GetMaxSubsequences(input, n, type, seq, count);
}

OSStatus CLQ5::SetNumSubsequences(bool input, UInt32 n, UInt32 type, UInt32 seq, UInt32 count) {
    UInt32 max = 0;
    if (OSStatus status = GetMaxSubsequences(input, n, type, seq, &max); status != noErr) return status;
    return count == max ? OSStatus{noErr} : paramErr;
}

// A register is read in one case, the MIDI input. Elsewhere the number is fixed: the output
// returns sub itself, which the range check has already limited to 0, and an audio input returns
// 0.
OSStatus CLQ5::GetSubsequenceNumber(bool input, UInt32 n, UInt32 type, UInt32 seq, UInt32 sub, UInt32* value,
                                    bool cached) {
    if (value == nullptr) return paramErr;
    UInt32 count = 0;
    if (OSStatus status = GetNumSubsequences(input, n, type, seq, &count); status != noErr) return status;
    if (sub >= count) return paramErr;
    if (!input) {
        *value = sub;
        return noErr;
    }
    if (type == kAudio) {
        *value = 0;
        return noErr;
    }
    if (type != kMIDI) return kTarnBadState;
    UInt8 byte = 0;
    OSStatus status = GetRegisterData(kMIDIInputBlock + kBlockSubsequence, &byte, cached);
    if (status == noErr) *value = byte & kSubsequenceMask;
    return status;
}

OSStatus CLQ5::SetSubsequenceNumber(bool input, UInt32 n, UInt32 type, UInt32 seq, UInt32 sub, UInt32 value) {
    UInt32 count = 0;
    if (OSStatus status = GetNumSubsequences(input, n, type, seq, &count); status != noErr) return status;
    if (sub >= count) return paramErr;
    if (!input) return value == sub ? OSStatus{noErr} : paramErr;
    if (type == kAudio) return value == 0 ? OSStatus{noErr} : paramErr;
    if (type != kMIDI) return kTarnBadState;
    // The number occupies the low three bits, so the remembered byte is fetched to keep the upper
    // five. With 0x85 in the register, a value of 3 writes 0x83. Values above 7 lose their higher
    // bits: 10 is stored as 2.
    UInt8 byte = 0;
    GetRegisterData(kMIDIInputBlock + kBlockSubsequence, &byte, true);
    return SetRegisterData(kMIDIInputBlock + kBlockSubsequence,
                           static_cast<UInt8>((byte & ~UInt32{kSubsequenceMask}) | (value & kSubsequenceMask)));
}

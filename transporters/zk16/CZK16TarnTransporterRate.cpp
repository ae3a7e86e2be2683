// CZK16TarnTransporter: the card's rates. The chips change rate as the family changes them, with the card's own
// data format: at single speed in the ZK16 mode the LQ6's digital-audio lines carry four sequences each (16
// channels), otherwise one (8 channels), with the bit clock and the external word-clock normalisation to match.
// Around a change of output stream 1's rate the plug counts come down to what the new rate carries first and
// follow it after.
#include <algorithm>
#include <iterator>

#include "CLQ6.h"
#include "CZK16TarnTransporter.h"
#include "FirstFailure.h"
#include "HB7Status.h"
#include "ZK16Tables.h"

using namespace zk16;

namespace {

constexpr UInt32 kAudio = 0;
constexpr UInt32 kMIDI = 1;
constexpr char kAudioType = 'A';
constexpr bool kOutputSide = false;
constexpr bool kInputSide = true;
// The LQ6 counts the external word clock against its sample clock: two sample periods per word-clock period at
// single speed, one at double speed.
constexpr SInt8 kEWCKINormalizeSingle = -2;
constexpr SInt8 kEWCKINormalizeDouble = -1;
// Receive sub-streams an LQ6 runs: all 32 up to 48000 Hz, the first 16 above (half its FIFOs).
constexpr UInt32 kLQ6SubStreamsSingle = 32;
constexpr UInt32 kLQ6SubStreamsDouble = 16;

}  // namespace

bool CZK16TarnTransporter::IsSupportSFC(UInt32 sfc) const {
    if (m_currentMode == kModeZK16) {
        return std::ranges::find(aZK16TarnSFCListOrgZK16, sfc) != std::end(aZK16TarnSFCListOrgZK16);
    }
    return std::ranges::find(aZK16TarnSFCListOrgZK8, sfc) != std::end(aZK16TarnSFCListOrgZK8);
}

bool CZK16TarnTransporter::CheckDoubleFS(UInt32 sfc) { return sfc > kSingleSpeedLimit; }

UInt32 CZK16TarnTransporter::ChannelLimit(UInt32 sfc) const {
    return CheckDoubleFS(sfc) || m_currentMode == kModeZK8 ? kHalfAudioChannels : kMaxAudioChannels;
}

OSStatus CZK16TarnTransporter::GetSFCList(bool input, UInt32 id, std::vector<UInt32>& rates) {
    try {
        std::vector<UInt32> all;
        if (OSStatus status = CHB7Transporter::GetSFCList(input, id, all); status != noErr) return status;
        rates.clear();
        std::ranges::copy_if(all, std::back_inserter(rates), [this](UInt32 sfc) { return IsSupportSFC(sfc); });
        return noErr;
    } catch (...) {
        return hb7::kNoMemory;
    }
}

OSStatus CZK16TarnTransporter::GetSFCListByClockType(bool input, bool, UInt32 id, std::vector<UInt32>& rates) {
    return GetSFCList(input, id, rates);
}

OSStatus CZK16TarnTransporter::Get_dtPlay(UInt32 rate, UInt32* ticks) {
    if (ticks == nullptr || std::ranges::find(aZK16TarnSFCListOrgZK16, rate) == std::end(aZK16TarnSFCListOrgZK16)) {
        return hb7::kParamError;
    }
    *ticks = 0;
    return noErr;
}

OSStatus CZK16TarnTransporter::Get_dtHost(UInt32 rate, UInt32* ticks) { return Get_dtPlay(rate, ticks); }

// --- The rate change ---

OSStatus CZK16TarnTransporter::SetSFC(bool input, UInt32 id, UInt32 sfc, bool cached) {
    if (!IsSupportSFC(sfc)) return hb7::kParamError;
    bool same = false;
    if (cached) {
        UInt32 current = 0;
        if (OSStatus status = GetSFC(input, id, &current, true); status != noErr) return status;
        same = current == sfc;
    }
    RunningDirections stopped;
    if (!same) {
        if (OSStatus status = StopRunningDirections(&stopped); status != noErr) {
            RestartDirections(stopped);
            return status;
        }
    }
    FirstFailure result;
    result.take(input ? SetInputSFC(id, sfc, cached) : SetOutputSFC(id, sfc, cached));
    result.take(RestartDirections(stopped));
    return result.status;
}

OSStatus CZK16TarnTransporter::SetOutputSFC(UInt32 id, UInt32 sfc, bool cached) {
    if (id >= m_numOutputStreams) return hb7::kParamError;
    if (id == 1 && CheckDoubleFS(sfc) && m_currentMode != kModeZK16) return hb7::kParamError;
    const bool change = id != 0 && sfc != m_outputSFC;
    if (change) SetNumPlugsPre(sfc);
    if (OSStatus status = SetSFCBase(false, id, sfc, cached); status != noErr) return status;
    if (!change) return noErr;
    const OSStatus plugs = SetNumPlugsPost(sfc);
    m_outputSFC = sfc;
    m_doubleSpeed = CheckDoubleFS(sfc);
    return plugs;
}

OSStatus CZK16TarnTransporter::SetInputSFC(UInt32 id, UInt32 sfc, bool cached) {
    if (id != 0 && CheckDoubleFS(sfc) && m_currentMode != kModeZK16) return hb7::kParamError;
    return SetSFCBase(true, id, sfc, cached);
}

// The family's rate change; the card's data format comes in through the two steps below.
OSStatus CZK16TarnTransporter::SetSFCBase(bool input, UInt32 id, UInt32 sfc, bool cached) {
    return CHB7Transporter::SetSFC(input, id, sfc, cached);
}

// Before the chips take the rate: the data format of every LQ6 for a stream the chips carry.
OSStatus CZK16TarnTransporter::PrepareChipsForRate(bool input, UInt32 id, UInt32 sfc, bool cached) {
    const bool onLQ6 = input ? id >= m_numHB7InputStreams : id != 0;
    if (!onLQ6) return noErr;
    const bool zk16Mode = m_currentMode == kModeZK16;
    for (UInt32 chip = 0; chip < m_numLQ6; ++chip) {
        bool fourPerLine = false;
        if (OSStatus status = GetDAFormat4SeqPerLine(chip, kOutputSide, 0, &fourPerLine, true); status != noErr) {
            return status;
        }
        if (CheckDoubleFS(sfc)) {
            if (!zk16Mode) return hb7::kParamError;
            if (OSStatus status = SetDAFormat4SeqPerLineAll(chip, false, cached); status != noErr) return status;
            if (OSStatus status = SetEWCKINormalize(chip, kEWCKINormalizeDouble, cached); status != noErr) {
                return status;
            }
            continue;
        }
        if (fourPerLine != zk16Mode) {
            if (OSStatus status = SetDAFormat4SeqPerLineAll(chip, zk16Mode, cached); status != noErr) return status;
        }
        if (OSStatus status = SetEWCKINormalize(chip, kEWCKINormalizeSingle, cached); status != noErr) return status;
    }
    return noErr;
}

// The chip's transmitter takes the rate as in the family; it then carries no more sequences than the rate allows.
OSStatus CZK16TarnTransporter::SetChipTransmitterRate(UInt32 chip, UInt32 sfc) {
    CHB7Transporter::SetChipTransmitterRate(chip, sfc);
    CLQ6* lq6 = GetLQ6(chip);
    UInt32 count = 0;
    UInt32 max = 0;
    if (OSStatus status = lq6->GetNumSequences(false, 0, kAudio, &count, true); status != noErr) return status;
    if (OSStatus status = GetMaxSequences(false, chip + 1, kAudio, sfc, &max); status != noErr) return status;
    return count > max ? lq6->SetNumSequences(false, 0, kAudio, max) : noErr;
}

OSStatus CZK16TarnTransporter::SetDAFormat4SeqPerLineAll(UInt32 chip, bool fourPerLine, bool cached) {
    for (bool side : {kOutputSide, kInputSide}) {
        UInt32 lines = 0;
        if (OSStatus status = GetNumDigitalAudio(chip, side, &lines); status != noErr) return status;
        for (UInt32 n = 0; n < lines; ++n) {
            if (OSStatus status = SetDAFormat4SeqPerLine(chip, side, n, fourPerLine, cached); status != noErr) {
                return status;
            }
        }
    }
    if (OSStatus status = SetBitClock(chip, kOutputSide, fourPerLine, m_cachingModeForSet); status != noErr) {
        return status;
    }
    return SetBitClock(chip, kInputSide, fourPerLine, m_cachingModeForSet);
}

// --- Plug counts around a change of the output rate ---

// Before: every input stream keeps only what the new rate carries, and the channel maps come down to it.
OSStatus CZK16TarnTransporter::SetNumPlugsPre(UInt32 sfc) {
    OSStatus last = noErr;
    for (UInt32 n = 0; n < m_numInputStreams; ++n) {
        std::vector<UInt32> types;
        if (last = GetSequenceTypeList(true, n, types); last != noErr) continue;
        for (UInt32 type : types) {
            if (type == kMIDI) {
                last = CHB7Transporter::SetNumSequences(true, n, kMIDI, n < m_numHB7InputStreams ? 1 : 0, true);
            } else if (type == kAudio && n >= m_numHB7InputStreams) {
                last = FitInputToRate(n, sfc);
            }
        }
    }
    SetChannelProperties(sfc);
    return last;
}

// One LQ6 receive stream before an output rate change: one sequence of one sub-sequence while the new rate
// carries its channel and its chip's transmitter carries audio, else none. Sub-streams the current rate does not
// run are left alone.
OSStatus CZK16TarnTransporter::FitInputToRate(UInt32 n, UInt32 sfc) {
    UInt32 chip = 0;
    UInt32 sub = 0;
    RxIsochIDToLQ6Index(n, &chip, &sub);
    UInt32 current = 0;
    if (GetSFC(true, n, &current, true) != noErr) return CHB7Transporter::SetNumSequences(true, n, kAudio, 0, true);
    if (sub >= (CheckDoubleFS(current) ? kLQ6SubStreamsDouble : kLQ6SubStreamsSingle)) return noErr;
    UInt32 outputMax = 0;
    const bool carried =
        sub < ChannelLimit(sfc) && GetMaxSequences(false, chip + 1, kAudio, &outputMax) == noErr && outputMax != 0;
    if (!carried) return CHB7Transporter::SetNumSequences(true, n, kAudio, 0, true);
    if (OSStatus status = CHB7Transporter::SetNumSequences(true, n, kAudio, 1, true); status != noErr) return status;
    return CHB7Transporter::SetNumSubsequences(true, n, kAudio, 0, 1, true);
}

// After: the receive sub-streams of the upper half come back as far as the rate carries them, output stream 0
// carries the MIDI port, the LQ6 transmitters no more audio than the rate allows, and the output follows the
// channel selection.
OSStatus CZK16TarnTransporter::SetNumPlugsPost(UInt32 sfc) {
    OSStatus last = noErr;
    for (UInt32 n = m_numHB7InputStreams; n < m_numInputStreams; ++n) {
        UInt32 chip = 0;
        UInt32 sub = 0;
        UInt32 current = 0;
        RxIsochIDToLQ6Index(n, &chip, &sub);
        if (sub < kLQ6SubStreamsDouble || GetSFC(true, n, &current, true) != noErr) continue;
        const bool carried = sub < ChannelLimit(sfc);
        last = SetNumSequences(true, n, kAudio, carried ? 1 : 0, true);
        if (carried && last == noErr) last = SetNumSubsequences(true, n, kAudio, 0, 1, true);
    }
    for (UInt32 n = 0; n < m_numOutputStreams; ++n) {
        std::vector<UInt32> types;
        if (last = GetSequenceTypeList(true, n, types); last != noErr) continue;
        for (UInt32 type : types) {
            if (type == kMIDI) {
                last = SetNumSequences(false, n, kMIDI, n == 0 ? 1 : 0, true);
                if (n == 0 && last == noErr) last = SetNumSubsequences(false, n, kMIDI, 0, 1, true);
            } else if (type == kAudio) {
                last = FitOutputToRate(n);
            }
        }
    }
    return SetOutputSequencesFromChanMask();
}

OSStatus CZK16TarnTransporter::FitOutputToRate(UInt32 n) {
    if (n == 0) return SetNumSequences(false, 0, kAudio, 0, true);
    UInt32 count = 0;
    UInt32 max = 0;
    if (OSStatus status = GetNumSequences(false, n, kAudio, &count, true); status != noErr) return status;
    if (OSStatus status = GetMaxSequences(false, n, kAudio, &max); status != noErr) return status;
    return count > max ? SetNumSequences(false, n, kAudio, max, true) : noErr;
}

void CZK16TarnTransporter::SetChannelProperties(UInt32 sfc) {
    const UInt32 max = ChannelLimit(sfc);
    m_inputChannelMap.setMaxChanCount(kAudioType, max);
    m_outputChannelMap.setMaxChanCount(kAudioType, max);
    if (m_followMaximum) m_outputChannelMap.setSelChanCount(kAudioType, max);
}

// Each input stream of the card carries one channel of its own, so only the output stream follows the selection.
OSStatus CZK16TarnTransporter::SetOutputSequencesFromChanMask() {
    if (!m_initialized) return noErr;
    return SetNumSequences(false, 1, kAudio, m_outputChannelMap.getSelChannelRange(), true);
}

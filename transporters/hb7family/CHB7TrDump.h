// The blocks of an HB7-family init table (format in HB7DumpFormat.h), one class per part of the device: the
// master bit of the output port, the HB7, each LQ6 chip, the Tarn-space requests and the end mark. Each keeps the
// values its block replays, with the defaults of a device nobody has configured yet, and renders its block from
// its constant template (HB7DumpTemplates.h) into a buffer the caller provides. Setters store a value only
// where the block has a place for it and ignore the rest; they never touch the device.
//
// Every chip and Tarn block is based on an address whose low 16 bits are 0 (a chip's register window, the Tarn
// space), so a record's address is the base's bits 47-16 with the register offset below; a base that breaks
// this raises a parameter error at construction.
#pragma once

#include "CHB7Transporter.h"
#include "HB7DumpFormat.h"
#include "MacTypes.h"

class CHB7TrDumpMaster {
public:
    explicit CHB7TrDumpMaster(UInt64 base) : m_base(base) {}
    virtual ~CHB7TrDumpMaster() = default;

    virtual UInt32 GetSize() const;
    virtual void GetImage(UInt8* out) const;
    virtual void SetMaster(bool master) { m_master = master; }

protected:
    UInt64 m_base;
    bool m_master = true;
};

// What the HB7 and each LQ6 chip keep alike: the block base, the start flags and the output stream's settings.
class CHB7TrDumpChip {
public:
    virtual ~CHB7TrDumpChip() = default;

    virtual void Start(bool input) { (input ? m_inputStarted : m_outputStarted) = true; }
    virtual void Stop(bool input) { (input ? m_inputStarted : m_outputStarted) = false; }
    virtual void SetSYTSynchChannel(UInt32 channel) { m_sytSynchChannel = channel; }
    virtual void SetOutputSpeed(UInt32 speed) { m_outputSpeed = speed; }
    virtual void SetTransferDelay(UInt16 delay) { m_transferDelay = delay; }
    virtual void SetBlockingMode(bool on) { m_blockingMode = on; }
    virtual void SetRxSYTDelayOffset(SInt16 offset) { m_rxSYTDelayOffset = offset; }

protected:
    explicit CHB7TrDumpChip(UInt64 base) : m_base(base) { hb7::RequireBlockBase(base); }

    UInt64 m_base;
    UInt32 m_sytSynchChannel = 2;
    bool m_outputStarted = true;
    bool m_blockingMode = true;
    UInt32 m_outputSpeed = 400;
    UInt16 m_transferDelay = 0x29DD;
    UInt32 m_outputChannel = 0;
    UInt32 m_outputEventType = 0;
    UInt32 m_outputSFC = 48000;
    bool m_inputStarted = true;
    SInt16 m_rxSYTDelayOffset = 0;
};

class CHB7TrDumpHB7 : public CHB7TrDumpChip {
public:
    CHB7TrDumpHB7(UInt64 base, CHB7Transporter::EModel model);
    virtual ~CHB7TrDumpHB7() = default;

    virtual UInt32 GetSizeInitialize() const;
    virtual UInt32 GetSizeSetting() const;
    virtual UInt32 GetSizeStarting() const;
    virtual void GetImageInitialize(UInt8* out) const;
    virtual void GetImageSetting(UInt8* out) const;
    virtual void GetImageStarting(UInt8* out) const;
    // The HB7's own stream ids: receive 0-7 MIDI, 8-15 audio; transmit 0.
    virtual void SetIsochChannel(bool input, UInt32 id, UInt32 channel);
    virtual void SetEventType(bool input, UInt32 id, UInt32 type);
    virtual void SetSFC(bool input, UInt32 id, UInt32 rate);
    virtual void SetNumSequences(bool input, UInt32 id, UInt32 seqType, UInt32 count);
    virtual void SetSequenceDataType(bool input, UInt32 id, UInt32 seqType, UInt32 seq, UInt32 type);
    virtual void SetSequenceNumber(bool input, UInt32 id, UInt32 seqType, UInt32 seq, UInt32 number);
    virtual void SetNumSubsequences(bool input, UInt32 id, UInt32 seqType, UInt32 seq, UInt32 count);
    virtual void SetSubsequenceNumber(bool input, UInt32 id, UInt32 seqType, UInt32 seq, UInt32 sub, UInt32 number);
    virtual void SetRxAudioOutFifoTable(const UInt32 table[8]);
    virtual void SetExtClockFormat(UInt8 format) { m_extClockFormat = format; }
    virtual void SetExtClockBitSize(UInt32 bits) { m_extClockBitSize = bits; }
    virtual void SetExtClockEnable(bool on) { m_extClockEnable = on; }
    virtual void SetDAInFormat(UInt8 format) { m_daInFormat = format; }
    virtual void SetDAInBitSize(UInt32 bits) { m_daInBitSize = bits; }
    virtual void SetAutoMute(UInt8 value) { m_autoMute = value; }
    virtual void SetPCorrectEnable(bool on) { m_pCorrectEnable = on; }
    virtual void GetImageSettingVTR04(UInt8* out) const;
    virtual void GetImageSettingVTR05(UInt8* out) const;

    static constexpr UInt32 kInputStreams = 16;
    static constexpr UInt32 kMIDIFifos = 8;
    static constexpr UInt32 kAudioFifos = 8;

protected:
    bool m_model3;
    bool m_drq3;
    UInt32 m_outputMIDISequences = 8;
    UInt32 m_outputAudioSequences;
    UInt32 m_outputDataType = 64;
    UInt32 m_inputChannel[kInputStreams];
    UInt32 m_inputEventType[kAudioFifos];
    UInt32 m_inputSFC[kAudioFifos];
    UInt32 m_inputDataType[kAudioFifos];
    UInt32 m_inputSequenceNumber[kInputStreams];
    UInt32 m_inputSubsequenceNumber[kMIDIFifos];
    UInt32 m_outFifoTable[kAudioFifos];
    UInt8 m_extClockFormat;
    UInt32 m_extClockBitSize;
    bool m_extClockEnable;
    UInt8 m_daInFormat;
    UInt32 m_daInBitSize;
    UInt8 m_autoMute;
    bool m_pCorrectEnable;

private:
    void RenderMIDIFifos(hb7::DumpBlockWriter& block) const;
};

class CHB7TrDumpLQ6 : public CHB7TrDumpChip {
public:
    explicit CHB7TrDumpLQ6(UInt64 base);
    virtual ~CHB7TrDumpLQ6() = default;

    virtual UInt32 GetSizeInitialize() const;
    virtual UInt32 GetSizeSetting() const;
    virtual UInt32 GetSizeStarting() const;
    virtual void GetImageInitialize(UInt8* out) const;
    virtual void GetImageSetting(UInt8* out) const;
    virtual void GetImageStarting(UInt8* out) const;
    // The chip's own indexes: a receive FIFO 0-31; transmit 0.
    virtual void SetIsochChannel(bool input, UInt32 index, UInt32 channel);
    virtual void SetEventType(bool input, UInt32 index, UInt32 type);
    virtual void SetSFC(bool input, UInt32 index, UInt32 rate);
    virtual void SetNumSequences(bool input, UInt32 index, UInt32 seqType, UInt32 count);
    virtual void SetSequenceDataType(bool input, UInt32 index, UInt32 seqType, UInt32 seq, UInt32 type);
    virtual void SetSequenceNumber(bool input, UInt32 index, UInt32 seqType, UInt32 seq, UInt32 number);
    virtual void SetNumSubsequences(bool input, UInt32 index, UInt32 seqType, UInt32 seq, UInt32 count);
    virtual void SetSubsequenceNumber(bool input, UInt32 index, UInt32 seqType, UInt32 seq, UInt32 sub,
                                      UInt32 number);
    virtual void SetRxAudioOutFifoTable(const UInt32 table[32]);
    virtual void SetBitClock(bool input, bool on) { (input ? m_bitClockInput : m_bitClockOutput) = on; }
    virtual void SetSYTCopy(bool on) { m_sytCopy = on; }
    virtual void SetPLLMCK(UInt8 value) { m_pllMCK = value; }
    virtual void SetPLLVCO(UInt8 value) { m_pllVCO = value; }
    virtual void SetAutoMute(UInt8 value) { m_autoMute = value; }
    virtual void SetAutoChannelReset(bool on) { m_autoChannelReset = on; }
    virtual void SetWCKIPhase(UInt8 value) { m_wckiPhase = value; }
    virtual void SetWCKOPhase(UInt8 value) { m_wckoPhase = value; }
    virtual void SetEWCKIEnable(bool on) { m_ewckiEnable = on; }
    virtual void SetEWCKINormalize(SInt8 value) { m_ewckiNormalize = value; }
    virtual void SetReceiveDelayOffset(UInt32 fifo, SInt16 offset);
    virtual void SetDAFormatLSBFirst(bool input, UInt32 n, bool on);
    virtual void SetDAFormat4SeqPerLine(bool input, UInt32 n, bool on);
    virtual void SetDAFormatBitSize(bool input, UInt32 n, UInt32 bits);

    // The digital-audio format byte: LSB first in bit 4, four sequences per line in bit 3, the bit-size code.
    static UInt8 EncodeDAFormat(bool lsbFirst, bool fourPerLine, UInt32 bitSize);

    static constexpr UInt32 kFifos = 32;
    static constexpr UInt32 kDigitalAudio = 16;

protected:
    // One side's digital-audio interfaces.
    struct DAFormats {
        bool lsbFirst[kDigitalAudio] = {};
        bool fourPerLine[kDigitalAudio] = {};
        UInt32 bitSize[kDigitalAudio];
    };

    UInt32 m_outputAudioSequences = 32;
    UInt32 m_inputChannel[kFifos];
    UInt32 m_inputEventType[kFifos];
    UInt32 m_inputSFC[kFifos];
    UInt32 m_inputDataType[kFifos];
    UInt32 m_inputSequenceNumber[kFifos];
    UInt32 m_outFifoTable[kFifos];
    bool m_bitClockOutput = false;
    bool m_bitClockInput = false;
    bool m_sytCopy = false;
    UInt8 m_pllMCK = 0;
    UInt8 m_pllVCO = 1;
    UInt8 m_autoMute = 0;
    bool m_autoChannelReset = true;
    UInt8 m_wckiPhase = 0;
    UInt8 m_wckoPhase = 0;
    bool m_ewckiEnable = true;
    SInt8 m_ewckiNormalize = -1;
    SInt16 m_receiveDelayOffset[kFifos];
    DAFormats m_daInput;
    DAFormats m_daOutput;
};

class CHB7TrDumpTARN {
public:
    // At most five output streams.
    CHB7TrDumpTARN(UInt64 base, UInt32 numOutputStreams);
    virtual ~CHB7TrDumpTARN() = default;

    virtual UInt32 GetSize() const;
    virtual void GetImage(UInt8* out) const;
    // Streams at or above the stream count are ignored; values keep their low 16 bits.
    virtual void SetBandwidthRequest(UInt32 n, UInt32 value);
    virtual void SetChannelRequest(UInt32 n, UInt32 value);

    static constexpr UInt32 kMaxStreams = 5;
    static constexpr UInt16 kNoChannelRequest = 0xFFFF;

protected:
    UInt64 m_base;
    UInt32 m_numOutputStreams;
    UInt16 m_channelRequest[kMaxStreams] = {kNoChannelRequest, kNoChannelRequest, kNoChannelRequest,
                                            kNoChannelRequest, kNoChannelRequest};
    UInt16 m_bandwidthRequest[kMaxStreams] = {};
};

class CHB7TrDumpEnd {
public:
    virtual ~CHB7TrDumpEnd() = default;
    virtual UInt32 GetSize() const;
    virtual void GetImage(UInt8* out) const;
};

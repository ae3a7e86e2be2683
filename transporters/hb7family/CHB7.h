// The software image of a device's HB7 node controller: a cache of its 256 one-byte registers and the mapping
// between their bit fields and the transporter's stream vocabulary. Transmit stream 0 carries up to 8 audio
// sequences and one MIDI sequence; receive streams 0-7 are MIDI (stream m uses MIDI FIFO m), receive streams
// 8-15 are audio, mapped onto the eight audio FIFOs by the out-FIFO table (FIFO sharing: CLQ).
//
// Every operation returns 0 or a status: -50 for ids, numbers and values the chip does not take, -19 / -20 for
// short transfers, a bus status unchanged. Sequence types: 0 audio, 1 MIDI.
#pragma once

#include <vector>

#include "CLQ.h"
#include "ChipRegisterFile.h"

class CHB7Transporter;

class CHB7 : public CLQ {
public:
    // Reads the chip; a failure raises through the enabler (1008 for -50, 1005 for 0xE00002EC, else 1003).
    explicit CHB7(CHB7Transporter* owner);
    ~CHB7() override = default;

    // FIFO accessors of CLQ over the audio FIFOs (numbers 0-7).
    OSStatus GetRxAudioOutFifoTable(UInt32* table) override;
    OSStatus GetRxAudioOutFifoNumber(UInt32 stream, UInt32* fifo) override;
    OSStatus SetRxAudioOutFifoNumber(UInt32 stream, UInt32 fifo) override;
    UInt32 RxAudioFifoGetNumClients(UInt32 fifo) override;
    UInt32 RxAudioFifoFindBySequence(UInt32 channel, UInt32 sequence) override;
    UInt32 RxAudioFifoFindAvailable() override;
    OSStatus RxAudioFifoGetIsochChannel(UInt32 fifo, UInt32* channel, bool cached) override;
    OSStatus RxAudioFifoSetIsochChannel(UInt32 fifo, UInt32 channel) override;
    OSStatus RxAudioFifoGetEventType(UInt32 fifo, UInt32* type, bool cached) override;
    OSStatus RxAudioFifoSetEventType(UInt32 fifo, UInt32 type) override;
    OSStatus RxAudioFifoGetSFC(UInt32 fifo, UInt32* sfc, bool cached) override;
    OSStatus RxAudioFifoSetSFC(UInt32 fifo, UInt32 sfc) override;
    OSStatus RxAudioFifoGetSequenceDataType(UInt32 fifo, UInt32* type, bool cached) override;
    OSStatus RxAudioFifoSetSequenceDataType(UInt32 fifo, UInt32 type) override;
    OSStatus RxAudioFifoGetSequenceNumber(UInt32 fifo, UInt32* number, bool cached) override;
    OSStatus RxAudioFifoSetSequenceNumber(UInt32 fifo, UInt32 number) override;

    // Reads the chip again for a claim after a bus reset: the register cache in one block, and the running states
    // from that block. On a failure the model keeps what it held.
    OSStatus ReadAgain();

    // Raw access.
    OSStatus RegisterCacheRefresh();
    OSStatus GetRegisterData(UInt32 offset, UInt8* value, bool cached);
    OSStatus SetRegisterData(UInt32 offset, UInt8 value);

    // Streams (input: receive side; id: HB7-local stream id).
    OSStatus GetIsochChannel(bool input, UInt32 id, UInt32* channel, bool cached);
    OSStatus SetIsochChannel(bool input, UInt32 id, UInt32 channel);
    OSStatus GetEventType(bool input, UInt32 id, UInt32* type, bool cached);
    OSStatus SetEventType(bool input, UInt32 id, UInt32 type);
    OSStatus GetSFC(bool input, UInt32 id, UInt32* sfc, bool cached);
    OSStatus SetSFC(bool input, UInt32 id, UInt32 sfc);
    OSStatus GetMaxSequences(bool input, UInt32 id, UInt32 seqType, UInt32* max);
    OSStatus GetMaxSequences(bool input, UInt32 id, UInt32 seqType, UInt32 sfc, UInt32* max);
    OSStatus GetNumSequences(bool input, UInt32 id, UInt32 seqType, UInt32* count, bool cached);
    OSStatus SetNumSequences(bool input, UInt32 id, UInt32 seqType, UInt32 count);
    OSStatus GetMaxSequenceNumber(bool input, UInt32 id, UInt32 seqType, UInt32* max);

    // Sequences and subsequences.
    OSStatus GetSequenceDataType(bool input, UInt32 id, UInt32 seqType, UInt32 seq, UInt32* type, bool cached);
    OSStatus SetSequenceDataType(bool input, UInt32 id, UInt32 seqType, UInt32 seq, UInt32 type);
    OSStatus GetSequenceNumber(bool input, UInt32 id, UInt32 seqType, UInt32 seq, UInt32* number, bool cached);
    OSStatus SetSequenceNumber(bool input, UInt32 id, UInt32 seqType, UInt32 seq, UInt32 number);
    OSStatus GetMaxSubsequences(bool input, UInt32 id, UInt32 seqType, UInt32 seq, UInt32* max);
    OSStatus GetNumSubsequences(bool input, UInt32 id, UInt32 seqType, UInt32 seq, UInt32* count);
    OSStatus SetNumSubsequences(bool input, UInt32 id, UInt32 seqType, UInt32 seq, UInt32 count);
    OSStatus GetSubsequenceNumber(bool input, UInt32 id, UInt32 seqType, UInt32 seq, UInt32 sub, UInt32* number,
                                  bool cached);
    OSStatus SetSubsequenceNumber(bool input, UInt32 id, UInt32 seqType, UInt32 seq, UInt32 sub, UInt32 number);

    // Lists.
    OSStatus GetSequenceTypeList(bool input, UInt32 id, std::vector<UInt32>& types);
    OSStatus GetSequenceDataTypeList(bool input, UInt32 id, UInt32 seqType, UInt32 seq, std::vector<UInt32>& types);
    OSStatus GetSFCList(bool input, UInt32 id, std::vector<UInt32>& rates);
    OSStatus GetEventTypeList(bool input, UInt32 id, std::vector<UInt32>& types);

    // Transmit and clock settings.
    OSStatus GetSYTSynchChannel(UInt32* channel, bool cached);
    OSStatus SetSYTSynchChannel(UInt32 channel);
    OSStatus GetOutputSpeed(UInt32* speed, bool cached);
    OSStatus SetOutputSpeed(UInt32 speed);
    OSStatus GetTransferDelay(UInt16* delay, bool cached);
    OSStatus SetTransferDelay(UInt16 delay);
    OSStatus GetBlockingMode(bool* blocking, bool cached);
    OSStatus SetBlockingMode(bool blocking);
    OSStatus GetEnableFlag(bool input, bool* enabled, bool cached);
    OSStatus SetEnableFlag(bool input, bool enable);
    OSStatus GetCascadeBit(bool* cascade, bool cached);
    OSStatus GetExtClockFormat(UInt32* format, bool cached);
    OSStatus SetExtClockFormat(UInt32 format);
    OSStatus GetExtClockBitSize(UInt32* bits, bool cached);
    OSStatus SetExtClockBitSize(UInt32 bits);
    OSStatus GetExtClockEnable(bool* enable, bool cached);
    OSStatus SetExtClockEnable(bool enable);
    OSStatus GetDAInFormat(UInt32* format, bool cached);
    OSStatus SetDAInFormat(UInt32 format);
    OSStatus GetDAInBitSize(UInt32* bits, bool cached);
    OSStatus SetDAInBitSize(UInt32 bits);
    OSStatus GetPCorrectEnable(bool* enable, bool cached);
    OSStatus SetPCorrectEnable(bool enable);
    OSStatus GetAutoMute(UInt8* value, bool cached);
    OSStatus SetAutoMute(UInt8 value);
    OSStatus GetRxSYTDelayOffset(SInt16* offset, bool cached);
    OSStatus SetRxSYTDelayOffset(SInt16 offset);
    OSStatus GetWCKIDifference(UInt16* value, bool cached);
    OSStatus GetRxMute(UInt32 id, bool* mute, bool cached);
    OSStatus SetRxMute(UInt32 id, bool mute);
    OSStatus SetRxMute(UInt8 mask);
    OSStatus SetRxMuteAll(bool mute);

    // MIDI FIFOs and FIFOs addressed by register.
    OSStatus RxMIDIFifoGetIsochChannel(UInt32 fifo, UInt32* channel, bool cached);
    OSStatus RxMIDIFifoSetIsochChannel(UInt32 fifo, UInt32 channel);
    OSStatus RxMIDIFifoGetSequenceNumber(UInt32 fifo, UInt32* number, bool cached);
    OSStatus RxMIDIFifoSetSequenceNumber(UInt32 fifo, UInt32 number);
    OSStatus RxFifoGetIsochChannel(UInt32 reg, UInt32* channel, bool cached);
    OSStatus RxFifoSetIsochChannel(UInt32 channelReg, UInt32 controlReg, UInt32 channel);
    OSStatus RxFifoGetSequenceNumber(UInt32 reg, UInt32* number, bool cached);
    OSStatus RxFifoSetSequenceNumber(UInt32 reg, UInt32 number);

    // Running state.
    OSStatus IsRunning(bool input, bool* running, bool cached);
    OSStatus Start(bool input);
    OSStatus Stop(bool input);
    void DumpRegisters();

private:
    // The running state from the enable bits, read from the chip or, right after a refresh, from the cache.
    OSStatus ReadRunning(bool input, bool* running, bool cachedRegisters);
    // The receive audio stream's FIFO (ids 8-15).
    OSStatus AudioStreamFifo(UInt32 id, UInt32* fifo);
    // -50 unless the sequence index is below the stream's count of that type.
    OSStatus CheckSequence(bool input, UInt32 id, UInt32 seqType, UInt32 seq);
    OSStatus SetTxFDF(UInt32 sfc, UInt32 eventType);
    OSStatus SetFifoFDF(UInt32 fifo, bool rate, UInt32 value);

    bool m_rxRunning = false;
    bool m_txRunning = false;
    CHB7Transporter* m_owner;
    hb7::ChipRegisterFile m_registers;
    hb7::DifferenceMemo m_wckiDifference;
};

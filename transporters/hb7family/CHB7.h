// The software image of a device's HB7 node controller: a cache of its 256 one-byte registers and the mapping
// between their bit fields and the transporter's stream vocabulary. Transmit stream 0 carries up to 8 audio
// sequences and one MIDI sequence; receive streams 0-7 are MIDI (stream m uses MIDI FIFO m), receive streams
// 8-15 are audio, mapped onto the eight audio FIFOs by the out-FIFO table (FIFO sharing: CLQ).
//
// Every operation returns 0 or a status: -50 for ids, numbers and values the chip does not take, -19 / -20 for
// short transfers, a bus status unchanged. Sequence types: 0 audio, 1 MIDI.
#pragma once

#include <vector>

#include "ChipRegisterFile.h"
#include "LQChipOperations.h"

class CHB7Transporter;

class CHB7 : public CLQ {
public:
    // Reads the chip; a failure raises through the enabler (1008 for -50, 1005 for 0xE00002EC, else 1003).
    explicit CHB7(CHB7Transporter* owner);
    ~CHB7() override = default;

    // FIFO accessors of CLQ over the audio FIFOs (numbers 0-7).
    LQ_CHIP_FIFO_ACCESSORS;

    // Reads the chip again for a claim after a bus reset: the register cache in one block, and the running states
    // from that block. On a failure the model keeps what it held.
    OSStatus ReadAgain();

    // Raw access.
    OSStatus RegisterCacheRefresh();
    OSStatus GetRegisterData(UInt32 offset, UInt8* value, bool cached);
    OSStatus SetRegisterData(UInt32 offset, UInt8 value);

    // Streams (id: HB7-local stream id), sequences, lists and transmit settings.
    LQ_CHIP_STREAM_OPERATIONS;

    // The HB7's own transmit and clock settings.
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

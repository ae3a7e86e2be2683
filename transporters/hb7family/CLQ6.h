// The software image of one LQ6 stream chip: a cache of its 512 one-byte registers and the mapping between their
// bit fields and the transporter's stream and clock vocabulary. Transmit stream 0 carries up to 32 audio
// sequences; receive streams 0-31 are audio, mapped onto 32 receive FIFOs by the out-FIFO table (FIFO sharing:
// CLQ). Above 48000 Hz only FIFOs and receive streams 0-15 are usable (HalveFifos).
//
// Statuses as CHB7's: -50 for ids, numbers and values the chip does not take, -19 / -20 for short transfers.
#pragma once

#include <vector>

#include "ChipRegisterFile.h"
#include "LQChipOperations.h"

class CHB7Transporter;

class CLQ6 : public CLQ {
public:
    // Reads chip `index` (0-3); a failure raises through the enabler as CHB7's constructor does.
    CLQ6(CHB7Transporter* owner, UInt32 index);
    ~CLQ6() override = default;

    LQ_CHIP_FIFO_ACCESSORS;

    UInt32 GetIndex() const { return m_index; }

    // Reads the chip again for a claim after a bus reset: the register cache in one block, and the running states
    // from that block. On a failure the model keeps what it held.
    OSStatus ReadAgain();

    // Raw access.
    OSStatus RefreshRegisterCache();
    OSStatus GetRegisterData(UInt32 offset, UInt8* value, bool cached);
    OSStatus SetRegisterData(UInt32 offset, UInt8 value);

    // Streams, sequences, lists and transmit settings.
    LQ_CHIP_STREAM_OPERATIONS;

    // The LQ6's own clock settings.
    OSStatus GetBitClock(bool side, bool* value, bool cached);
    OSStatus SetBitClock(bool side, bool value);
    OSStatus GetSYTCopy(bool* value, bool cached);
    OSStatus SetSYTCopy(bool value);
    OSStatus GetPLLMCK(UInt32* value, bool cached);
    OSStatus SetPLLMCK(UInt32 value);
    OSStatus GetPLLVCO(UInt32* value, bool cached);
    OSStatus SetPLLVCO(UInt32 value);
    OSStatus GetAutoMute(UInt32* value, bool cached);
    OSStatus SetAutoMute(UInt32 value);
    OSStatus GetAutoChannelReset(bool* value, bool cached);
    OSStatus SetAutoChannelReset(bool value);
    OSStatus GetWCKIPhase(UInt32* value, bool cached);
    OSStatus SetWCKIPhase(UInt32 value);
    OSStatus GetWCKOPhase(UInt32* value, bool cached);
    OSStatus SetWCKOPhase(UInt32 value);
    OSStatus GetEWCKIEnable(bool* value, bool cached);
    OSStatus SetEWCKIEnable(bool value);
    OSStatus GetEWCKINormalize(SInt8* value, bool cached);
    OSStatus SetEWCKINormalize(SInt8 value);
    OSStatus GetEWCKIDifference(UInt16* value, bool cached);
    OSStatus GetEWCKODifference(UInt16* value, bool cached);
    OSStatus GetEWCKIPhaseDifference(UInt16* value, bool cached);
    OSStatus GetRxSYTDelayOffset(SInt16* offset, bool cached);
    OSStatus SetRxSYTDelayOffset(SInt16 offset);
    OSStatus GetReceiveDelayOffset(UInt32 fifo, SInt16* offset, bool cached);
    OSStatus SetReceiveDelayOffset(UInt32 fifo, SInt16 offset);
    OSStatus GetWCKIDifference(UInt16* value, bool cached);
    OSStatus GetNumDigitalAudio(bool side, UInt32* count);
    OSStatus GetNumRxSYTFifo(UInt32* count);
    OSStatus GetDAFormatLSBFirst(bool side, UInt32 n, bool* value, bool cached);
    OSStatus SetDAFormatLSBFirst(bool side, UInt32 n, bool value);
    OSStatus GetDAFormat4SeqPerLine(bool side, UInt32 n, bool* value, bool cached);
    OSStatus SetDAFormat4SeqPerLine(bool side, UInt32 n, bool value);
    OSStatus GetDAFormatBitSize(bool side, UInt32 n, UInt32* bits, bool cached);
    OSStatus SetDAFormatBitSize(bool side, UInt32 n, UInt32 bits);
    OSStatus GetRxMute(UInt32 stream, bool* mute, bool cached);
    OSStatus SetRxMute(UInt32 stream, bool mute);
    OSStatus SetRxMute(UInt32 mask);
    OSStatus SetRxMuteAll(bool mute);

    // Running state.
    OSStatus IsRunning(bool input, bool* running, bool cached);
    OSStatus Start(bool input, bool highRate);
    OSStatus Stop(bool input);
    OSStatus SetEnableFlag(bool input, bool enable, bool highRate);
    // Leaves only FIFOs 0-15 in use, for rates above 48000 Hz; -18 when a stream finds no FIFO among them.
    OSStatus HalveFifos();
    void DumpRegisters();

private:
    // The running state from the enable bits, read from the chip or, right after a refresh, from the cache.
    OSStatus ReadRunning(bool input, bool* running, bool cachedRegisters);
    OSStatus StreamFifo(UInt32 id, UInt32* fifo);
    OSStatus CheckSequence(bool input, UInt32 id, UInt32 seqType, UInt32 seq);
    OSStatus SetFifoFDF(UInt32 fifo, bool rate, UInt32 value);
    // Sets a high-rate bit only when it changes.
    OSStatus SetHighRateBit(UInt32 reg, UInt8 bit, bool high);
    UInt32 DAFormatRegister(bool side, UInt32 n) const;

    bool m_rxRunning = false;
    bool m_txRunning = false;
    CHB7Transporter* m_owner;
    UInt32 m_index;
    hb7::ChipRegisterFile m_registers;
    hb7::DifferenceMemo m_wckiDifference;
};

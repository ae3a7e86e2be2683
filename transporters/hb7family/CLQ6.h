// The software image of one LQ6 stream chip: a cache of its 512 one-byte registers and the mapping between their
// bit fields and the transporter's stream and clock vocabulary. Transmit stream 0 carries up to 32 audio
// sequences; receive streams 0-31 are audio, mapped onto 32 receive FIFOs by the out-FIFO table (FIFO sharing:
// CLQ). Above 48000 Hz only FIFOs and receive streams 0-15 are usable (HalveFifos).
//
// Statuses as CHB7's: -50 for ids, numbers and values the chip does not take, -19 / -20 for short transfers.
#pragma once

#include <vector>

#include "CLQ.h"
#include "ChipRegisterFile.h"

class CHB7Transporter;

class CLQ6 : public CLQ {
public:
    // Reads chip `index` (0-3); a failure raises through the enabler as CHB7's constructor does.
    CLQ6(CHB7Transporter* owner, UInt32 index);
    ~CLQ6() override = default;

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

    UInt32 GetIndex() const { return m_index; }

    // Reads the chip again for a claim after a bus reset: the register cache in one block, and the running states
    // from that block. On a failure the model keeps what it held.
    OSStatus ReadAgain();

    // Raw access.
    OSStatus RefreshRegisterCache();
    OSStatus GetRegisterData(UInt32 offset, UInt8* value, bool cached);
    OSStatus SetRegisterData(UInt32 offset, UInt8 value);

    // Streams.
    OSStatus GetIsochChannel(bool input, UInt32 id, UInt32* channel, bool cached);
    OSStatus SetIsochChannel(bool input, UInt32 id, UInt32 channel);
    OSStatus GetEventType(bool input, UInt32 id, UInt32* type, bool cached);
    OSStatus SetEventType(bool input, UInt32 id, UInt32 type);
    OSStatus GetSFC(bool input, UInt32 id, UInt32* sfc, bool cached);
    OSStatus SetSFC(bool input, UInt32 id, UInt32 sfc);
    OSStatus GetMaxSequences(bool input, UInt32 id, UInt32 seqType, UInt32 sfc, UInt32* max);
    OSStatus GetMaxSequences(bool input, UInt32 id, UInt32 seqType, UInt32* max);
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

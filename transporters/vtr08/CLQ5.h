// The register model of a VTR08's LQ5 stream block: 256 byte registers plus the 16-byte receive-delay register,
// each with a cache, and the translation between the transporter's stream parameters and register fields. It is
// the only code that touches these registers while the device is claimed; every access goes through the owner's
// retried block I/O. Statuses: -19/-20 short transfers, -50 a bad stream, count, channel or value, -18 a
// sequence type other than audio and MIDI where the type selects a register.
#pragma once

#include <vector>

#include "MacTypes.h"

class CVTR08Transporter;

// Called with every register value read (after the read) and written (before the write); it does nothing, and is
// where a register trace would hook in.
void desribeLQ5Register(unsigned int reg, UInt32 value, bool write);

class CLQ5 {
public:
    // Loads both caches and the running states from the device, then forces blocking mode on. A failure to load
    // raises the plug-in exception; a failure to set blocking mode throws its status (ETarnCode).
    explicit CLQ5(CVTR08Transporter* owner);
    virtual ~CLQ5() = default;
    CLQ5(const CLQ5&) = delete;
    CLQ5& operator=(const CLQ5&) = delete;

    static UInt8 EncodeBitSize(UInt32 bits);
    static UInt32 DecodeBitSize(UInt8 code);

    OSStatus GetRegisterData(UInt32 reg, UInt8* value, bool cached);
    OSStatus SetRegisterData(UInt32 reg, UInt8 value);
    OSStatus GetReceiveDelayOffsetRegisterData(UInt32 index, UInt8* value, bool cached);
    OSStatus SetReceiveDelayOffsetRegisterData(UInt32 index, UInt8 value);
    OSStatus RegisterCacheRefresh();
    // Reads the chip again for a claim after a bus reset: the register cache and the receive delays in one block
    // each, and the running states from those blocks.
    OSStatus ReadAgain();

    OSStatus IsRunning(bool input, bool* running, bool cached);
    OSStatus Start(bool input);
    OSStatus Stop(bool input);
    OSStatus GetEnableFlag(bool input, bool* enabled, bool cached);
    OSStatus SetEnableFlag(bool input, bool enabled);
    OSStatus GetSYTSynchChannel(UInt32* channel, bool cached);
    OSStatus SetSYTSynchChannel(UInt32 channel);
    OSStatus GetOutputSpeed(UInt32* speed, bool cached);
    OSStatus SetOutputSpeed(UInt32 speed);
    OSStatus GetIsochChannel(bool input, UInt32 n, UInt32* channel, bool cached);
    OSStatus SetIsochChannel(bool input, UInt32 n, UInt32 channel);
    OSStatus GetEventTypeList(bool input, UInt32 n, std::vector<UInt32>& list);
    OSStatus GetSFCList(bool input, UInt32 n, std::vector<UInt32>& list);
    OSStatus GetEventType(bool input, UInt32 n, UInt32* type, bool cached);
    OSStatus SetEventType(bool input, UInt32 n, UInt32 type);
    OSStatus GetSFC(bool input, UInt32 n, UInt32* rate, bool cached);
    OSStatus SetSFC(bool input, UInt32 n, UInt32 rate);
    OSStatus GetSequenceTypeList(bool input, UInt32 n, std::vector<UInt32>& list);
    OSStatus GetMaxSequences(bool input, UInt32 n, UInt32 type, UInt32* count);
    OSStatus GetNumSequences(bool input, UInt32 n, UInt32 type, UInt32* count, bool cached);
    OSStatus SetNumSequences(bool input, UInt32 n, UInt32 type, UInt32 count);
    OSStatus GetMaxSequenceNumber(bool input, UInt32 n, UInt32 type, UInt32* number);
    OSStatus GetSequenceDataTypeList(bool input, UInt32 n, UInt32 type, UInt32 seq, std::vector<UInt32>& list);
    OSStatus GetSequenceDataType(bool input, UInt32 n, UInt32 type, UInt32 seq, UInt32* value, bool cached);
    OSStatus SetSequenceDataType(bool input, UInt32 n, UInt32 type, UInt32 seq, UInt32 value);
    OSStatus GetSequenceNumber(bool input, UInt32 n, UInt32 type, UInt32 seq, UInt32* value, bool cached);
    OSStatus SetSequenceNumber(bool input, UInt32 n, UInt32 type, UInt32 seq, UInt32 value);
    OSStatus GetMaxSubsequences(bool input, UInt32 n, UInt32 type, UInt32 seq, UInt32* count);
    OSStatus GetNumSubsequences(bool input, UInt32 n, UInt32 type, UInt32 seq, UInt32* count);
    OSStatus SetNumSubsequences(bool input, UInt32 n, UInt32 type, UInt32 seq, UInt32 count);
    OSStatus GetSubsequenceNumber(bool input, UInt32 n, UInt32 type, UInt32 seq, UInt32 sub, UInt32* value,
                                  bool cached);
    OSStatus SetSubsequenceNumber(bool input, UInt32 n, UInt32 type, UInt32 seq, UInt32 sub, UInt32 value);

    OSStatus GetTransferDelay(UInt16* cycleTime, bool cached);
    OSStatus SetTransferDelay(UInt16 cycleTime);
    OSStatus GetWCKIDifference(UInt16* difference, bool cached);
    OSStatus GetExtClockFormat(UInt8* v, bool cached);
    OSStatus SetExtClockFormat(UInt8 v);
    OSStatus GetExtClockBitSize(UInt32* v, bool cached);
    OSStatus SetExtClockBitSize(UInt32 v);
    OSStatus GetExtClockEnable(bool* v, bool cached);
    OSStatus SetExtClockEnable(bool v);
    OSStatus GetDAInFormat(UInt8* v, bool cached);
    OSStatus SetDAInFormat(UInt8 v);
    OSStatus GetDAInBitSize(UInt32* v, bool cached);
    OSStatus SetDAInBitSize(UInt32 v);
    OSStatus GetAutoMute(UInt8* v, bool cached);
    OSStatus SetAutoMute(UInt8 v);
    OSStatus GetRxSYTDelayOffset(SInt16* v, bool cached);
    OSStatus SetRxSYTDelayOffset(SInt16 v);
    OSStatus GetPLLMCK(UInt8* v, bool cached);
    OSStatus SetPLLMCK(UInt8 v);
    OSStatus GetPLLVCO(UInt8* v, bool cached);
    OSStatus SetPLLVCO(UInt8 v);
    OSStatus GetSYTCopy(bool* v, bool cached);
    OSStatus SetSYTCopy(bool v);
    OSStatus GetReceiveDelayOffset(UInt32 index, SInt16* v, bool cached);
    OSStatus SetReceiveDelayOffset(UInt32 index, SInt16 v);
    OSStatus GetRxMute(UInt32 n, bool* mute, bool cached);
    OSStatus SetRxMute(UInt32 n, bool mute);
    OSStatus SetRxMute(UInt8 mask);
    OSStatus SetRxMuteAll(bool mute);

    // Prints the 256 registers, read from the device, as 16 rows of 16 on standard output.
    OSStatus RegisterDump();

private:
    // The running state from the enable bits, read from the chip or, right after a refresh, from the cache.
    OSStatus ReadRunning(bool input, bool* running, bool cachedRegisters);
    // A bit field of a register: the cached byte with only the field's bits replaced.
    OSStatus GetField(UInt32 reg, UInt8 mask, UInt8 shift, UInt8* value, bool cached);
    OSStatus SetField(UInt32 reg, UInt8 mask, UInt8 shift, UInt8 value);
    OSStatus GetWord(UInt32 high, UInt32 low, UInt16* value, bool cached);
    OSStatus SetWord(UInt32 high, UInt32 low, UInt16 value);
    // The register of the FDF byte of a stream; -50 for a stream that has none.
    OSStatus FDFRegister(bool input, UInt32 n, UInt32* reg) const;
    // The FDF byte of a stream, read or written whole: event type and rate share it.
    OSStatus ReadFDF(bool input, UInt32 n, UInt8* fdf, bool cached);
    OSStatus WriteFDF(bool input, UInt32 n, UInt32 rate, UInt32 type);
    OSStatus CheckSequence(bool input, UInt32 n, UInt32 type, UInt32 seq);

    bool m_inputRunning = false;
    bool m_outputRunning = false;
    CVTR08Transporter* m_owner;
    UInt8 m_registers[256] = {};
    UInt8 m_receiveDelay[16] = {};
    UInt16 m_wckiDifference = 0;
    UInt64 m_wckiReadTime = 0;
};

// The values a VTR08's init-table image is made from, and the image itself: the LQ5 blocks (initialise, stream
// settings, receive delays, start), the Tarn-space requests and the end marker, 260 bytes in all. The transporter
// changes the values through the setters as it changes the device and then writes the quadlets of the image
// that differ from the device's copy.
//
// Setters answer 0, or -50 for a stream, channel or index out of range; a setter for a combination the image
// does not carry (an input MIDI data type, an output sequence number) stores nothing and answers 0.
#pragma once

#include <memory>

#include "MacTypes.h"

class CVTR08DumpLQ5 {
public:
    // Raises the plug-in parameter error when bits 15..0 of the LQ5 address are not 0.
    CVTR08DumpLQ5(UInt64 lq5Address, UInt64 rxDelayAddress);
    virtual ~CVTR08DumpLQ5() = default;

    virtual UInt32 GetSizeInitialize() const;
    virtual UInt32 GetSizeSetting() const;
    virtual UInt32 GetSizeReceiveDelayOffsetSetting() const;
    virtual UInt32 GetSizeStarting() const;
    virtual UInt32 GetImageInitialize(UInt8* out) const;
    virtual UInt32 GetImageSetting(UInt8* out) const;
    virtual UInt32 GetImageReceiveDelayOffsetSetting(UInt8* out) const;
    virtual UInt32 GetImageStarting(UInt8* out) const;
    virtual void Start(bool input);
    virtual void Stop(bool input);
    virtual void SetSYTSynchChannel(UInt32 channel);
    virtual void SetOutputSpeed(UInt32 speed);
    virtual void SetTransferDelay(UInt16 cycleTime);
    virtual void SetIsochChannel(bool input, UInt32 n, UInt32 channel);
    virtual void SetEventType(bool input, UInt32 n, UInt32 type);
    virtual void SetSFC(bool input, UInt32 n, UInt32 rate);
    virtual void SetNumSequences(bool input, UInt32 n, UInt32 type, UInt32 count);
    virtual void SetSequenceDataType(bool input, UInt32 n, UInt32 type, UInt32 seq, UInt32 value);
    virtual void SetSequenceNumber(bool input, UInt32 n, UInt32 type, UInt32 seq, UInt32 value);
    virtual void SetNumSubsequences(bool input, UInt32 n, UInt32 type, UInt32 seq, UInt32 count);
    virtual void SetSubsequenceNumber(bool input, UInt32 n, UInt32 type, UInt32 seq, UInt32 sub, UInt32 value);
    virtual void SetExtClockFormat(UInt8 v) { m_extClockFormat = v; }
    virtual void SetExtClockBitSize(UInt32 v) { m_extClockBitSize = v; }
    virtual void SetExtClockEnable(bool v) { m_extClockEnable = v; }
    virtual void SetDAInFormat(UInt8 v) { m_daInFormat = v; }
    virtual void SetDAInBitSize(UInt32 v) { m_daInBitSize = v; }
    virtual void SetAutoMute(UInt8 v) { m_autoMute = v; }
    virtual void SetRxSYTDelayOffset(SInt16 v) { m_rxSYTDelayOffset = v; }
    virtual void SetPLLMCK(UInt8 v) { m_pllMCK = v; }
    virtual void SetPLLVCO(UInt8 v) { m_pllVCO = v; }
    virtual void SetReceiveDelayOffset(UInt32 index, SInt16 v);
    virtual void SetSYTCopy(bool v) { m_sytCopy = v; }
    virtual UInt32 GetImageSettingVTR08(UInt8* out) const;

private:
    UInt64 m_lq5Address;
    UInt64 m_rxDelayAddress;
    UInt32 m_sytSynchChannel = 2;
    bool m_outputRunning = false;
    UInt32 m_outputSpeed = 200;
    UInt16 m_outputTransferDelay = 0x29DD;
    UInt32 m_outputChannel = 0;
    UInt32 m_outputEventType = 0;
    UInt32 m_outputRate = 48000;
    UInt32 m_outputMIDICount = 1;
    UInt32 m_outputAudioCount = 8;
    UInt32 m_outputDataType = 64;
    bool m_inputRunning = false;
    UInt32 m_inputChannels[9];
    UInt32 m_inputEventTypes[8];
    UInt32 m_inputRates[8];
    UInt32 m_inputDataTypes[8];
    UInt32 m_inputSequenceNumbers[9];
    UInt32 m_midiSubsequenceNumber = 0;
    SInt16 m_receiveDelayOffsets[8];
    UInt8 m_extClockFormat = 2;
    UInt32 m_extClockBitSize = 24;
    bool m_extClockEnable = true;
    UInt8 m_daInFormat = 2;
    UInt32 m_daInBitSize = 24;
    UInt8 m_autoMute = 15;
    SInt16 m_rxSYTDelayOffset = 0;
    UInt8 m_pllMCK = 0;
    UInt8 m_pllVCO = 1;
    bool m_sytCopy = true;
};

class CVTR08DumpTARN {
public:
    // Raises the parameter error when bits 15..0 of the Tarn space's address are not 0.
    explicit CVTR08DumpTARN(UInt64 tarnAddress);
    virtual ~CVTR08DumpTARN() = default;
    virtual UInt32 GetSize() const;
    virtual UInt32 GetImage(UInt8* out) const;
    virtual void SetTransporterMode(UInt32 mode) { m_transporterMode = mode; }
    virtual void SetBandwidthRequest(UInt16 units) { m_bandwidthRequest = units; }
    virtual void SetChannelRequest(UInt16 channel) { m_channelRequest = channel; }

private:
    UInt64 m_tarnAddress;
    UInt32 m_transporterMode = 0;
    UInt16 m_channelRequest = 0xFFFF;
    UInt16 m_bandwidthRequest = 0;
};

class CVTR08DumpEnd {
public:
    virtual ~CVTR08DumpEnd() = default;
    virtual UInt32 GetSize() const;
    virtual UInt32 GetImage(UInt8* out) const;
};

class CVTR08InitTable {
public:
    CVTR08InitTable(UInt64 lq5Address, UInt64 tarnAddress, UInt64 rxDelayAddress);
    virtual ~CVTR08InitTable();
    CVTR08InitTable(const CVTR08InitTable&) = delete;
    CVTR08InitTable& operator=(const CVTR08InitTable&) = delete;

    virtual UInt32 GetDumpSize() const;
    // Writes the GetDumpSize() bytes of the image.
    virtual void GetDumpData(UInt8* out) const;
    virtual OSStatus SetTARNTransporterMode(UInt32 mode);
    virtual OSStatus SetTARNBandwidthRequest(UInt32 n, UInt32 units);
    virtual OSStatus SetTARNChannelRequest(UInt32 n, UInt32 channel);
    virtual OSStatus Start(bool input);
    virtual OSStatus Stop(bool input);
    virtual OSStatus SetSYTSynchChannel(UInt32 channel);
    virtual OSStatus SetOutputSpeed(UInt32 n, UInt32 speed);
    virtual OSStatus SetOutputTransferDelay(UInt32 n, UInt32 cycleOffset);
    virtual OSStatus SetIsochChannel(bool input, UInt32 n, UInt32 channel);
    virtual OSStatus SetEventType(bool input, UInt32 n, UInt32 type);
    virtual OSStatus SetSFC(bool input, UInt32 n, UInt32 rate);
    virtual OSStatus SetNumSequences(bool input, UInt32 n, UInt32 type, UInt32 count);
    virtual OSStatus SetSequenceDataType(bool input, UInt32 n, UInt32 type, UInt32 seq, UInt32 value);
    virtual OSStatus SetSequenceNumber(bool input, UInt32 n, UInt32 type, UInt32 seq, UInt32 value);
    virtual OSStatus SetNumSubsequences(bool input, UInt32 n, UInt32 type, UInt32 seq, UInt32 count);
    virtual OSStatus SetSubsequenceNumber(bool input, UInt32 n, UInt32 type, UInt32 seq, UInt32 sub, UInt32 value);
    virtual OSStatus SetLQ5ExtClockFormat(UInt8 v);
    virtual OSStatus SetLQ5ExtClockBitSize(UInt32 v);
    virtual OSStatus SetLQ5ExtClockEnable(bool v);
    virtual OSStatus SetLQ5DAInFormat(UInt8 v);
    virtual OSStatus SetLQ5DAInBitSize(UInt32 v);
    virtual OSStatus SetLQ5AutoMute(UInt8 v);
    virtual OSStatus SetLQ5RxSYTDelayOffset(SInt16 v);
    virtual OSStatus SetLQ5PLLMCK(UInt8 v);
    virtual OSStatus SetLQ5PLLVCO(UInt8 v);
    virtual OSStatus SetLQ5ReceiveDelayOffset(UInt32 index, SInt16 v);
    virtual OSStatus SetLQ5SYTCopy(bool v);

private:
    OSStatus CheckStream(bool input, UInt32 n) const;

    UInt32 m_numOutputStreams = 1;
    UInt32 m_numInputStreams = 9;
    std::unique_ptr<CVTR08DumpLQ5> m_lq5;
    std::unique_ptr<CVTR08DumpTARN> m_tarn;
    std::unique_ptr<CVTR08DumpEnd> m_end;
};

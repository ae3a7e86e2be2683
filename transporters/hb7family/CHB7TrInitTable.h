// The init table of an HB7-family device as the transporter keeps it: one block object per part of the device
// (CHB7TrDump.h), which together render the register-write script that the device replays at power-up. The
// transporter hands every value the device accepted to the setter of the same name here, then writes the image
// where it changed (CHB7Transporter::InitTableUpdate).
//
// Image order: master, HB7 initialise, LQ6 initialise per chip, HB7 setting, LQ6 setting per chip, LQ6 start per
// chip, HB7 start, Tarn requests, end. 308 bytes without LQ6 chips, 209 + 565 per chip with them.
//
// Stream ids are the transporter's: transmit 0 is the HB7, transmit k the LQ6 chip k - 1; receive ids below the
// HB7 receive count are the HB7's, the others the LQ6 chips' in blocks of 32. Setters answer -50 for an id, chip
// or stream beyond the device and 0 otherwise, also when the block has no place for the value.
#pragma once

#include <memory>
#include <vector>

#include "CHB7TrDump.h"
#include "CHB7Transporter.h"
#include "MacTypes.h"

class CHB7TrInitTable {
public:
    // Raises the enabler's parameter error for a chip or Tarn base with nonzero low 16 bits or more than four
    // LQ6 chips, and its plug-in failure when memory runs out.
    CHB7TrInitTable(CHB7Transporter::EModel model, UInt32 numLQ6, UInt64 outputPortAddress, UInt64 hb7Address,
                    const UInt64* lq6Addresses, UInt64 tarnAddress);
    virtual ~CHB7TrInitTable();

    virtual UInt32 GetDumpSize() const;
    // `out` holds GetDumpSize() bytes.
    virtual void GetDumpData(UInt8* out) const;

    virtual OSStatus SetTARNBandwidthRequest(UInt32 n, UInt32 value);
    virtual OSStatus SetTARNChannelRequest(UInt32 n, UInt32 value);
    // chip 0 is the HB7, chip k the LQ6 chip k - 1.
    virtual OSStatus Start(bool input, UInt32 chip);
    virtual OSStatus Stop(bool input, UInt32 chip);
    // Every LQ6 chip's when there are any, else the HB7's.
    virtual OSStatus SetSYTSynchChannel(UInt32 channel);
    virtual OSStatus SetOutputSpeed(UInt32 id, UInt32 speed);
    // The delay in ticks of 1/3072 cycle; the block keeps its 16-bit cycle form.
    virtual OSStatus SetOutputTransferDelay(UInt32 id, UInt32 offset);
    virtual OSStatus SetBlockingMode(UInt32 id, bool on);
    virtual OSStatus SetIsochChannel(bool input, UInt32 id, UInt32 channel);
    virtual OSStatus SetEventType(bool input, UInt32 id, UInt32 type);
    virtual OSStatus SetSFC(bool input, UInt32 id, UInt32 rate);
    virtual OSStatus SetNumSequences(bool input, UInt32 id, UInt32 seqType, UInt32 count);
    virtual OSStatus SetSequenceDataType(bool input, UInt32 id, UInt32 seqType, UInt32 seq, UInt32 type);
    virtual OSStatus SetSequenceNumber(bool input, UInt32 id, UInt32 seqType, UInt32 seq, UInt32 number);
    virtual OSStatus SetNumSubsequences(bool input, UInt32 id, UInt32 seqType, UInt32 seq, UInt32 count);
    virtual OSStatus SetSubsequenceNumber(bool input, UInt32 id, UInt32 seqType, UInt32 seq, UInt32 sub,
                                          UInt32 number);
    virtual OSStatus SetHB7RxAudioOutFifoTable(const UInt32 table[8]);
    virtual OSStatus SetRxAudioOutFifoTable(UInt32 lq6, const UInt32 table[32]);
    virtual OSStatus SetHB7ExtClockFormat(UInt8 format);
    virtual OSStatus SetHB7ExtClockBitSize(UInt32 bits);
    virtual OSStatus SetHB7ExtClockEnable(bool on);
    virtual OSStatus SetHB7DAInFormat(UInt8 format);
    virtual OSStatus SetHB7DAInBitSize(UInt32 bits);
    virtual OSStatus SetHB7AutoMute(UInt8 value);
    virtual OSStatus SetHB7PCorrectEnable(bool on);
    virtual OSStatus SetHB7RxSYTDelayOffset(SInt16 offset);
    virtual OSStatus SetBitClock(UInt32 lq6, bool input, bool on);
    virtual OSStatus SetSYTCopy(UInt32 lq6, bool on);
    virtual OSStatus SetPLLMCK(UInt32 lq6, UInt8 value);
    virtual OSStatus SetPLLVCO(UInt32 lq6, UInt8 value);
    virtual OSStatus SetAutoMute(UInt32 lq6, UInt8 value);
    virtual OSStatus SetAutoChannelReset(UInt32 lq6, bool on);
    virtual OSStatus SetWCKIPhase(UInt32 lq6, UInt8 value);
    virtual OSStatus SetWCKOPhase(UInt32 lq6, UInt8 value);
    virtual OSStatus SetEWCKIEnable(UInt32 lq6, bool on);
    virtual OSStatus SetEWCKINormalize(UInt32 lq6, SInt8 value);
    virtual OSStatus SetRxSYTDelayOffset(UInt32 lq6, SInt16 offset);
    virtual OSStatus SetReceiveDelayOffset(UInt32 lq6, UInt32 fifo, SInt16 offset);
    virtual OSStatus SetDAFormatLSBFirst(UInt32 lq6, bool input, UInt32 n, bool on);
    virtual OSStatus SetDAFormat4SeqPerLine(UInt32 lq6, bool input, UInt32 n, bool on);
    virtual OSStatus SetDAFormatBitSize(UInt32 lq6, bool input, UInt32 n, UInt32 bits);
    virtual void TxIsochIDToLQ6Index(UInt32 id, UInt32* index, UInt32* sub) const;
    virtual UInt32 RxIsochIDToLQ6Index(UInt32 id, UInt32* index, UInt32* sub) const;

    UInt32 GetNumLQ6() const { return m_numLQ6; }

protected:
    // The stream counts of a device with a fixed layout in place of the family's: transmit streams, receive
    // streams per LQ6 chip and on the HB7; the receive total follows.
    void UseStreamCounts(UInt32 outputs, UInt32 inputsPerLQ6, UInt32 hb7Inputs);
    // The master and HB7 records of a device with a word-clock output (CHB7TrDumpWordClock.h) in place of the
    // family's, at the same addresses.
    void UseWordClockRecords();
    // Calls hb7(record, id) or lq6(record, local index) for the block that owns the stream; -50 beyond the device.
    template <class HB7Op, class LQ6Op>
    OSStatus RouteStream(bool input, UInt32 id, HB7Op&& hb7, LQ6Op&& lq6);
    // The LQ6 block of a chip, or null beyond the device.
    CHB7TrDumpLQ6* LQ6(UInt32 lq6) const { return lq6 < m_numLQ6 ? m_lq6Records[lq6].get() : nullptr; }

    CHB7Transporter::EModel m_model;
    UInt32 m_numLQ6;
    UInt32 m_numOutputStreams;
    UInt32 m_numInputStreams;
    UInt32 m_numHB7InputStreams;
    UInt32 m_numInputStreamsPerLQ6;
    UInt64 m_outputPortAddress;
    UInt64 m_hb7Address;
    std::vector<UInt64> m_lq6Addresses;
    UInt64 m_tarnAddress;
    std::unique_ptr<CHB7TrDumpMaster> m_masterRecord;
    std::unique_ptr<CHB7TrDumpHB7> m_hb7Record;
    std::vector<std::unique_ptr<CHB7TrDumpLQ6>> m_lq6Records;
    std::unique_ptr<CHB7TrDumpTARN> m_tarnRecord;
    std::unique_ptr<CHB7TrDumpEnd> m_endRecord;
};

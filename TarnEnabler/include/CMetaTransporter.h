// The transporter interface: the object that drives one device's streams and registers for the enabler. The
// device model, the bus manager and the service object work only through these virtual operations, and every
// transporter plug-in is built against them, so their order (the order of the virtual table) is fixed.
//
// CTransporter, the base class of every transporter plug-in, derives from this class and appends the
// device-register services (claim, notifications, register address map) after the destructor. The computer's
// own transporter derives from this class directly.
//
// Conventions: results are 0 on success, -4 not implemented, -17 device not under this computer's control,
// -50 parameter error, -192 no such item, or a status of the FireWire layer. A direction flag is true for the
// transporter's input side (streams it receives) and false for its output side. Streams are indexed within
// their side; sequences are grouped by sequence type, and a sequence is addressed by (stream, type, sequence),
// a sub-sequence by (stream, type, sequence, sub-sequence). Speeds are in Mbit/s, sample rates in Hz.
//
// TransporterOperations.h lists these operations for the code that treats them all alike; change both together.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "MacTypes.h"
#include "TransporterModelID.h"
#include "TransporterPhaseInfo.h"

class CTransporter;

class CMetaTransporter {
public:
    CMetaTransporter() = default;
    CMetaTransporter(const CMetaTransporter&) = delete;
    CMetaTransporter& operator=(const CMetaTransporter&) = delete;

    // Identity and names.
    virtual OSStatus GetModelID(UInt32 which, TransporterModelID* id) = 0;
    virtual OSStatus EnumerateNameStrings(std::map<unsigned int, std::string>& names) = 0;
    virtual OSStatus GetNameString(unsigned int id, std::string& value) = 0;
    virtual OSStatus SetNameString(unsigned int id, const std::string& value) = 0;

    // Speeds, stream counts and streaming.
    virtual OSStatus GetMaxSpeed(UInt32* speed) = 0;
    virtual UInt32 GetMaxBusSpeedToDevice() = 0;
    virtual OSStatus GetMaxIsochChannels(bool input, UInt32* count) = 0;
    virtual OSStatus IsRunning(bool input, bool* running) = 0;
    virtual OSStatus Start(bool input) = 0;
    virtual OSStatus Stop(bool input) = 0;
    virtual OSStatus GetSYTSynchChannel(UInt32* channel) = 0;
    virtual OSStatus SetSYTSynchChannel(UInt32 channel) = 0;

    // Output stream parameters.
    virtual OSStatus GetOutputSpeed(UInt32 stream, UInt32* speed) = 0;
    virtual OSStatus SetOutputSpeed(UInt32 stream, UInt32 speed) = 0;
    virtual OSStatus GetOutputMaxDataBlocks(UInt32 stream, UInt32* blocks) = 0;
    virtual OSStatus SetOutputMaxDataBlocks(UInt32 stream, UInt32 blocks) = 0;
    // In bandwidth allocation units; CalculateBandwidth adds it unchanged.
    virtual OSStatus GetOutputOverhead(UInt32 stream, UInt32* overhead) = 0;
    virtual OSStatus SetOutputOverhead(UInt32 stream, UInt32 overhead) = 0;
    virtual OSStatus GetOutputTransferDelay(UInt32 stream, UInt32* delay) = 0;
    virtual OSStatus SetOutputTransferDelay(UInt32 stream, UInt32 delay) = 0;
    virtual OSStatus GetOutputSamplePeriod(UInt32 stream, UInt32* period) = 0;
    virtual OSStatus GetSYTDelay(UInt32 stream, UInt32* delay) = 0;
    virtual OSStatus AdjustInputPhase(UInt32 stream, const TransporterPhaseInfo* info) = 0;

    // Per-stream parameters of either side. Event types are the codes of DecodeEventType.
    virtual OSStatus GetIsochChannel(bool input, UInt32 stream, UInt32* channel) = 0;
    virtual OSStatus SetIsochChannel(bool input, UInt32 stream, UInt32 channel) = 0;
    virtual OSStatus GetEventTypeList(bool input, UInt32 stream, std::vector<UInt32>& types) = 0;
    virtual OSStatus GetSFCList(bool input, UInt32 stream, std::vector<UInt32>& rates) = 0;
    virtual OSStatus GetEventType(bool input, UInt32 stream, UInt32* type) = 0;
    virtual OSStatus SetEventType(bool input, UInt32 stream, UInt32 type) = 0;
    virtual OSStatus GetSFC(bool input, UInt32 stream, UInt32* rate) = 0;
    virtual OSStatus SetSFC(bool input, UInt32 stream, UInt32 rate) = 0;

    // Sequences and sub-sequences.
    virtual OSStatus GetSequenceTypeList(bool input, UInt32 stream, std::vector<UInt32>& types) = 0;
    virtual OSStatus GetMaxSequences(bool input, UInt32 stream, UInt32 type, UInt32* max) = 0;
    virtual OSStatus GetNumSequences(bool input, UInt32 stream, UInt32 type, UInt32* count) = 0;
    virtual OSStatus SetNumSequences(bool input, UInt32 stream, UInt32 type, UInt32 count) = 0;
    virtual OSStatus GetSequenceDataTypeList(bool input, UInt32 stream, UInt32 type, UInt32 sequence,
                                             std::vector<UInt32>& dataTypes) = 0;
    virtual OSStatus GetSequenceDataType(bool input, UInt32 stream, UInt32 type, UInt32 sequence,
                                         UInt32* dataType) = 0;
    virtual OSStatus SetSequenceDataType(bool input, UInt32 stream, UInt32 type, UInt32 sequence,
                                         UInt32 dataType) = 0;
    virtual OSStatus GetSequenceNumber(bool input, UInt32 stream, UInt32 type, UInt32 sequence,
                                       UInt32* number) = 0;
    virtual OSStatus SetSequenceNumber(bool input, UInt32 stream, UInt32 type, UInt32 sequence,
                                       UInt32 number) = 0;
    virtual OSStatus GetMaxSubsequences(bool input, UInt32 stream, UInt32 type, UInt32 sequence,
                                        UInt32* max) = 0;
    virtual OSStatus GetNumSubsequences(bool input, UInt32 stream, UInt32 type, UInt32 sequence,
                                        UInt32* count) = 0;
    virtual OSStatus SetNumSubsequences(bool input, UInt32 stream, UInt32 type, UInt32 sequence,
                                        UInt32 count) = 0;
    virtual OSStatus GetSubsequenceNumber(bool input, UInt32 stream, UInt32 type, UInt32 sequence,
                                          UInt32 subsequence, UInt32* number) = 0;
    virtual OSStatus SetSubsequenceNumber(bool input, UInt32 stream, UInt32 type, UInt32 sequence,
                                          UInt32 subsequence, UInt32 number) = 0;
    // Transporter-specific data of a sequence; size and data mean what the transporter makes them mean.
    virtual OSStatus GetSequenceInfo(bool input, UInt32 stream, UInt32 type, UInt32 sequence, UInt32 subsequence,
                                     UInt32 size, void* data) = 0;
    virtual OSStatus SetSequenceInfo(bool input, UInt32 stream, UInt32 type, UInt32 sequence, UInt32 subsequence,
                                     UInt32 size, const void* data) = 0;

    // The plug's HAL id, a braced UUID text; kind 0 audio, 1 MIDI. The two middle values are the
    // transporter's own (the device model passes the plug's sequence and sub-sequence).
    virtual std::string getPlugHALID(bool input, UInt32 kind, UInt32 sequence, UInt32 subsequence,
                                     UInt32 index) = 0;
    virtual OSStatus GetGUID(UInt64* guid) const = 0;

    // Bandwidth allocation units of an output stream, from the transporter's own speed, overhead, sequence
    // count and data blocks; the first failing query's status is returned.
    virtual OSStatus GetOutputBandwidth(UInt32 stream, UInt32* units);
    // The sum of the output stream's sequences over every sequence type; stored only when count is not null
    // and every query succeeded.
    virtual OSStatus GetOutputNumSequences(UInt32 stream, UInt32* count);

    // Counted open and close.
    virtual bool IsOpen() const = 0;
    virtual OSStatus Open() = 0;
    virtual OSStatus Close() = 0;
    virtual bool IsOnline() const = 0;
    virtual OSStatus GetNodeID(UInt16* nodeID, UInt32* generation) const = 0;

    // HAL properties: the list is the XML text of a root "PropertyList" element with one "name" element per
    // property; values are read and written as text.
    virtual std::vector<char> GetHALPropertyList() const = 0;
    virtual OSStatus GetHALPropertyValue(const std::string& name, std::string& value) = 0;
    virtual bool SetHALProperty(const std::string& name, const std::string& value) = 0;

    virtual ~CMetaTransporter() = default;

    // Bandwidth arithmetic and IEC 61883-6 stream parameters, shared with the plug-ins.

    // 0 when sequences is 0; else overhead + (sequences * blocks + 5) * SpeedToDataRate(speed). The 5
    // quadlets are the isochronous header, its CRC, the two CIP header quadlets and the data CRC.
    static UInt32 CalculateBandwidth(UInt32 speed, UInt32 overhead, UInt32 sequences, UInt32 blocks);
    // Bandwidth allocation units per quadlet at a bus speed in Mbit/s: 16 at 100, 8 at 200, 4 at 400, 2 at 800,
    // 1 at 1600; 16 at any other speed.
    static UInt32 SpeedToDataRate(UInt32 speed);
    // The FDF byte: the nominal sampling frequency code of the rate (48000's for an unknown rate), with the
    // event type in bits 4 and 5 for event types 1 and 2.
    static UInt8 EncodeFDF(UInt32 rate, UInt32 eventType);
    // The rate of the FDF's sampling frequency code (low 3 bits); codes 2 and 7 give 48000.
    static UInt32 DecodeSFC(UInt8 fdf);
    // Whether the rate, in Hz, is one of the nominal sampling frequencies the streams can carry.
    static bool IsNominalSampleRate(UInt32 rate);
    // The event type of the FDF's bits 4 and 5: 1 or 2, else 0.
    static UInt32 DecodeEventType(UInt8 fdf);
    // The SYT interval for a rate: 8 up to 64000 Hz, doubling with every doubling of 64000 above that.
    static UInt32 SFCToSYTInterval(UInt32 rate);
};

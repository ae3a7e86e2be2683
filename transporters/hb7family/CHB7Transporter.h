// The transporter of every device built on one HB7 node controller and up to four LQ6 stream chips. It claims
// the device, turns the enabler's stream vocabulary into register accesses on the chips through their register
// models (CHB7, CLQ6), keeps the Tarn-space requests and the transporter mode, and retries every register
// access the family makes. Concrete device transporters derive from it through CHB7CustomTransporter.
//
// Caching convention of the family: each value has a form with a trailing `cached` flag. Getters with it answer
// from the register caches; without it they read the device and, when the value changed behind the
// transporter, record the change. Setters with it skip values that are already set. The forms without the flag
// pass m_cachingModeForGet (getters) or m_cachingModeForSet (setters).
//
// Stream numbering: output stream 0 is the HB7's transmitter, output stream k (1..m_numLQ6) that of LQ6 k-1.
// Input streams 0..m_numHB7InputStreams-1 are the HB7's; blocks of m_numInputStreamsPerLQ6 follow per LQ6 chip.
#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "CTransporter.h"
#include "DeviceRunning.h"
#include "HALPlugInInterfaces.h"
#include "HALPropertyList.h"
#include "HB7AddressMap.h"
#include "HB7StreamCounts.h"
#include "MacTypes.h"
#include "TarnSentinels.h"
#include "TransporterOperations.h"

class CHB7;
class CLQ6;
class CHB7TrInitTable;
namespace hb7 {
struct DefaultLQ6Options;
struct DefaultHB7Options;
}  // namespace hb7

namespace VelmorTarn {
class Subject;
class IApplicationProperties;
}  // namespace VelmorTarn

class CHB7Transporter : public CTransporter, public VelmorTarn::IDeviceSendingReader {
public:
    // The board variant, found by Initialize.
    enum EModel : UInt32 {
        kModelNone = 0,
        kModelDRQ3 = 1,   // no LQ6 chip, no external SRAM, no port LED register
        kModelVTR04 = 2,  // no LQ6 chip
        kModelVTR05 = 3,  // LQ6 chips present
    };

    // Name-string id of the device's version text (the user's name is kNameNickName).
    static constexpr unsigned int kNameVersion = 6;

    // The family's HAL properties: caching modes, board facts, clock and format settings and a raw register
    // window on LQ6 0. Device transporters append their own tables to m_propertyList.
    class CHB7TransporterPropertyDispatch : public IHALPropertyDispatch {
    public:
        explicit CHB7TransporterPropertyDispatch(CHB7Transporter* owner) : m_owner(owner) {}
        bool setProperty(unsigned int row, unsigned int number, bool flag, const std::string& text) override;
        bool getProperty(unsigned int row, unsigned int* number, bool* flag, std::string& text) override;

    private:
        CHB7Transporter* m_owner;
    };
    static const HALPropertyList::PROPERTYTABLE CHB7TransporterPropertyList[];
    static const UInt32 m_numCHB7Properties;

    // The optional TX control monitor, made when the application property "TarnTXControlMonitorEnable" is "1".
    class DebugMonitor;

    CHB7Transporter(C1394Bus* bus, IEEE1394DeviceObject* deviceObject, VelmorTarn::Subject* subject,
                    VelmorTarn::IApplicationProperties* applicationProperties);
    ~CHB7Transporter() override;

    // --- Operations of the CTransporter interface ---
    // Every operation the base leaves to a transporter. The forms without a trailing `cached` forward to the
    // family's forms below with the caching switches. getPlugHALID answers no identifier here: the device
    // transporters of the family give their plugs' identifiers.
    TARN_TRANSPORTER_OPERATIONS(TARN_TRANSPORTER_OVERRIDE, TARN_TRANSPORTER_OMIT, TARN_TRANSPORTER_OMIT)
    OSStatus GetNameString(unsigned int id, std::string& value) override;
    OSStatus GetOutputBandwidth(UInt32 stream, UInt32* units) override;
    OSStatus GetOutputNumSequences(UInt32 stream, UInt32* count) override;
    OSStatus SetEnablerAddress() override;
    OSStatus ClearEnablerAddress() override;
    OSStatus GetTransporterMode(UInt32* mode) override;
    OSStatus SetTransporterMode(UInt32 mode) override;
    // The sized sequence-information forms below are operations of their own; the interface's stay the base's.
    using CTransporter::GetSequenceInfo;
    using CTransporter::SetSequenceInfo;

    // Whether the device transmits now: bit 0 of its TX control, read once; the running memos stay as they are.
    OSStatus ReadSendingFromDevice(bool* sending) override;

    // --- Operations of the family, in table order ---
    virtual OSStatus GetTransporterMode(UInt32* mode, bool cached);
    virtual OSStatus SetTransporterMode(UInt32 mode, bool cached);
    virtual OSStatus CaptureWholeParameters(void* data, UInt32* size);
    // Null data or a zero size recovers the factory defaults; real data are not supported (-4).
    virtual OSStatus RestoreWholeParameters(const void* data, UInt32 size);
    // Counts a parameter change; the device's owner generation advances once per claim, at the first change.
    virtual OSStatus UpdateParameterGeneration();
    virtual OSStatus IsRunning(bool input, bool* running, bool cached);
    virtual OSStatus GetSYTSynchChannel(UInt32* channel, bool cached);
    virtual OSStatus SetSYTSynchChannel(UInt32 channel, bool cached);
    virtual OSStatus GetOutputSpeed(UInt32 id, UInt32* speed, bool cached);
    virtual OSStatus SetOutputSpeed(UInt32 id, UInt32 speed, bool cached);
    virtual OSStatus GetOutputMaxDataBlocks(UInt32 id, UInt32* blocks, bool cached);
    virtual OSStatus SetOutputMaxDataBlocks(UInt32 id, UInt32 blocks, bool cached);
    virtual OSStatus GetOutputOverhead(UInt32 id, UInt32* overhead, bool cached);
    virtual OSStatus SetOutputOverhead(UInt32 id, UInt32 overhead, bool cached);
    // Delays in ticks of 1/3072 cycle.
    virtual OSStatus GetOutputTransferDelay(UInt32 id, UInt32* ticks, bool cached);
    virtual OSStatus SetOutputTransferDelay(UInt32 id, UInt32 ticks, bool cached);
    virtual OSStatus GetOutputSamplePeriod(UInt32 id, UInt32* period, bool cached);
    virtual OSStatus GetSYTDelay(UInt32 id, UInt32* delay, bool cached);
    // Delays a received LQ6 stream so that the word clocks of sender and receiver line up; word 0 of the
    // record picks the mode (1 MS, 2 SM, 3 SS). Latencies are in ticks of 1/3072 cycle.
    virtual OSStatus AdjustInputPhase(UInt32 id, const TransporterPhaseInfo* info, bool cached);
    virtual OSStatus AdjustInputPhaseMS(UInt32 id, const TransporterPhaseInfo* info, bool cached);
    virtual OSStatus AdjustInputPhaseSM(UInt32 id, const TransporterPhaseInfo* info, bool cached);
    virtual OSStatus AdjustInputPhaseSS(UInt32 id, const TransporterPhaseInfo* info, bool cached);
    virtual OSStatus Get_dtPlay(UInt32 rate, UInt32* ticks);
    virtual OSStatus Get_dtHost(UInt32 rate, UInt32* ticks);
    virtual OSStatus Get_dtCorrect(UInt32* ticks);
    virtual OSStatus Get_dtEWCKINorm(UInt32 chip, UInt32 period, UInt32* ticks);
    virtual OSStatus Get_dtWCKINorm(UInt32 chip, UInt32 period, UInt32* ticks);
    virtual OSStatus GetIsochChannel(bool input, UInt32 id, UInt32* channel, bool cached);
    virtual OSStatus SetIsochChannel(bool input, UInt32 id, UInt32 channel, bool cached);
    virtual OSStatus GetEventType(bool input, UInt32 id, UInt32* type, bool cached);
    virtual OSStatus SetEventType(bool input, UInt32 id, UInt32 type, bool cached);
    virtual OSStatus GetSFC(bool input, UInt32 id, UInt32* sfc, bool cached);
    // The rate of the whole device changes; id and input select only the checks.
    virtual OSStatus SetSFC(bool input, UInt32 id, UInt32 sfc, bool cached);
    bool CarriesRate(bool input, UInt32 sfc);
    virtual OSStatus GetNumSequences(bool input, UInt32 id, UInt32 seqType, UInt32* count, bool cached);
    virtual OSStatus SetNumSequences(bool input, UInt32 id, UInt32 seqType, UInt32 count, bool cached);
    virtual OSStatus GetMaxSequenceNumber(bool input, UInt32 id, UInt32 seqType, UInt32* max);
    virtual OSStatus GetSequenceDataType(bool input, UInt32 id, UInt32 seqType, UInt32 seq, UInt32* type,
                                         bool cached);
    virtual OSStatus SetSequenceDataType(bool input, UInt32 id, UInt32 seqType, UInt32 seq, UInt32 type,
                                         bool cached);
    virtual OSStatus GetSequenceNumber(bool input, UInt32 id, UInt32 seqType, UInt32 seq, UInt32* number,
                                       bool cached);
    virtual OSStatus SetSequenceNumber(bool input, UInt32 id, UInt32 seqType, UInt32 seq, UInt32 number,
                                       bool cached);
    virtual OSStatus GetNumSubsequences(bool input, UInt32 id, UInt32 seqType, UInt32 seq, UInt32* count,
                                        bool cached);
    virtual OSStatus SetNumSubsequences(bool input, UInt32 id, UInt32 seqType, UInt32 seq, UInt32 count,
                                        bool cached);
    virtual OSStatus GetSubsequenceNumber(bool input, UInt32 id, UInt32 seqType, UInt32 seq, UInt32 sub,
                                          UInt32* number, bool cached);
    virtual OSStatus SetSubsequenceNumber(bool input, UInt32 id, UInt32 seqType, UInt32 seq, UInt32 sub,
                                          UInt32 number, bool cached);
    // kind 0: receive mute (bool); 1: name (-4); 2: receive or transmit status (UInt32); others -4.
    virtual OSStatus GetSequenceInfo(bool input, UInt32 id, UInt32 seqType, UInt32 seq, UInt32 sub, UInt32 kind,
                                     void* buffer, UInt32 size);
    virtual OSStatus GetSequenceInfo(bool input, UInt32 id, UInt32 seqType, UInt32 seq, UInt32 sub, UInt32 kind,
                                     void* buffer, UInt32 size, bool cached);
    virtual OSStatus SetSequenceInfo(bool input, UInt32 id, UInt32 seqType, UInt32 seq, UInt32 sub, UInt32 kind,
                                     const void* buffer, UInt32 size);
    virtual OSStatus SetSequenceInfo(bool input, UInt32 id, UInt32 seqType, UInt32 seq, UInt32 sub, UInt32 kind,
                                     const void* buffer, UInt32 size, bool cached);
    virtual OSStatus GetBlockingMode(UInt32 id, bool* blocking);
    virtual OSStatus GetBlockingMode(UInt32 id, bool* blocking, bool cached);
    virtual OSStatus SetBlockingMode(UInt32 id, bool blocking);
    virtual OSStatus SetBlockingMode(UInt32 id, bool blocking, bool cached);
    virtual OSStatus GetMaxSequences(bool input, UInt32 id, UInt32 seqType, UInt32 sfc, UInt32* max);

    // Clock settings of the HB7 (register fields named in CHB7) and of LQ6 chip `chip` (-50 for a chip the device
    // does not have), each recorded in the init table. Measurements pass `cached` to the chip and record nothing.
    virtual OSStatus GetHB7DAInFormat(UInt32* format, bool cached);
    virtual OSStatus SetHB7DAInFormat(UInt32 format, bool cached);
    virtual OSStatus GetHB7DAInBitSize(UInt32* bits, bool cached);
    virtual OSStatus SetHB7DAInBitSize(UInt32 bits, bool cached);
    virtual OSStatus GetHB7ExtClockFormat(UInt32* format, bool cached);
    virtual OSStatus SetHB7ExtClockFormat(UInt32 format, bool cached);
    virtual OSStatus GetHB7ExtClockBitSize(UInt32* bits, bool cached);
    virtual OSStatus SetHB7ExtClockBitSize(UInt32 bits, bool cached);
    virtual OSStatus GetHB7ExtClockEnable(bool* enable, bool cached);
    virtual OSStatus SetHB7ExtClockEnable(bool enable, bool cached);
    virtual OSStatus GetHB7AutoMute(UInt8* value, bool cached);
    virtual OSStatus SetHB7AutoMute(UInt8 value, bool cached);
    virtual OSStatus GetHB7PCorrectEnable(bool* enable, bool cached);
    virtual OSStatus SetHB7PCorrectEnable(bool enable, bool cached);
    virtual OSStatus GetHB7RxSYTDelayOffset(SInt16* offset, bool cached);
    virtual OSStatus SetHB7RxSYTDelayOffset(SInt16 offset, bool cached);
    virtual OSStatus GetHB7WCKIDifference(UInt16* value, bool cached);
    virtual OSStatus GetBitClock(UInt32 chip, bool side, bool* value, bool cached);
    virtual OSStatus SetBitClock(UInt32 chip, bool side, bool value, bool cached);
    virtual OSStatus GetSYTCopy(UInt32 chip, bool* value, bool cached);
    virtual OSStatus SetSYTCopy(UInt32 chip, bool value, bool cached);
    virtual OSStatus GetPLLMCK(UInt32 chip, UInt32* value, bool cached);
    virtual OSStatus SetPLLMCK(UInt32 chip, UInt32 value, bool cached);
    virtual OSStatus GetPLLVCO(UInt32 chip, UInt32* value, bool cached);
    virtual OSStatus SetPLLVCO(UInt32 chip, UInt32 value, bool cached);
    virtual OSStatus GetAutoMute(UInt32 chip, UInt32* value, bool cached);
    virtual OSStatus SetAutoMute(UInt32 chip, UInt32 value, bool cached);
    virtual OSStatus GetAutoChannelReset(UInt32 chip, bool* value, bool cached);
    virtual OSStatus SetAutoChannelReset(UInt32 chip, bool value, bool cached);
    virtual OSStatus GetWCKIPhase(UInt32 chip, UInt32* value, bool cached);
    virtual OSStatus SetWCKIPhase(UInt32 chip, UInt32 value, bool cached);
    virtual OSStatus GetWCKOPhase(UInt32 chip, UInt32* value, bool cached);
    virtual OSStatus SetWCKOPhase(UInt32 chip, UInt32 value, bool cached);
    virtual OSStatus GetEWCKIEnable(UInt32 chip, bool* value, bool cached);
    virtual OSStatus SetEWCKIEnable(UInt32 chip, bool value, bool cached);
    virtual OSStatus GetEWCKINormalize(UInt32 chip, SInt8* value, bool cached);
    virtual OSStatus SetEWCKINormalize(UInt32 chip, SInt8 value, bool cached);
    virtual OSStatus GetRxSYTDelayOffset(UInt32 chip, SInt16* offset, bool cached);
    virtual OSStatus SetRxSYTDelayOffset(UInt32 chip, SInt16 offset, bool cached);
    virtual OSStatus GetReceiveDelayOffset(UInt32 chip, UInt32 fifo, SInt16* offset, bool cached);
    virtual OSStatus SetReceiveDelayOffset(UInt32 chip, UInt32 fifo, SInt16 offset, bool cached);
    virtual OSStatus GetDAFormatLSBFirst(UInt32 chip, bool side, UInt32 n, bool* value, bool cached);
    virtual OSStatus SetDAFormatLSBFirst(UInt32 chip, bool side, UInt32 n, bool value, bool cached);
    virtual OSStatus GetDAFormat4SeqPerLine(UInt32 chip, bool side, UInt32 n, bool* value, bool cached);
    virtual OSStatus SetDAFormat4SeqPerLine(UInt32 chip, bool side, UInt32 n, bool value, bool cached);
    virtual OSStatus GetDAFormatBitSize(UInt32 chip, bool side, UInt32 n, UInt32* bits, bool cached);
    virtual OSStatus SetDAFormatBitSize(UInt32 chip, bool side, UInt32 n, UInt32 bits, bool cached);
    virtual OSStatus GetWCKIDifference(UInt32 chip, UInt16* value, bool cached);
    virtual OSStatus GetEWCKIDifference(UInt32 chip, UInt16* value, bool cached);
    virtual OSStatus GetEWCKODifference(UInt32 chip, UInt16* value, bool cached);
    virtual OSStatus GetEWCKIPhaseDifference(UInt32 chip, UInt16* value, bool cached);
    virtual OSStatus GetNumDigitalAudio(UInt32 chip, bool side, UInt32* count);
    virtual OSStatus GetNumRxSYTFifo(UInt32 chip, UInt32* count);

    // Tarn-space requests of output stream n (0..m_numOutputStreams-1; -50 beyond).
    virtual OSStatus GetTARNBandwidthRequest(UInt32 n, UInt32* value, bool cached);
    virtual OSStatus SetTARNBandwidthRequest(UInt32 n, UInt32 value);
    virtual OSStatus GetTARNChannelRequest(UInt32 n, UInt32* value, bool cached);
    virtual OSStatus SetTARNChannelRequest(UInt32 n, UInt32 value);
    // Rewrites the bandwidth request of a transmitting stream from its current parameters.
    virtual OSStatus UpdateTARNBandwidthRequest(UInt32 n);
    virtual OSStatus GetTARNTxControlRegister(UInt8* state);
    virtual OSStatus SetTARNTxControlRegister(UInt8 state);
    virtual OSStatus GetOutputBandwidth(UInt32 id, UInt32* units, bool cached);
    virtual OSStatus GetOutputNumSequences(UInt32 id, UInt32* count, bool cached);
    virtual OSStatus GetSequenceInfoMute(bool input, UInt32 id, UInt32 seqType, UInt32 seq, UInt32 sub, bool* muted,
                                         bool cached);
    virtual OSStatus SetSequenceInfoMute(bool input, UInt32 id, UInt32 seqType, UInt32 seq, UInt32 sub, bool muted,
                                         bool cached);
    virtual OSStatus GetSequenceInfoName(bool input, UInt32 id, UInt32 seqType, UInt32 seq, UInt32 sub,
                                         UInt8* name, bool cached);
    virtual OSStatus GetSequenceInfoRxStatus(UInt32 id, UInt32 seqType, UInt32 seq, UInt32 sub, UInt32* status,
                                             bool cached);
    virtual OSStatus GetSequenceInfoTxStatus(UInt32 id, UInt32 seqType, UInt32 seq, UInt32 sub, UInt32* status,
                                             bool cached);

    // Device address map.
    virtual UInt64 GetAddressBootParamTransporterMode() const;
    virtual UInt64 GetAddressBootParamInitTableValidityFlag() const;
    virtual UInt64 GetAddressBootParamHALDependentArea() const;
    virtual UInt64 GetAddressBootParamInitTable() const;
    virtual UInt64 GetAddressCoreInternalSRAM() const;
    virtual UInt64 GetAddressCoreCPURegisters() const;
    virtual UInt64 GetAddressCoreHB7() const;
    virtual UInt64 GetAddressCoreInternalFlash() const;
    virtual UInt64 GetAddressCoreLQ6(UInt32 n) const;
    virtual UInt64 GetAddressCorePortLED() const;
    virtual UInt64 GetAddressCoreOutputPort() const;
    virtual UInt64 GetAddressCoreInputPort() const;
    virtual UInt64 GetAddressCoreLQ6Common() const;
    virtual UInt64 GetAddressCoreDPRAM() const;
    virtual UInt64 GetAddressCoreLink() const;
    virtual UInt64 GetAddressCoreExternalFlash() const;
    virtual UInt64 GetAddressCoreExternalSRAM() const;
    virtual UInt64 GetAddressTARNTransporterMode() const;
    virtual UInt64 GetAddressTARNPostedWritePartitionOffset() const;
    virtual UInt64 GetAddressTARNTxControlRegister() const;
    virtual UInt64 GetAddressAppSpacePostedWrite() const;

    // Building and dropping the model of the device.
    virtual OSStatus Initialize();
    virtual void Terminate();
    // The device's init table (boot parameters +0x300) kept equal to m_initTable through the mirror of what the
    // device holds, each rewrite fenced by the validity quadlet (boot parameters +0x80).
    virtual OSStatus InitializeInitTable();
    virtual OSStatus InitTableRead();
    virtual OSStatus InitTableCheckValidity(bool* valid);
    virtual OSStatus InitTableValidate();
    virtual OSStatus InitTableInvalidate();
    virtual OSStatus InitTableUpdate();
    // No effect here; a device transporter may record a failed rewrite.
    virtual OSStatus InitTableMarkCorruption();
    virtual OSStatus InitTableClearCorruption();
    virtual OSStatus RefreshInitTableAudioOutputParameters();
    virtual OSStatus RefreshInitTableAudioOutputAssign();
    virtual OSStatus RecoverDefaultInitTableParameters();
    virtual OSStatus RebootFirmware();
    virtual UInt32 GetMaxRxMIDI() const;
    virtual OSStatus SetupVersionString();
    virtual void CheckLQ6s();
    virtual void TxIsochIDToLQ6Index(UInt32 id, UInt32* index, UInt32* sub) const;
    virtual UInt32 RxIsochIDToLQ6Index(UInt32 id, UInt32* index, UInt32* sub) const;
    // The overhead and block count whose bandwidth is `bandwidth` units for `sequences` sequences at `rate`.
    virtual void SpecurateOverheadAndMaxBlocks(UInt32 bandwidth, UInt32 sequences, UInt32 unitsPerQuadlet,
                                               UInt32 rate, UInt32* overhead, UInt32* maxBlocks) const;
    // Takes over the device's requests and running state and settles each output stream's overhead and block
    // count; *restartOutput tells whether the transmitter must be restarted to ask for their bandwidth.
    virtual OSStatus InitializeTARNRegisters(bool* restartOutput);

    // Register access, retried while the bus answers busy or reset. Quadlet values are numbers whose most
    // significant byte is the first on the bus; block buffers hold bus bytes. The size argument holds the bytes
    // asked on entry and the bytes moved on return.
    virtual OSStatus ReadQuadletWithRetry(UInt64 address, UInt32* value) const;
    virtual OSStatus ReadBlockWithRetry(UInt64 address, UInt32* size, UInt8* buffer) const;
    virtual OSStatus ReadBlockWithRetryBody(UInt64 address, UInt32* size, UInt8* buffer) const;
    virtual OSStatus WriteQuadletWithRetry(UInt64 address, UInt32 value) const;
    virtual OSStatus WriteBlockWithRetry(UInt64 address, UInt32* size, const UInt8* buffer) const;
    virtual OSStatus WriteBlockWithRetryBody(UInt64 address, UInt32* size, const UInt8* buffer) const;
    virtual OSStatus CompareAndSwapWithRetry(UInt64 address, UInt32 expected, UInt32 replacement,
                                             UInt32* previous) const;
    virtual OSStatus CompareAndSwapWithRetry(UInt64 address, UInt64 expected, UInt64 replacement,
                                             UInt64* previous) const;

    // The HAL EEPROM area (boot parameters +0xC0, 64 bytes): an image of it and a shadow of what the device
    // holds. Accessors work on the image; HALEEPROMUpdate writes the quadlets that differ from the shadow.
    // Only Initialize, Update and RecoverDefault report statuses; the uncached getters fold a failed read into
    // their value (version words 0, owner generation kNoGeneration).
    virtual OSStatus HALEEPROMInitialize();
    virtual OSStatus HALEEPROMUpdate();
    virtual OSStatus HALEEPROMRecoverDefault();
    virtual void HALEEPROMGetVersion(UInt16* version, UInt16* lowest, bool cached);
    virtual void HALEEPROMSetVersion(UInt16 version, UInt16 lowest);
    virtual void HALEEPROMGetNickname(std::string& name);
    virtual void HALEEPROMSetNickname(const std::string& name);
    virtual void HALEEPROMGetRxEnableFlag(bool* enable);
    virtual void HALEEPROMSetRxEnableFlag(bool enable);
    virtual void HALEEPROMGetOwnerGeneration(UInt32* generation, bool cached);
    virtual void HALEEPROMSetOwnerGeneration(UInt32 generation);
    virtual void HALEEPROMGetOverhead(UInt32 n, UInt32* overhead);
    virtual void HALEEPROMSetOverhead(UInt32 n, UInt32 overhead);
    virtual void HALEEPROMGetMaxBlocks(UInt32 n, UInt32* blocks);
    virtual void HALEEPROMSetMaxBlocks(UInt32 n, UInt32 blocks);

    // --- Non-virtual services ---
    void GetCachingMode(bool forGet, bool* mode) const { *mode = forGet ? m_cachingModeForGet : m_cachingModeForSet; }
    void SetCachingMode(bool forGet, bool mode) { (forGet ? m_cachingModeForGet : m_cachingModeForSet) = mode; }
    OSStatus RecoverDefaultParameters();
    bool IsDRQ3();

    EModel GetModel() const { return m_model; }
    UInt32 GetNumLQ6() const { return m_numLQ6; }
    UInt32 GetNumOutputStreams() const { return m_numOutputStreams; }
    UInt32 GetNumInputStreams() const { return m_numInputStreams; }
    UInt32 GetNumHB7InputStreams() const { return m_numHB7InputStreams; }
    CHB7* GetHB7() const { return m_hb7.get(); }
    // Null for a chip index the device does not have.
    CLQ6* GetLQ6(UInt32 index) const;
    // Null unless the monitor was asked for.
    DebugMonitor* GetDebugMonitor() const { return m_debugMonitor.get(); }
    // Prints the Tarn-space status registers to standard output; nothing when the device is not under control.
    void DebugTarnSpaceregisters();

    // Speed codes of the chips' speed fields, in Mbit/s.
    static UInt32 EncodeSpeed(UInt32 speed);
    static UInt32 DecodeSpeed(UInt32 code);
    // AM824 label classes (IEC 61883-6) of a sequence's data type; kDataTypeNone decodes an unknown label.
    static UInt8 EncodeLabel(UInt32 type);
    static UInt32 DecodeLabel(UInt8 label);
    // The 16-bit cycle form of a delay in ticks of 1/3072 cycle: whole cycles in bits 15-12, ticks in 11-0.
    static UInt16 CycleTimeFromCycleOffset(UInt32 offset);
    static UInt32 CycleTimeToCycleOffset(UInt16 cycleTime);

protected:
    // One 16-bit device value, big-endian, through the retried block access; -19 / -20 for a short transfer.
    OSStatus ReadUInt16(UInt64 address, UInt16* value) const;
    OSStatus WriteUInt16(UInt64 address, UInt16 value) const;
    // One device byte the same way.
    OSStatus ReadUInt8(UInt64 address, UInt8* value) const;
    OSStatus WriteUInt8(UInt64 address, UInt8 value) const;
    // The shared steps of the two request registers of output stream n.
    OSStatus GetRequest(UInt32 n, UInt64 address, UInt32* cache, UInt32* value, bool cached, bool bandwidth);
    OSStatus SetRequest(UInt32 n, UInt64 address, UInt32* cache, UInt32 value, bool bandwidth);
    // Hands a request of output stream n to the init table (nothing to record while there is none).
    OSStatus RecordRequestInInitTable(UInt32 n, UInt32 value, bool bandwidth);

    bool m_cachingModeForGet = true;
    bool m_cachingModeForSet = true;
    bool m_outputRunning = false;
    bool m_inputRunning = false;
    UInt8 m_txControl = 0;
    UInt64 m_txControlTime = 0;
    UInt32 m_ownerGeneration = VelmorTarn::kNoGeneration;
    bool m_ownerGenerationBumped = false;
    std::string m_versionString;  // at most kVersionTextBytes characters
    bool m_initialized = false;
    EModel m_model = kModelNone;
    UInt32 m_numLQ6 = 0;
    UInt32 m_numOutputStreams = 0;
    UInt32 m_numInputStreams = 0;
    UInt32 m_numHB7InputStreams = 0;
    UInt32 m_numInputStreamsPerLQ6 = 0;
    std::unique_ptr<CHB7> m_hb7;
    std::unique_ptr<std::unique_ptr<CLQ6>[]> m_lq6;
    std::unique_ptr<CHB7TrInitTable> m_initTable;
    UInt8 m_initTableMirror[hb7::kInitTableBytes] = {};
    bool m_initTableCorrupted = false;
    UInt32 m_transporterMode = 0;
    UInt32 m_bandwidthRequest[hb7::kMaxOutputStreams] = {};
    UInt32 m_channelRequest[hb7::kMaxOutputStreams] = {VelmorTarn::kNoIsochChannel, VelmorTarn::kNoIsochChannel,
        VelmorTarn::kNoIsochChannel, VelmorTarn::kNoIsochChannel, VelmorTarn::kNoIsochChannel};
    // The bandwidth each transmit stream's start took at the resource manager, in the bus generation it was taken
    // in: a stop gives back exactly that, and nothing once a bus reset has given it back. While it holds none of
    // its own (no start of this transporter's, or its stop gave back what the start took), a firmware found
    // transmitting (another program, or an earlier session, started it) counts as holding what its requests say,
    // in the generation it is stopped in.
    UInt32 m_heldBandwidth[hb7::kMaxOutputStreams] = {};
    UInt32 m_heldBandwidthGeneration = VelmorTarn::kNoGeneration;
    UInt32 m_defaultOverhead = 352;
    UInt32 m_outputOverhead[hb7::kMaxOutputStreams] = {};
    UInt32 m_outputMaxBlocks[hb7::kMaxOutputStreams] = {};
    UInt32 m_postedWriteOffset = 0;
    VelmorTarn::Subject* m_subject;
    VelmorTarn::IApplicationProperties* m_applicationProperties;
    UInt32 m_lq6RegisterAddress = 0;  // the LQ6 0 register that "LQ6RegisterAddressVal" reads and writes
    CHB7TransporterPropertyDispatch m_propertyDispatch{this};
    HALPropertyList m_propertyList;
    UInt8 m_halEEPROM[hb7::kHALEEPROMBytes] = {};
    UInt8 m_halEEPROMShadow[hb7::kHALEEPROMBytes] = {};
    UInt16 m_halEEPROMVersion = 0;
    // Held while the device model is built or dropped, the claim changes, the TX control memo is used, and for a
    // pass of the monitor thread.
    std::recursive_mutex m_modelMutex;
    std::unique_ptr<DebugMonitor> m_debugMonitor;

    // Stream helpers. A receive id at or above GetMaxRxMIDI() is audio; the HB7's streams carry MIDI only when
    // LQ6 chips exist.
    bool IsAudioReceive(bool input, UInt32 id) const;
    bool IsMIDIOnlyStream(bool input, UInt32 id) const;
    OSStatus RecordAudioReceive();
    OSStatus RecordIsochChannel(bool input, UInt32 id, UInt32 channel);
    OSStatus RecordNumSequences(bool input, UInt32 id, UInt32 seqType, UInt32 count);
    OSStatus RecordSequenceNumber(bool input, UInt32 id, UInt32 seqType, UInt32 seq, UInt32 number);
    OSStatus FitMaxBlocksToRate(UInt32 id, UInt32 rate);
    OSStatus StoreOutputPacking(UInt32 id, UInt32 value, bool blocks);
    struct RunningDirections {
        bool transmitter = false;
        bool receiver = false;
    };
    // Stops the transmitter, then the receiver, as far as they run; *stopped says what to start again.
    OSStatus StopRunningDirections(RunningDirections* stopped);
    OSStatus RestartDirections(const RunningDirections& stopped);
    // A model's rate change: runs `change` with the running directions stopped and restarts them, receive side
    // first. With `cached` and the stream's cached rate already `sfc` nothing is stopped. A failure of the stop or
    // the change comes before a failure of the restart.
    template <class Change>
    OSStatus ChangeRateWhileStopped(bool input, UInt32 id, UInt32 sfc, bool cached, Change&& change) {
        bool stopStreams = true;
        if (cached) {
            UInt32 current = 0;
            if (OSStatus status = GetSFC(input, id, &current, true); status != noErr) return status;
            stopStreams = current != sfc;
        }
        RunningDirections stopped;
        OSStatus result = stopStreams ? StopRunningDirections(&stopped) : OSStatus{noErr};
        if (result == noErr) result = change();
        const OSStatus restarted = RestartDirections(stopped);
        return result != noErr ? result : restarted;
    }
    OSStatus ChangeChipRates(bool input, UInt32 id, UInt32 sfc, UInt32 vco, bool cached);
    // A rate change writes the chips in turn (the LQ6 receive streams, the PLLs, then the transmitters): a bus reset
    // or a power cut between those writes leaves the device at two rates, and its stream answers then contradict
    // each other (a receive stream counted at the transmitter's rate has no sequence at its own). At a claim such
    // a device is set once more, whole, to the rate its audio transmitter reports as the device's; a device at one
    // rate is left as it is, without a transaction.
    OSStatus FinishUnfinishedRateChange();
    // Whether every LQ6 chip runs at `rate`, as the chip models last read them: its receive streams, its PLL range
    // and its transmitter.
    OSStatus ChipsRunWholeAt(UInt32 rate, bool* whole);
    // Steps of a rate change a device with a data format of its own answers: before the chips take the new rate
    // (nothing here), and LQ6 chip `chip`'s transmitter taking it (a refusal is not reported here).
    virtual OSStatus PrepareChipsForRate(bool input, UInt32 id, UInt32 sfc, bool cached);
    virtual OSStatus SetChipTransmitterRate(UInt32 chip, UInt32 sfc);
    // Whether the streams a model answers for are laid out for `rate`: a model that counts its streams by the rate
    // class of its last rate change answers for that class; the family's answers come from the chips themselves.
    virtual bool LayoutFollowsRate(UInt32) const { return true; }
    // Runs inside SetSYTSynchChannel once the streams are stopped, before any chip is written; a device that
    // must change its clock first does it here. Nothing by default.
    virtual void BeforeSYTSynchChannelWrite(UInt32) {}
    OSStatus StartTransmitting(UInt32 generation);
    OSStatus ConfirmTransmitting(UInt32 generation);
    void AbandonTransmitting();
    // Gives back the bandwidth the last start recorded taking, when the bus is still in the generation it was
    // taken in, and forgets it.
    OSStatus ReleaseHeldBandwidth();
    // At a claim after a bus reset: a running transmitter takes the bandwidth its start recorded again in the new
    // generation, or is stopped when the resource manager has no more for it.
    OSStatus TakeTransmitBandwidthAgain();
    OSStatus StopReceiving();
    OSStatus StopTransmitting(UInt32 generation);
    // The common steps of the three phase modes once the delay d (ticks) is known.
    OSStatus ApplyInputPhaseDelay(UInt32 id, UInt32 delay, bool cached);
    // The mode's synchronisation channel check, the stream's rate and its chip.
    OSStatus PrepareInputPhase(UInt32 id, bool needsSyncChannel, UInt32* rate, UInt32* chip);
    OSStatus HostSideLatency(UInt32 rate, UInt32 chip, UInt32 period, UInt32* ticks);
    // The init table and the stream layout of the board Initialize found; a device with a layout of its own
    // answers both.
    virtual std::unique_ptr<CHB7TrInitTable> CreateInitTable(const UInt64* lq6Addresses);
    virtual hb7::StreamCounts GetStreamCounts() const;
    // The first steps of Initialize: the board, the init table (CreateInitTable) read from the device, the chip
    // models and the stream counts (GetStreamCounts). A failing step throws its status.
    void BuildDeviceModel();
    // Reads the chips of a model kept from an earlier claim again (CHB7 and CLQ6 ReadAgain): the first failing
    // status.
    OSStatus ReadChipsAgain();
    // The steps of Initialize once the chips and stream counts are known: the HAL EEPROM area, the Tarn-space
    // registers, the init table, the receive flag and the owner generation. Answers whether the output streams
    // must restart; a failing step throws its status.
    bool InitializeStoredState();
    // The last steps of Initialize for the output streams: an old HAL EEPROM area brings them to the defaults
    // with both directions stopped; otherwise, when restartOutput, their requests are renewed and they restart.
    void SettleOutputStreams(bool restartOutput);
    // Writes the HB7 chip's format and clock defaults into the init table; a failing setter throws its status.
    void RecoverHB7InitTableDefaults(const hb7::DefaultHB7Options& options);
    // Writes LQ6 chip i's clock and format defaults into the init table; a failing setter throws its status.
    void RecoverLQ6InitTableDefaults(UInt32 i, const hb7::DefaultLQ6Options& options);

private:
    // Starts the monitor thread when there is one and it does not run yet.
    void StartDebugMonitor();
    // Whether the base held the device before the claim now being made.
    bool HeldByThisComputer() const { return m_owned && IsUnderControl(); }
};

// The transporter of devices built on the VTR08 board: one LQ5 stream block (one output stream carrying up to
// eight audio and one MIDI sequence, nine input streams: MIDI on stream 0, one audio sequence on each of 1..8),
// a 1394 link chip and an SH-2 CPU whose firmware applies an init-table image from the boot-parameter space at
// start-up. The transporter claims the device, keeps the LQ5 registers through its register model (CLQ5), keeps
// the init-table image in step with every parameter it changes (CVTR08InitTable), keeps the HAL EEPROM area
// (version, nickname, receive-enable flag) and publishes its settings as HAL properties.
//
// Every device operation answers -17 unless the device is under this computer's control. Getters and setters
// take a trailing cached flag: a cached getter answers from the register caches, an uncached one reads the
// device and records a change it finds; a cached setter skips the write when the cache already holds the value.
// The interface forms without the flag pass the caching modes ("CachingModeForGet", "CachingModeForSet").
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "CTransporter.h"
#include "ChannelMap.h"
#include "DeviceRunning.h"
#include "HALPropertyList.h"
#include "PlugHALIDMaps.h"
#include "TransporterOperations.h"

class CLQ5;
class CVTR08InitTable;

namespace VelmorTarn {
class IApplicationProperties;
class Subject;
}  // namespace VelmorTarn

class CVTR08Transporter : public CTransporter, public VelmorTarn::IDeviceSendingReader {
public:
    // 0: no model recognised; 1..5: the unit's model id 8..12 minus 7.
    enum EModel : UInt32 { kModelUnknown = 0, kModel1, kModel2, kModel3, kModel4, kModel5 };
    enum VTR08_PLUG_HALID_LOOKUP_TYPE : UInt32 { kInputAudio = 0, kInputMIDI = 1, kOutputAudio = 2, kOutputMIDI = 3 };

    class VTR08TransporterPropertyDispatch : public IHALPropertyDispatch {
    public:
        explicit VTR08TransporterPropertyDispatch(CVTR08Transporter* owner) : m_owner(owner) {}
        bool setProperty(unsigned row, unsigned number, bool flag, const std::string& text) override;
        bool getProperty(unsigned row, unsigned* number, bool* flag, std::string& text) override;

    private:
        CVTR08Transporter* m_owner;
    };

    static const HALPropertyList::PROPERTYTABLE m_CVTR08PropertyTable[];
    static const UInt32 kPropertyRows;

    CVTR08Transporter(C1394Bus* bus, IEEE1394DeviceObject* deviceObject, VelmorTarn::Subject* subject,
                      VelmorTarn::IApplicationProperties* properties);
    ~CVTR08Transporter() override;

    // --- The transporter interface ---
    TARN_TRANSPORTER_OPERATIONS(TARN_TRANSPORTER_OVERRIDE, TARN_TRANSPORTER_OMIT, TARN_TRANSPORTER_OMIT)
    OSStatus GetNameString(unsigned int id, std::string& value) override;
    OSStatus GetOutputBandwidth(UInt32 stream, UInt32* units) override;
    OSStatus GetOutputNumSequences(UInt32 stream, UInt32* count) override;
    OSStatus SetEnablerAddress() override;
    OSStatus ClearEnablerAddress() override;
    OSStatus GetTransporterMode(UInt32* mode) override;
    OSStatus SetTransporterMode(UInt32 mode) override;
    OSStatus Identify(UInt16 value) override;
    // The device's one request pair, whatever the stream.
    UInt64 GetAddressTARNBandwidthRequest(UInt32 n) const override;
    UInt64 GetAddressTARNChannelRequest(UInt32 n) const override;
    // The sized sequence-information forms below are operations of their own; the interface's stay the base's.
    using CTransporter::GetSequenceInfo;
    using CTransporter::SetSequenceInfo;

    // Whether the device transmits now: bit 0 of its TX control, read once; the running states stay as they are.
    OSStatus ReadSendingFromDevice(bool* sending) override;

    // --- Added operations ---
    virtual OSStatus GetTransporterMode(UInt32* mode, bool cached);
    virtual OSStatus SetTransporterMode(UInt32 mode, bool cached);
    virtual OSStatus GetIdentificationStatus(UInt16* status);
    virtual OSStatus CaptureWholeParameters(void* data, UInt32* size);
    // Without data, restores the defaults (and reboots the device); with data, -4.
    virtual OSStatus RestoreWholeParameters(const void* data, UInt32 size);
    virtual OSStatus IsRunning(bool input, bool* running, bool cached);
    virtual OSStatus GetSYTSynchChannel(UInt32* channel, bool cached);
    virtual OSStatus SetSYTSynchChannel(UInt32 channel, bool cached);
    virtual OSStatus GetSYTSynchStatus(bool* locked);
    virtual OSStatus GetOutputSpeed(UInt32 n, UInt32* speed, bool cached);
    virtual OSStatus SetOutputSpeed(UInt32 n, UInt32 speed, bool cached);
    virtual OSStatus GetOutputMaxDataBlocks(UInt32 n, UInt32* blocks, bool cached);
    virtual OSStatus SetOutputMaxDataBlocks(UInt32 n, UInt32 blocks, bool cached);
    virtual OSStatus GetOutputOverhead(UInt32 n, UInt32* overhead, bool cached);
    virtual OSStatus SetOutputOverhead(UInt32 n, UInt32 overhead, bool cached);
    virtual OSStatus GetOutputTransferDelay(UInt32 n, UInt32* delay, bool cached);
    virtual OSStatus SetOutputTransferDelay(UInt32 n, UInt32 delay, bool cached);
    virtual OSStatus GetOutputSamplePeriod(UInt32 n, UInt32* period, bool cached);
    virtual OSStatus GetSYTDelay(UInt32 n, UInt32* delay, bool cached);
    virtual OSStatus AdjustInputPhase(UInt32 n, const TransporterPhaseInfo* info, bool cached);
    virtual OSStatus GetIsochChannel(bool input, UInt32 n, UInt32* channel, bool cached);
    virtual OSStatus SetIsochChannel(bool input, UInt32 n, UInt32 channel, bool cached);
    virtual OSStatus GetEventType(bool input, UInt32 n, UInt32* type, bool cached);
    virtual OSStatus SetEventType(bool input, UInt32 n, UInt32 type, bool cached);
    virtual OSStatus GetSFC(bool input, UInt32 n, UInt32* rate, bool cached);
    virtual OSStatus SetSFC(bool input, UInt32 n, UInt32 rate, bool cached);
    virtual OSStatus GetNumSequences(bool input, UInt32 n, UInt32 type, UInt32* count, bool cached);
    virtual OSStatus SetNumSequences(bool input, UInt32 n, UInt32 type, UInt32 count, bool cached);
    virtual OSStatus GetMaxSequenceNumber(bool input, UInt32 n, UInt32 type, UInt32* number, bool cached);
    virtual OSStatus GetSequenceDataType(bool input, UInt32 n, UInt32 type, UInt32 seq, UInt32* value, bool cached);
    virtual OSStatus SetSequenceDataType(bool input, UInt32 n, UInt32 type, UInt32 seq, UInt32 value, bool cached);
    virtual OSStatus GetSequenceNumber(bool input, UInt32 n, UInt32 type, UInt32 seq, UInt32* value, bool cached);
    virtual OSStatus SetSequenceNumber(bool input, UInt32 n, UInt32 type, UInt32 seq, UInt32 value, bool cached);
    virtual OSStatus GetNumSubsequences(bool input, UInt32 n, UInt32 type, UInt32 seq, UInt32* count, bool cached);
    virtual OSStatus SetNumSubsequences(bool input, UInt32 n, UInt32 type, UInt32 seq, UInt32 count, bool cached);
    virtual OSStatus GetSubsequenceNumber(bool input, UInt32 n, UInt32 type, UInt32 seq, UInt32 sub, UInt32* value,
                                          bool cached);
    virtual OSStatus SetSubsequenceNumber(bool input, UInt32 n, UInt32 type, UInt32 seq, UInt32 sub, UInt32 value,
                                          bool cached);
    // infoType 0: receive mute (bool); 1: name (-4); 2: receive or transmit status (UInt32); others -4.
    virtual OSStatus GetSequenceInfo(bool input, UInt32 n, UInt32 type, UInt32 seq, UInt32 sub, UInt32 infoType,
                                     void* buffer, UInt32 size);
    virtual OSStatus GetSequenceInfo(bool input, UInt32 n, UInt32 type, UInt32 seq, UInt32 sub, UInt32 infoType,
                                     void* buffer, UInt32 size, bool cached);
    virtual OSStatus SetSequenceInfo(bool input, UInt32 n, UInt32 type, UInt32 seq, UInt32 sub, UInt32 infoType,
                                     const void* buffer, UInt32 size);
    virtual OSStatus SetSequenceInfo(bool input, UInt32 n, UInt32 type, UInt32 seq, UInt32 sub, UInt32 infoType,
                                     const void* buffer, UInt32 size, bool cached);
    virtual OSStatus GetTARNBandwidthRequest(UInt32 n, UInt32* units, bool cached);
    virtual OSStatus SetTARNBandwidthRequest(UInt32 n, UInt32 units);
    virtual OSStatus GetTARNChannelRequest(UInt32 n, UInt32* channel, bool cached);
    virtual OSStatus SetTARNChannelRequest(UInt32 n, UInt32 channel);
    virtual OSStatus UpdateTARNBandwidthRequest(UInt32 n);
    virtual OSStatus GetTxControlRegister(UInt8* value);
    virtual OSStatus SetTxControlRegister(UInt8 value);
    virtual OSStatus AdjustInputPhaseMS(UInt32 n, const TransporterPhaseInfo* info, bool cached);
    virtual OSStatus AdjustInputPhaseSM(UInt32 n, const TransporterPhaseInfo* info, bool cached);
    virtual OSStatus AdjustInputPhaseSS(UInt32 n, const TransporterPhaseInfo* info, bool cached);
    virtual OSStatus Get_dtPlay(EModel model, UInt32 rate, UInt32* value);
    virtual OSStatus Get_dtHost(EModel model, UInt32 rate, UInt32* value);
    virtual OSStatus Get_dtCorrect(UInt32* value);
    virtual OSStatus Get_dtEWCKINorm(UInt32 period, UInt32* value);
    virtual OSStatus Get_dtWCKINorm(UInt32 period, UInt32* value);
    // The device's rate as measured from its word-clock input period; an error when no period was measured.
    virtual OSStatus GetActualSFC(UInt32* rate);
    virtual UInt32 CheckFsRange(UInt32 fs);
    virtual OSStatus GetOutputBandwidth(UInt32 n, UInt32* units, bool cached);
    virtual OSStatus GetOutputNumSequences(UInt32 n, UInt32* count, bool cached);
    virtual OSStatus GetSequenceInfoMute(bool input, UInt32 n, UInt32 type, UInt32 seq, UInt32 sub, bool* mute,
                                         bool cached);
    virtual OSStatus SetSequenceInfoMute(bool input, UInt32 n, UInt32 type, UInt32 seq, UInt32 sub, bool mute,
                                         bool cached);
    virtual OSStatus GetSequenceInfoName(bool input, UInt32 n, UInt32 type, UInt32 seq, UInt32 sub, void* buffer,
                                         UInt32 size);
    virtual OSStatus GetSequenceInfoRxStatus(UInt32 n, UInt32 type, UInt32 seq, UInt32 sub, UInt32* status,
                                             bool cached);
    virtual OSStatus GetSequenceInfoTxStatus(UInt32 n, UInt32 type, UInt32 seq, UInt32 sub, UInt32* status,
                                             bool cached);

    // Device addresses (see VTR08AddressMap.h).
    virtual UInt64 GetAddressBootParamInitTableValidityFlag() const;
    virtual UInt64 GetAddressBootParamHALDependentArea() const;
    virtual UInt64 GetAddressBootParamInitTable() const;
    virtual UInt64 GetAddressCoreROM() const;
    virtual UInt64 GetAddressCoreLQ5() const;
    virtual UInt64 GetAddressCoreJK40() const;
    virtual UInt64 GetAddressCoreDRAM() const;
    virtual UInt64 GetAddressCoreSH2InternalDevices() const;
    virtual UInt64 GetAddressCoreSH2InternalRAM() const;
    virtual UInt64 GetAddressTARNTransporterMode() const;
    virtual UInt64 GetAddressTARNPostedWritePartitionOffset() const;
    virtual UInt64 GetAddressAppSpacePostedWrite() const;
    virtual UInt64 GetAddressCoreCSRResetStart() const;
    virtual UInt64 GetAddressFirmwareVersion() const;
    virtual UInt64 GetAddressTxControlRegister() const;
    virtual UInt64 GetAddressRxDelayOffsetRegister() const;
    virtual UInt64 GetAddressErrorRegister() const;

    // Lifecycle and the init-table image.
    virtual OSStatus Initialize();
    virtual OSStatus Terminate();
    virtual OSStatus InitializeTARNRegisters();
    virtual OSStatus InitializeInitTable();
    virtual OSStatus InitTableRead();
    virtual OSStatus InitTableCheckValidity(bool* valid);
    virtual OSStatus InitTableValidate();
    virtual OSStatus InitTableInvalidate();
    virtual OSStatus InitTableUpdate();
    virtual OSStatus InitTableMarkCorruption();
    virtual OSStatus InitTableClearCorruption();
    virtual OSStatus RecoverDefaultInitTableParameters();
    virtual OSStatus RebootFirmware();
    virtual OSStatus SetupVersionString();

    // Register access, retried while the bus is busy or was reset (5 tries, 3 ms apart). The block forms move
    // at most the device's largest payload per transaction; size holds the bytes moved on return.
    virtual OSStatus ReadQuadletWithRetry(UInt64 address, UInt32* value) const;
    virtual OSStatus ReadBlockWithRetry(UInt64 address, UInt32* size, UInt8* buffer) const;
    virtual OSStatus ReadBlockWithRetryBody(UInt64 address, UInt32* size, UInt8* buffer) const;
    virtual OSStatus WriteQuadletWithRetry(UInt64 address, UInt32 value) const;
    virtual OSStatus WriteBlockWithRetry(UInt64 address, UInt32* size, const UInt8* data) const;
    virtual OSStatus WriteBlockWithRetryBody(UInt64 address, UInt32* size, const UInt8* data) const;
    virtual OSStatus CompareAndSwapWithRetry(UInt64 address, UInt32 expected, UInt32 replacement,
                                             UInt32* previous) const;
    virtual OSStatus CompareAndSwapWithRetry(UInt64 address, UInt64 expected, UInt64 replacement,
                                             UInt64* previous) const;
    // Block transfers that must move all `count` bytes: a shorter one is readErr or writErr.
    OSStatus ReadBytes(UInt64 address, UInt8* buffer, UInt32 count) const;
    OSStatus WriteBytes(UInt64 address, const UInt8* data, UInt32 count) const;

    virtual std::string lookupPlugHALID(VTR08_PLUG_HALID_LOOKUP_TYPE type, UInt32 index);

    // The 64-byte HAL EEPROM area: Initialize reads it (resetting an area of an unknown version), Update writes
    // the quadlets that differ from the device's copy; the others work on the working copy.
    virtual OSStatus HALEEPROMInitialize();
    virtual OSStatus HALEEPROMUpdate();
    virtual OSStatus HALEEPROMGetVersion(UInt16* major, UInt16* minor);
    virtual OSStatus HALEEPROMSetVersion(UInt16 major, UInt16 minor);
    virtual OSStatus HALEEPROMGetNickname(std::string& name);
    virtual OSStatus HALEEPROMSetNickname(std::string name);
    virtual OSStatus HALEEPROMGetRxEnableFlag(bool* enabled);
    virtual OSStatus HALEEPROMSetRxEnableFlag(bool enabled);

    // --- Non-virtual members ---
    OSStatus GetCachingMode(bool forGet, bool* mode) const;
    OSStatus SetCachingMode(bool forGet, bool mode);
    OSStatus RecoverDefaultParameters();
    void setupPlugHALIDMaps();
    OSStatus SetOutputSequencesFromChanMask();
    OSStatus RegisterDump();

    // Speed codes of the LQ5's output-speed field: 100 -> 0, anything else -> 1 (200).
    static UInt8 EncodeSpeed(UInt32 speed);
    static UInt32 DecodeSpeed(UInt8 code);
    // Data-type labels: 0 -> 0x00, 64 -> 0x40, 128 -> 0x80, other -> 0xFF; back by ranges (0xFFFFFFFF unknown).
    static UInt8 EncodeLabel(UInt32 dataType);
    static UInt32 DecodeLabel(UInt8 label);
    // The cycle-time form of a delay (seconds count in bits 15..12, cycle offset in bits 11..0, 3072 offsets per
    // cycle) and back.
    static UInt32 CycleTimeToCycleOffset(UInt16 cycleTime);
    static UInt16 CycleTimeFromCycleOffset(UInt32 offset);
    // The overhead and data blocks per packet that a bandwidth request implies: the inverse of
    // CMetaTransporter::CalculateBandwidth for the output's sequences, data rate and sample rate.
    static void SpecurateOverheadAndMaxBlocks(UInt32 bandwidth, UInt32 sequences, UInt32 dataRate, UInt32 rate,
                                              UInt32* overhead, UInt32* blocks);

    // The LQ5 options, each through the register model and into the init table.
    OSStatus GetLQ5DAInFormat(UInt8* v, bool cached);
    OSStatus SetLQ5DAInFormat(UInt8 v, bool cached);
    OSStatus GetLQ5DAInBitSize(UInt32* v, bool cached);
    OSStatus SetLQ5DAInBitSize(UInt32 v, bool cached);
    OSStatus GetLQ5ExtClockFormat(UInt8* v, bool cached);
    OSStatus SetLQ5ExtClockFormat(UInt8 v, bool cached);
    OSStatus GetLQ5ExtClockBitSize(UInt32* v, bool cached);
    OSStatus SetLQ5ExtClockBitSize(UInt32 v, bool cached);
    OSStatus GetLQ5ExtClockEnable(bool* v, bool cached);
    OSStatus SetLQ5ExtClockEnable(bool v, bool cached);
    OSStatus GetLQ5AutoMute(UInt8* v, bool cached);
    OSStatus SetLQ5AutoMute(UInt8 v, bool cached);
    OSStatus GetLQ5RxSYTDelayOffset(SInt16* v, bool cached);
    OSStatus SetLQ5RxSYTDelayOffset(SInt16 v, bool cached);
    OSStatus GetLQ5PLLMCK(UInt8* v, bool cached);
    OSStatus SetLQ5PLLMCK(UInt8 v, bool cached);
    OSStatus GetLQ5PLLVCO(UInt8* v, bool cached);
    OSStatus SetLQ5PLLVCO(UInt8 v, bool cached);
    OSStatus GetLQ5ReceiveDelayOffset(UInt32 index, SInt16* v, bool cached);
    OSStatus SetLQ5ReceiveDelayOffset(UInt32 index, SInt16 v, bool cached);
    OSStatus GetLQ5SYTCopy(bool* v, bool cached);
    OSStatus SetLQ5SYTCopy(bool v, bool cached);
    // The same with the caching modes.
    OSStatus GetLQ5SYTCopy(bool* v) { return GetLQ5SYTCopy(v, m_cachingModeForGet); }
    OSStatus SetLQ5SYTCopy(bool v) { return SetLQ5SYTCopy(v, m_cachingModeForSet); }
    OSStatus GetLQ5DAInFormat(UInt8* v) { return GetLQ5DAInFormat(v, m_cachingModeForGet); }
    OSStatus SetLQ5DAInFormat(UInt8 v) { return SetLQ5DAInFormat(v, m_cachingModeForSet); }
    OSStatus GetLQ5DAInBitSize(UInt32* v) { return GetLQ5DAInBitSize(v, m_cachingModeForGet); }
    OSStatus SetLQ5DAInBitSize(UInt32 v) { return SetLQ5DAInBitSize(v, m_cachingModeForSet); }
    OSStatus GetLQ5ExtClockFormat(UInt8* v) { return GetLQ5ExtClockFormat(v, m_cachingModeForGet); }
    OSStatus SetLQ5ExtClockFormat(UInt8 v) { return SetLQ5ExtClockFormat(v, m_cachingModeForSet); }
    OSStatus GetLQ5ExtClockBitSize(UInt32* v) { return GetLQ5ExtClockBitSize(v, m_cachingModeForGet); }
    OSStatus SetLQ5ExtClockBitSize(UInt32 v) { return SetLQ5ExtClockBitSize(v, m_cachingModeForSet); }
    OSStatus GetLQ5ExtClockEnable(bool* v) { return GetLQ5ExtClockEnable(v, m_cachingModeForGet); }
    OSStatus SetLQ5ExtClockEnable(bool v) { return SetLQ5ExtClockEnable(v, m_cachingModeForSet); }
    OSStatus GetLQ5AutoMute(UInt8* v) { return GetLQ5AutoMute(v, m_cachingModeForGet); }
    OSStatus SetLQ5AutoMute(UInt8 v) { return SetLQ5AutoMute(v, m_cachingModeForSet); }
    OSStatus GetLQ5RxSYTDelayOffset(SInt16* v) { return GetLQ5RxSYTDelayOffset(v, m_cachingModeForGet); }
    OSStatus SetLQ5RxSYTDelayOffset(SInt16 v) { return SetLQ5RxSYTDelayOffset(v, m_cachingModeForSet); }
    OSStatus GetLQ5PLLMCK(UInt8* v) { return GetLQ5PLLMCK(v, m_cachingModeForGet); }
    OSStatus SetLQ5PLLMCK(UInt8 v) { return SetLQ5PLLMCK(v, m_cachingModeForSet); }
    OSStatus GetLQ5PLLVCO(UInt8* v) { return GetLQ5PLLVCO(v, m_cachingModeForGet); }
    OSStatus SetLQ5PLLVCO(UInt8 v) { return SetLQ5PLLVCO(v, m_cachingModeForSet); }
    OSStatus GetLQ5ReceiveDelayOffset(UInt32 i, SInt16* v) { return GetLQ5ReceiveDelayOffset(i, v, m_cachingModeForGet); }
    OSStatus SetLQ5ReceiveDelayOffset(UInt32 i, SInt16 v) { return SetLQ5ReceiveDelayOffset(i, v, m_cachingModeForSet); }

    // For the register model, the property dispatch and tests.
    CLQ5* LQ5() const { return m_pLQ5.get(); }
    CVTR08InitTable* InitTable() const { return m_pInitTable.get(); }
    EModel Model() const { return m_model; }
    bool IsInitTableCorrupted() const { return m_initTableCorrupted; }
    UInt32 MaxPayload() const;

private:
    // The device parameter patterns: see CVTR08StreamParams.cpp.
    friend struct VTR08Patterns;

    // Claimed in the current bus generation and initialised.
    bool Ready() const { return IsUnderControl() && m_pLQ5 && m_pInitTable; }
    // -17 unless Ready(); -50 for a stream index at or above the direction's count.
    OSStatus CheckStream(bool input, UInt32 n) const;
    // Reads the error register and merges it into the sticky bits; both fresh-bit sets become all ones.
    OSStatus MergeErrorRegister();
    OSStatus FinishPhase(UInt32 n, UInt32 period, UInt32 delay, bool cached);
    // Input n's delay through the computer when a sync channel is set (a host-side delay, the external word clock's
    // and the correction, plus half a period); -50 without a sync channel.
    OSStatus HostSynchDelay(UInt32 n, UInt32 period, SInt64* delay);
    OSStatus WriteInitTableFlag(UInt8 flag);
    // The device's 16-bit request registers, their caches and the init-table setter that records them.
    // Gives back what the output's start took, when it was taken in this bus generation.
    OSStatus ReleaseHeldBandwidth();
    OSStatus ReadTARNRequest(UInt32 n, UInt64 address, UInt32& cache, UInt32* value, bool cached,
                             OSStatus (CVTR08InitTable::*record)(UInt32, UInt32));
    OSStatus WriteTARNRequest(UInt32 n, UInt64 address, UInt32& cache, UInt32 value,
                              OSStatus (CVTR08InitTable::*record)(UInt32, UInt32));

    bool m_cachingModeForGet = true;
    bool m_cachingModeForSet = true;
    bool m_outputRunning = false;
    bool m_inputRunning = false;
    std::string m_versionString;
    bool m_initialized = false;
    EModel m_model = kModelUnknown;
    UInt32 m_numOutputStreams = 0;
    UInt32 m_numInputStreams = 0;
    std::unique_ptr<CLQ5> m_pLQ5;
    std::unique_ptr<CVTR08InitTable> m_pInitTable;
    UInt8 m_initTableImage[1280];
    bool m_initTableCorrupted = false;
    UInt32 m_transporterMode = 0;
    UInt32 m_bandwidthRequest = 0;
    UInt32 m_channelRequest = VelmorTarn::kNoIsochChannel;
    UInt32 m_outputOverhead = 0;
    UInt32 m_outputMaxDataBlocks = 0;
    UInt8 m_halEEPROM[64] = {};
    UInt8 m_halEEPROMDevice[64] = {};
    UInt32 m_errorBits = 0;
    UInt8 m_audioRxStatusFresh = 0;
    UInt8 m_midiRxStatusFresh = 0;
    ChannelMap m_inputChannelMap{"A"};
    ChannelMap m_outputChannelMap{"A"};
    VTR08TransporterPropertyDispatch m_propertyDispatch{this};
    HALPropertyList m_halPropertyList;
    VelmorTarn::Subject* m_pSubject;
    PlugHALIDMaps m_plugHALIDMaps;
};

// The transporter of every device built on one HB7 node controller and up to four LQ6 stream chips. It claims
// the device, turns the enabler's stream vocabulary into register accesses on the chips through their register
// models (CHB7, CLQ6), keeps the Tarn-space requests and the transporter mode, and retries every register
// access the family makes. Concrete device transporters derive from it; getPlugHALID stays pure.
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
#include <string>

#include "CTransporter.h"
#include "HB7AddressMap.h"
#include "MacTypes.h"
#include "TarnSentinels.h"

class CHB7;
class CLQ6;
class CHB7TrInitTable;

namespace VelmorTarn {
class Subject;
class IApplicationProperties;
}  // namespace VelmorTarn

class CHB7Transporter : public CTransporter {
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

    CHB7Transporter(C1394Bus* bus, IEEE1394DeviceObject* deviceObject, VelmorTarn::Subject* subject,
                    VelmorTarn::IApplicationProperties* applicationProperties);
    ~CHB7Transporter() override;

    // --- Operations of the CTransporter interface ---
    OSStatus GetNameString(unsigned int id, std::string& value) override;
    OSStatus SetNameString(unsigned int id, const std::string& value) override;
    bool IsOnline() const override { return true; }
    OSStatus SetEnablerAddress() override;
    OSStatus ClearEnablerAddress() override;
    OSStatus GetTransporterMode(UInt32* mode) override;
    OSStatus SetTransporterMode(UInt32 mode) override;

    // --- Operations of the family, in table order ---
    virtual OSStatus GetTransporterMode(UInt32* mode, bool cached);
    virtual OSStatus SetTransporterMode(UInt32 mode, bool cached);
    virtual OSStatus CaptureWholeParameters(void* data, UInt32* size);
    // Null data or a zero size recovers the factory defaults; real data are not supported (-4).
    virtual OSStatus RestoreWholeParameters(const void* data, UInt32 size);
    // Counts a parameter change; the device's owner generation advances once per claim, at the first change.
    virtual OSStatus UpdateParameterGeneration();
    using CTransporter::IsRunning;
    virtual OSStatus IsRunning(bool input, bool* running, bool cached);
    virtual OSStatus GetOutputBandwidth(UInt32 stream, UInt32* units, bool cached);

    // Tarn-space requests of output stream n (0..m_numOutputStreams-1; -50 beyond).
    virtual OSStatus GetTARNBandwidthRequest(UInt32 n, UInt32* value, bool cached);
    virtual OSStatus SetTARNBandwidthRequest(UInt32 n, UInt32 value);
    virtual OSStatus GetTARNChannelRequest(UInt32 n, UInt32* value, bool cached);
    virtual OSStatus SetTARNChannelRequest(UInt32 n, UInt32 value);
    // Rewrites the bandwidth request of a transmitting stream from its current parameters.
    virtual OSStatus UpdateTARNBandwidthRequest(UInt32 n);
    virtual OSStatus GetTARNTxControlRegister(UInt8* state);
    virtual OSStatus SetTARNTxControlRegister(UInt8 state);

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

    // Speed codes of the chips' speed fields, in Mbit/s.
    static UInt32 EncodeSpeed(UInt32 speed);
    static UInt32 DecodeSpeed(UInt32 code);
    // AM824 label classes (IEC 61883-6) of a sequence's data type; kDataTypeNone decodes an unknown label.
    static UInt8 EncodeLabel(UInt32 type);
    static UInt32 DecodeLabel(UInt8 label);
    // The 16-bit cycle form of a delay in ticks of 1/3072 cycle: whole cycles in bits 15-12, ticks in 11-0.
    static UInt16 CycleTimeFromCycleOffset(UInt32 offset);

protected:
    // One 16-bit device value, big-endian, through the retried block access; -19 / -20 for a short transfer.
    OSStatus ReadUInt16(UInt64 address, UInt16* value) const;
    OSStatus WriteUInt16(UInt64 address, UInt16 value) const;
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
    UInt32 m_defaultOverhead = 352;
    UInt32 m_outputOverhead[hb7::kMaxOutputStreams] = {};
    UInt32 m_outputMaxBlocks[hb7::kMaxOutputStreams] = {};
    UInt32 m_postedWriteOffset = 0;
    VelmorTarn::Subject* m_subject;
    VelmorTarn::IApplicationProperties* m_applicationProperties;
    UInt8 m_halEEPROM[hb7::kHALEEPROMBytes] = {};
    UInt8 m_halEEPROMShadow[hb7::kHALEEPROMBytes] = {};
    UInt16 m_halEEPROMVersion = 0;

private:
    // Whether the base held the device before the claim now being made.
    bool HeldByThisComputer() const { return m_owned && IsUnderControl(); }
};

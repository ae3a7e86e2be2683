// CVTR08Transporter: construction, names, the claim-and-initialise lifecycle, identify, caching modes, the
// transporter mode, default recovery and the device addresses.
#include "CVTR08Transporter.h"

#include "ByteOrder.h"
#include "C1394Bus.h"
#include "CLQ5.h"
#include "CVTR08InitTable.h"
#include "ETarnException.h"
#include "MacErrors.h"
#include "Subject.h"
#include "TarnStatus.h"
#include "TarnTrace.h"
#include "UTimer.h"
#include "VTR08AddressMap.h"

using namespace vtr08;

namespace {

constexpr UInt32 kInputStreams = 9;
constexpr UInt32 kOutputStreams = 1;
constexpr UInt32 kChannelsPerDirection = 8;
// The unit's model ids of the five VTR08 models; EModel is the id minus 7.
constexpr UInt32 kFirstModelID = 8;
constexpr UInt32 kLastModelID = 12;
constexpr UInt32 kMaxSpeed = 200;
// After writing the default image the firmware needs time to store it before it is restarted, and the restarted
// board needs time to come back on the bus.
constexpr UInt32 kStoreImageWaitMs = 3000;
constexpr UInt32 kRebootWaitMs = 8000;

}  // namespace

// The property list is given the address of m_propertyDispatch. The class declares that member
// first, so it is constructed before the list and destroyed after it; keep the two in that order.
CVTR08Transporter::CVTR08Transporter(C1394Bus* bus, IEEE1394DeviceObject* deviceObject, VelmorTarn::Subject* subject,
                                     VelmorTarn::IApplicationProperties*)
    : CTransporter(bus, deviceObject),
      m_halPropertyList(m_CVTR08PropertyTable, kPropertyRows, &m_propertyDispatch),
      m_pSubject(subject) {
    for (ChannelMap* map : {&m_inputChannelMap, &m_outputChannelMap}) {
        map->setMaxChanCount('A', kChannelsPerDirection);
        map->setSelChanCount('A', kChannelsPerDirection);
    }
    SetOutputSequencesFromChanMask();  // -17 before the claim; the claim sets the count
    TarnTrace("Address map:\n");
    TarnTrace("GetAddressCoreSpace %llx\n", static_cast<unsigned long long>(GetAddressCoreSpace()));
    TarnTrace("GetAddressTARNSpace %llx\n", static_cast<unsigned long long>(GetAddressTARNSpace()));
    TarnTrace("GetAddressAppSpace %llx\n", static_cast<unsigned long long>(GetAddressAppSpace()));
    TarnTrace("GetAddressBootParamSpace %llx\n", static_cast<unsigned long long>(GetAddressBootParamSpace()));
    setupPlugHALIDMaps();
}

// CLQ5 and CVTR08InitTable are only forward-declared in the header, so the unique_ptr members need
// a destructor defined here, where both types are complete. Within a destructor the virtual
// Terminate resolves to this class's version.
CVTR08Transporter::~CVTR08Transporter() {
    if (GetOpenCount() != 0) CTransporter::Close();
    Terminate();
}

OSStatus CVTR08Transporter::GetNameString(unsigned int id, std::string& value) {
    if (id == kNameNickName) return HALEEPROMGetNickname(value);
    if (id == 6) {
        value = m_versionString;
        return noErr;
    }
    return CTransporter::GetNameString(id, value);
}

OSStatus CVTR08Transporter::SetNameString(unsigned int id, const std::string& value) {
    // Control is checked before the id, so an unsupported id on a device that is not held answers
    // kTarnDeviceNotOurs, not unimpErr.
    if (!IsUnderControl()) return kTarnDeviceNotOurs;
    if (id != kNameNickName) return unimpErr;
    HALEEPROMSetNickname(value);
    const OSStatus status = HALEEPROMUpdate();
    // The nickname is already changed in the working copy, so the generation moves on even when
    // HALEEPROMUpdate could not write it to the device.
    UpdateParameterGeneration();
    return status;
}

OSStatus CVTR08Transporter::GetMaxSpeed(UInt32* speed) {
    if (speed == nullptr) return paramErr;
    *speed = kMaxSpeed;
    return noErr;
}

// Both counts are 0 until Initialize first sets them, and Terminate leaves them as they are.
OSStatus CVTR08Transporter::GetMaxIsochChannels(bool input, UInt32* count) {
    if (count == nullptr) return paramErr;
    *count = input ? m_numInputStreams : m_numOutputStreams;
    return noErr;
}

bool CVTR08Transporter::IsOnline() const { return true; }

UInt32 CVTR08Transporter::MaxPayload() const { return m_configROM.bytesPerBlockRead; }

OSStatus CVTR08Transporter::SetEnablerAddress() {
    // Taken before the base class claims the device; afterwards a fresh claim could not be told
    // from one that was already held, and the re-read below depends on that difference.
    const bool heldBefore = IsUnderControl();
    OSStatus status = CTransporter::SetEnablerAddress();
    if (status != noErr && m_initialized) Terminate();
    if (status == noErr && m_initialized && !heldBefore) {
        // The model kept from an earlier claim holds what the LQ5 answered then, and a read that failed or lied
        // while it was built would stay in it for good: the chip is read again. A claim that cannot read it
        // fails as a whole and drops the model, so that the next claim builds it anew.
        status = m_pLQ5 != nullptr ? m_pLQ5->ReadAgain() : OSStatus{paramErr};
        if (status != noErr) {
            Terminate();
            CTransporter::ClearEnablerAddress();
            return status;
        }
    }
    if (status == noErr && !m_initialized) {
        try {
            status = Initialize();
        } catch (ETarnCode code) {
            // A raised ETarnCode becomes the return value, so the caller sees a failed claim as a
            // status.
            status = static_cast<OSStatus>(code);
        }
        // A failed initialisation gives the claim up again. Objects built before the failure may
        // remain, but m_initialized is still false, so the next claim runs Initialize, which
        // discards them first.
        if (status != noErr) CTransporter::ClearEnablerAddress();
        else UpdateParameterGeneration();
    }
    return status;
}

OSStatus CVTR08Transporter::ClearEnablerAddress() {
    Terminate();
    return CTransporter::ClearEnablerAddress();
}

OSStatus CVTR08Transporter::Initialize() {
    Terminate();
    SetupVersionString();
    // Reset first, so that a failed read or an id outside 8..12 leaves the model unknown. Neither
    // stops the initialisation. Id 8 gives 8 - 7 = 1 (kModel1) and id 12 gives 5 (kModel5).
    m_model = kModelUnknown;
    TransporterModelID id{};
    if (GetModelID(kModelIDUnit, &id) == noErr && id.modelID >= kFirstModelID && id.modelID <= kLastModelID)
        m_model = static_cast<EModel>(id.modelID - (kFirstModelID - 1));
    m_errorBits = 0;
    m_audioRxStatusFresh = 0;
    m_midiRxStatusFresh = 0;
    m_pInitTable = std::make_unique<CVTR08InitTable>(GetAddressCoreLQ5(), GetAddressTARNSpace(),
                                                     GetAddressRxDelayOffsetRegister());
    if (InitTableRead() != noErr) VelmorTarn::raise<VelmorTarn::ETarnPluginException>();
    m_pLQ5 = std::make_unique<CLQ5>(this);
    // Set before the register and table set-up below, because CheckStream refuses an index at or
    // above the count and a count of 0 would refuse every stream.
    m_numInputStreams = kInputStreams;
    m_numOutputStreams = kOutputStreams;
    // The order matters and the first failure skips the remaining steps: the EEPROM area is read
    // before the receive flag is changed in its working copy further down.
    if (HALEEPROMInitialize() != noErr || InitializeTARNRegisters() != noErr || InitializeInitTable() != noErr)
        VelmorTarn::raise<VelmorTarn::ETarnPluginException>();
    bool running = false;
    // This only changes the working copy; the HALEEPROMUpdate that follows sends it to the device.
    // If the running state cannot be read, the flag keeps the value it had.
    if (IsRunning(true, &running, m_cachingModeForGet) == noErr) HALEEPROMSetRxEnableFlag(running);
    if (HALEEPROMUpdate() != noErr) VelmorTarn::raise<VelmorTarn::ETarnPluginException>();
    bool valid = false;
    if (InitTableCheckValidity(&valid) != noErr) VelmorTarn::raise<VelmorTarn::ETarnPluginException>();
    // An invalid table does not fail the claim, it is only marked as corrupted. Being unable to
    // carry out the check does fail it.
    if (!valid) InitTableMarkCorruption();
    // Set only after the last step that can raise, so a partial initialisation never counts as
    // complete.
    m_initialized = true;
    SetOutputSequencesFromChanMask();
    return noErr;
}

// May be called repeatedly, since resetting an empty pointer does nothing. Only the two models and
// the flag are dropped; the stream counts, m_model and the cached transporter mode keep their last
// values.
OSStatus CVTR08Transporter::Terminate() {
    m_pLQ5.reset();
    m_pInitTable.reset();
    m_initialized = false;
    return noErr;
}

OSStatus CVTR08Transporter::Identify(UInt16 value) {
    UInt32 generation = VelmorTarn::kNoGeneration;
    // Only the status matters here: the generation itself is not used, but a bus that cannot
    // report one ends the call before the base class is asked to identify.
    OSStatus status = m_bus->GetBusGeneration(&generation);
    if (status != noErr) return status;
    return CTransporter::Identify(value);
}

OSStatus CVTR08Transporter::GetIdentificationStatus(UInt16*) { return unimpErr; }
OSStatus CVTR08Transporter::CaptureWholeParameters(void*, UInt32*) { return unimpErr; }

OSStatus CVTR08Transporter::RestoreWholeParameters(const void* data, UInt32 size) {
    // Data counts as given only with both a pointer and a size. A null pointer with size 64, or a
    // valid pointer with size 0, therefore restores the defaults and restarts the device.
    if (data != nullptr && size != 0) return unimpErr;
    return RecoverDefaultParameters();
}

OSStatus CVTR08Transporter::GetCachingMode(bool forGet, bool* mode) const {
    if (mode == nullptr) return paramErr;
    *mode = forGet ? m_cachingModeForGet : m_cachingModeForSet;
    return noErr;
}

OSStatus CVTR08Transporter::SetCachingMode(bool forGet, bool mode) {
    (forGet ? m_cachingModeForGet : m_cachingModeForSet) = mode;
    UpdateParameterGeneration();
    return noErr;
}

OSStatus CVTR08Transporter::GetTransporterMode(UInt32* mode) { return GetTransporterMode(mode, m_cachingModeForGet); }
OSStatus CVTR08Transporter::SetTransporterMode(UInt32 mode) { return SetTransporterMode(mode, m_cachingModeForSet); }

OSStatus CVTR08Transporter::GetTransporterMode(UInt32* mode, bool cached) {
    if (!IsUnderControl()) return kTarnDeviceNotOurs;
    if (mode == nullptr) return paramErr;
    if (!cached) {
        UInt8 bytes[4] = {};
        if (OSStatus status = ReadBytes(GetAddressTARNTransporterMode(), bytes, sizeof bytes); status != noErr)
            return status;
        const UInt32 value = QuadletFromBusBytes(bytes);
        // A mode changed on the device side is taken into the cache and the init table, and the
        // generation tells observers of the parameters. No InitTableUpdate follows here, unlike in
        // the setter.
        if (value != m_transporterMode) {
            UpdateParameterGeneration();
            m_transporterMode = value;
            if (m_pInitTable) m_pInitTable->SetTARNTransporterMode(value);
        }
    }
    *mode = m_transporterMode;
    return noErr;
}

OSStatus CVTR08Transporter::SetTransporterMode(UInt32 mode, bool cached) {
    if (!IsUnderControl()) return kTarnDeviceNotOurs;
    if (cached && mode == m_transporterMode) return noErr;
    UInt8 bytes[4];
    QuadletToBusBytes(mode, bytes);
    OSStatus status = WriteBytes(GetAddressTARNTransporterMode(), bytes, sizeof bytes);
    if (status != noErr) return status;
    UpdateParameterGeneration();
    status = m_pInitTable ? m_pInitTable->SetTARNTransporterMode(mode) : kTarnBadState;
    if (status == noErr) status = InitTableUpdate();
    // The cache changes last, once the device and the table both hold the mode. If the cache holds
    // 0 and setting 1 fails in InitTableUpdate, it stays 0, so a cached retry with 1 is not
    // skipped as unchanged but repeats every step.
    if (status == noErr) m_transporterMode = mode;
    return status;
}

OSStatus CVTR08Transporter::RebootFirmware() { return WriteQuadletWithRetry(GetAddressCoreCSRResetStart(), 0xFFFFFFFF); }

// Blocks the caller for the two waits, 3000 + 8000 ms = 11 seconds, and leaves the device
// unclaimed, so it must be claimed again before use. The results of the stops and of the reboot
// are not passed on.
OSStatus CVTR08Transporter::RecoverDefaultParameters() {
    if (!IsUnderControl()) return kTarnDeviceNotOurs;
    Stop(false);
    Stop(true);
    // If the defaults cannot be written, the claim and the models stay in place and the board is
    // not restarted.
    if (OSStatus status = RecoverDefaultInitTableParameters(); status != noErr) return status;
    // The models describe the settings from before the restart. Dropping them clears
    // m_initialized, so the next claim reads everything anew.
    Terminate();
    UTimer::Wait(kStoreImageWaitMs);
    CTransporter::ClearEnablerAddress();
    RebootFirmware();
    UTimer::Wait(kRebootWaitMs);
    return noErr;
}

OSStatus CVTR08Transporter::RegisterDump() { return m_pLQ5 ? m_pLQ5->RegisterDump() : kTarnDeviceNotOurs; }

// Device addresses.
UInt64 CVTR08Transporter::GetAddressBootParamHALDependentArea() const { return GetAddressBootParamSpace() + kHALDependentArea; }
UInt64 CVTR08Transporter::GetAddressBootParamInitTable() const { return GetAddressBootParamSpace() + kInitTableOffset; }
// The flag sits at the very start of the table, so both share one address.
UInt64 CVTR08Transporter::GetAddressBootParamInitTableValidityFlag() const { return GetAddressBootParamInitTable(); }
UInt64 CVTR08Transporter::GetAddressCoreROM() const { return GetAddressCoreSpace() + kCoreROM; }
UInt64 CVTR08Transporter::GetAddressCoreLQ5() const { return GetAddressCoreSpace() + kCoreLQ5; }
UInt64 CVTR08Transporter::GetAddressCoreJK40() const { return GetAddressCoreSpace() + kCoreJK40; }
UInt64 CVTR08Transporter::GetAddressCoreDRAM() const { return GetAddressCoreSpace() + kCoreDRAM; }
// The braces widen the constant to 64 bits before the addition and refuse, at compile time, a
// constant that UInt64 cannot hold.
UInt64 CVTR08Transporter::GetAddressCoreSH2InternalDevices() const { return GetAddressCoreSpace() + UInt64{kCoreSH2InternalDevices}; }
UInt64 CVTR08Transporter::GetAddressCoreSH2InternalRAM() const { return GetAddressCoreSpace() + UInt64{kCoreSH2InternalRAM}; }
UInt64 CVTR08Transporter::GetAddressTARNTransporterMode() const { return GetAddressTARNSpace() + kTARNTransporterMode; }
UInt64 CVTR08Transporter::GetAddressTARNBandwidthRequest(UInt32) const { return GetAddressTARNSpace() + kTARNBandwidthRequest; }
UInt64 CVTR08Transporter::GetAddressTARNChannelRequest(UInt32) const { return GetAddressTARNSpace() + kTARNChannelRequest; }
UInt64 CVTR08Transporter::GetAddressTARNPostedWritePartitionOffset() const { return GetAddressTARNSpace() + kTARNPostedWritePartitionOffset; }
UInt64 CVTR08Transporter::GetAddressAppSpacePostedWrite() const { return GetAddressAppSpace(); }
// This address and those after it are fixed constants, not offsets from one of the address spaces.
UInt64 CVTR08Transporter::GetAddressCoreCSRResetStart() const { return kCSRResetStart; }
UInt64 CVTR08Transporter::GetAddressFirmwareVersion() const { return kFirmwareVersion; }
UInt64 CVTR08Transporter::GetAddressTxControlRegister() const { return kTxControlRegister; }
UInt64 CVTR08Transporter::GetAddressRxDelayOffsetRegister() const { return kRxDelayOffsetRegister; }
UInt64 CVTR08Transporter::GetAddressErrorRegister() const { return kErrorRegister; }

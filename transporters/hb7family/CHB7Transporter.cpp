// CHB7Transporter: construction and teardown, the claim of the device, names, the transporter mode, the
// parameter generation and the caching switches.
#include "CHB7Transporter.h"

#include "CHB7.h"
#include "CHB7TrInitTable.h"
#include "CHB7TransporterDebugMonitor.h"
#include "CLQ6.h"
#include "IApplicationProperties.h"
#include "HB7Status.h"

using namespace hb7;

namespace {
constexpr const char* kMonitorKey = "TarnTXControlMonitorEnable";
}  // namespace

CHB7Transporter::CHB7Transporter(C1394Bus* bus, IEEE1394DeviceObject* deviceObject, VelmorTarn::Subject* subject,
                                 VelmorTarn::IApplicationProperties* applicationProperties)
    : CTransporter(bus, deviceObject),
      m_subject(subject),
      m_applicationProperties(applicationProperties),
      m_propertyList(CHB7TransporterPropertyList, m_numCHB7Properties, &m_propertyDispatch) {
    if (m_applicationProperties != nullptr && m_applicationProperties->getValue(kMonitorKey) == "1")
        m_debugMonitor = std::make_unique<DebugMonitor>(this);
}

CHB7Transporter::~CHB7Transporter() {
    m_debugMonitor.reset();
    if (GetOpenCount() != 0) CTransporter::Close();
    Terminate();
}

CLQ6* CHB7Transporter::GetLQ6(UInt32 index) const {
    return index < m_numLQ6 && m_lq6 != nullptr ? m_lq6[index].get() : nullptr;
}

// --- Claim ---

OSStatus CHB7Transporter::SetEnablerAddress() {
    std::lock_guard model(m_modelMutex);
    const bool heldBefore = HeldByThisComputer();
    OSStatus result = CTransporter::SetEnablerAddress();
    if (result != noErr) {
        m_ownerGenerationBumped = false;
        if (m_initialized) Terminate();
        StartDebugMonitor();
        return result;
    }
    if (!heldBefore && m_initialized) {
        // Another computer may have changed the device since this transporter built its model: the owner
        // generation tells. A generation that cannot be read is treated as someone else's.
        UInt32 generation = VelmorTarn::kNoGeneration;
        HALEEPROMGetOwnerGeneration(&generation, false);
        if (generation == VelmorTarn::kNoGeneration || generation != m_ownerGeneration) Terminate();
    }
    if (m_initialized && !heldBefore) {
        // The model kept from an earlier claim holds what the chips answered then, and a read that failed or
        // lied while it was built would stay in it for good: the chips are read again, so that the model (and
        // the plugs the enabler reads from it) follows the device as it answers now. A claim that cannot read
        // them fails as a whole; the enabler gives it up, which drops the model, and tries again.
        if (OSStatus status = ReadChipsAgain(); status != noErr) {
            Terminate();
            CTransporter::ClearEnablerAddress();
            return status;
        }
    }
    if (m_initialized) {
        bool valid = false;
        if (OSStatus status = InitTableCheckValidity(&valid); status != noErr) {
            CTransporter::ClearEnablerAddress();
            return status;
        }
        if (!valid) InitTableMarkCorruption();
        TakeTransmitBandwidthAgain();
    } else {
        result = Initialize();
        if (result != noErr) {
            CTransporter::ClearEnablerAddress();
            return result;
        }
        CTransporter::UpdateParameterGeneration();
    }
    if (OSStatus status = FinishUnfinishedRateChange(); status != noErr) {
        Terminate();
        CTransporter::ClearEnablerAddress();
        return status;
    }
    StartDebugMonitor();
    return result;
}

void CHB7Transporter::StartDebugMonitor() {
    if (m_debugMonitor != nullptr && !m_debugMonitor->isRunning()) m_debugMonitor->start();
}

OSStatus CHB7Transporter::ClearEnablerAddress() {
    std::lock_guard model(m_modelMutex);
    m_ownerGenerationBumped = false;
    Terminate();
    return CTransporter::ClearEnablerAddress();
}

// --- Names ---

OSStatus CHB7Transporter::GetNameString(unsigned int id, std::string& value) {
    if (id == kNameNickName) {
        HALEEPROMGetNickname(value);
        return noErr;
    }
    if (id == kNameVersion) {
        value = m_versionString;
        return noErr;
    }
    return CTransporter::GetNameString(id, value);
}

OSStatus CHB7Transporter::SetNameString(unsigned int id, const std::string& value) {
    if (!IsUnderControl()) return kNotUnderControl;
    if (id != kNameNickName) return kNotSupported;
    HALEEPROMSetNickname(value);
    const OSStatus status = HALEEPROMUpdate();
    UpdateParameterGeneration();
    return status;
}

// --- Transporter mode: a 16-bit device value with a copy in the boot parameters ---

OSStatus CHB7Transporter::GetTransporterMode(UInt32* mode) { return GetTransporterMode(mode, m_cachingModeForGet); }

OSStatus CHB7Transporter::SetTransporterMode(UInt32 mode) { return SetTransporterMode(mode, m_cachingModeForSet); }

OSStatus CHB7Transporter::GetTransporterMode(UInt32* mode, bool cached) {
    if (!IsUnderControl()) return kNotUnderControl;
    if (cached) {
        *mode = m_transporterMode;
        return noErr;
    }
    UInt16 value = 0;
    if (OSStatus status = ReadUInt16(GetAddressTARNTransporterMode(), &value); status != noErr) return status;
    if (value != m_transporterMode) {
        UpdateParameterGeneration();
        if (OSStatus status = WriteUInt16(GetAddressBootParamTransporterMode(), value); status != noErr) return status;
        m_transporterMode = value;
    }
    *mode = value;
    return noErr;
}

OSStatus CHB7Transporter::SetTransporterMode(UInt32 mode, bool cached) {
    if (!IsUnderControl()) return kNotUnderControl;
    const UInt16 value = static_cast<UInt16>(mode & 0xFFFF);
    if (cached && value == (m_transporterMode & 0xFFFF)) return noErr;
    if (OSStatus status = WriteUInt16(GetAddressTARNTransporterMode(), value); status != noErr) return status;
    UpdateParameterGeneration();
    const OSStatus status = WriteUInt16(GetAddressBootParamTransporterMode(), value);
    if (status == noErr) m_transporterMode = mode;
    return status;
}

// --- Whole-parameter blocks and the parameter generation ---

OSStatus CHB7Transporter::CaptureWholeParameters(void*, UInt32*) { return kNotSupported; }

OSStatus CHB7Transporter::RestoreWholeParameters(const void* data, UInt32 size) {
    if (data == nullptr || size == 0) return RecoverDefaultParameters();
    return kNotSupported;
}

OSStatus CHB7Transporter::UpdateParameterGeneration() {
    CTransporter::UpdateParameterGeneration();
    if (m_ownerGenerationBumped) return noErr;
    // kNoGeneration stands for "no owner" in the device, so the count never produces it.
    ++m_ownerGeneration;
    if (m_ownerGeneration == VelmorTarn::kNoGeneration) m_ownerGeneration = 0;
    HALEEPROMSetOwnerGeneration(m_ownerGeneration);
    const OSStatus status = HALEEPROMUpdate();
    if (status == noErr) m_ownerGenerationBumped = true;
    return status;
}

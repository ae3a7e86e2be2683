// CGenericTransporter: construction and destruction, the node-wide operations (names, transporter mode,
// identify, speed) and the test of whether this plug-in serves a device.
#include "CGenericTransporter.h"

#include <iterator>

#include "CConfigurationSpace.h"
#include "CCoreSpace.h"
#include "CNodeApplicationSpace.h"
#include "CNodeControllerSpace.h"
#include "CPrivateSpace.h"
#include "MacErrors.h"
#include "TarnStatus.h"
#include "UConfigROM.h"

namespace {

struct SupportedModel {
    UInt32 vendorID;
    UInt32 modelID;
};

// The devices this plug-in serves, by the vendor and model ids of their KSV unit.
constexpr SupportedModel kaSupportModelID[] = {{0x4C7E15, 0xF00007}};

// The KSV unit: specifier id and software version.
constexpr UInt32 kKSVUnitSpecifierID = 0x4C7E15;
constexpr UInt32 kKSVUnitSoftwareVersion = 0xFFFFFF;
// Room for this many unit directories when the ROM is read.
constexpr UInt32 kUnitCapacity = 8;

// Link speed codes of the bus-information block and their speeds in Mbit/s; any other code is 3200.
constexpr UInt32 kSpeedOfCode[] = {100, 200, 400, 800, 1600};
constexpr UInt32 kFastestSpeed = 3200;
// The code any speed not in the table encodes as.
constexpr UInt32 kOtherSpeedCode = 5;
// The link speed code: the low three bits of the bus options.
constexpr UInt32 kLinkSpeedCodeMask = 0x7;

}  // namespace

UInt32 CGenericTransporter::DecodeSpeed(UInt32 linkSpeedCode) {
    return linkSpeedCode < std::size(kSpeedOfCode) ? kSpeedOfCode[linkSpeedCode] : kFastestSpeed;
}

UInt32 CGenericTransporter::EncodeSpeed(UInt32 mbps) {
    for (UInt32 code = 0; code < std::size(kSpeedOfCode); ++code)
        if (kSpeedOfCode[code] == mbps) return code;
    return kOtherSpeedCode;
}

CGenericTransporter::CGenericTransporter(C1394Bus* bus, IEEE1394DeviceObject* device, VelmorTarn::Subject* subject,
                                         VelmorTarn::IApplicationProperties* properties)
    : CTransporter(bus, device),
      m_maxSpeed(DecodeSpeed(m_configROM.busOptions & kLinkSpeedCodeMask)),
      m_pSubject(subject),
      m_pAppProperties(properties),
      m_inputChannelMap(m_inputConnectionOrderString),
      m_outputChannelMap(m_outputConnectionOrderString),
      m_halPropertyList(m_CGTPropertyTable, m_numCGTProperties, &m_propertyDispatch) {}

CGenericTransporter::~CGenericTransporter() {
    if (IsOpen()) Close();
    FreeKSVSpace();
}

bool CGenericTransporter::IsMyTransporter(C1394Bus* bus, IEEE1394DeviceObject* deviceObject) {
    try {
        C1394Device device(bus, deviceObject);
        const bool opened = !device.isOpen() && device.open() == noErr;
        SConfigROMUnitInfo units[kUnitCapacity] = {};
        SConfigROM rom{};
        rom.unitCount = kUnitCapacity;
        rom.units = units;
        const OSStatus status = UConfigROM::GetConfigROM(&device, &rom);
        if (opened) device.close();
        if (status != noErr) return false;
        const UInt32 count = rom.unitCount < kUnitCapacity ? rom.unitCount : kUnitCapacity;
        for (UInt32 i = 0; i < count; ++i) {
            const SConfigROMUnitInfo& unit = units[i];
            if (unit.specifierId != kKSVUnitSpecifierID || unit.softwareVersion != kKSVUnitSoftwareVersion) continue;
            for (const SupportedModel& model : kaSupportModelID)
                if (unit.vendorId == model.vendorID && unit.modelId == model.modelID) return true;
            return false;
        }
        return false;
    } catch (...) {
        return false;
    }
}

// --- Names, speed, online state ---

OSStatus CGenericTransporter::GetNameString(unsigned int id, std::string& value) {
    if (m_pNodeControllerSpace != nullptr) {
        if (id == kNameNickName) return m_pNodeControllerSpace->GetTransporterNickname(value);
        if (id == kNameFirmwareRevision) return m_pNodeControllerSpace->GetFirmwareVersion(value);
    }
    return CTransporter::GetNameString(id, value);
}

OSStatus CGenericTransporter::SetNameString(unsigned int id, const std::string& value) {
    if (!IsUnderControl()) return kTarnDeviceNotOurs;
    if (id != kNameNickName) return kTarnBadState;
    UpdateParameterGeneration();
    return m_pNodeControllerSpace->SetTransporterNickname(value, this);
}

OSStatus CGenericTransporter::GetMaxSpeed(UInt32* speed) {
    *speed = m_maxSpeed;
    return noErr;
}

bool CGenericTransporter::IsOnline() const { return true; }

void CGenericTransporter::UpdateParameterGeneration() { CTransporter::UpdateParameterGeneration(); }

// --- Transporter mode and identify ---

OSStatus CGenericTransporter::GetTransporterMode(UInt32* mode) {
    if (!IsUnderControl()) return kTarnDeviceNotOurs;
    return m_pNodeControllerSpace->GetTransporterMode(mode);
}

OSStatus CGenericTransporter::SetTransporterMode(UInt32 mode) {
    if (!IsUnderControl()) return kTarnDeviceNotOurs;
    return m_pNodeControllerSpace->SetTransporterMode(mode, this);
}

OSStatus CGenericTransporter::Identify(UInt16 value) {
    if (!IsUnderControl()) return kTarnDeviceNotOurs;
    return m_pNodeControllerSpace->Identify(value, this);
}

OSStatus CGenericTransporter::GetIdentificationStatus(UInt32* status) {
    *status = 0;
    if (!IsUnderControl()) return kTarnDeviceNotOurs;
    return m_pNodeControllerSpace->GetIdentificationStatus(status);
}

OSStatus CGenericTransporter::ChangeCurrentPlugLayout(UInt32 layout) {
    if (m_pNodeControllerSpace == nullptr) return kTarnDeviceNotOurs;
    return m_pNodeControllerSpace->ChangeCurrentPlugLayout(layout, this);
}

// --- Whole parameter sets ---

OSStatus CGenericTransporter::CaptureWholeParameters(void*, UInt32*) { return unimpErr; }

OSStatus CGenericTransporter::RestoreWholeParameters(const void* data, UInt32 size) {
    if (data != nullptr && size != 0) return kTarnBadState;
    return RecoverDefaultParameters();
}

// CTransporter::Create: from a node to the transporter its plug-in makes for it.
#include <algorithm>
#include <string>

#include "C1394Device.h"
#include "CPlugInManager.h"
#include "CTransporter.h"
#include "MacErrors.h"
#include "TarnStatus.h"
#include "TarnTrace.h"
#include "tCMS.h"

namespace {

// (specifier id, software version) of the unit directories that name a transporter.
struct TarnUnitKind {
    UInt32 specifierId;
    UInt32 softwareVersion;
};
constexpr TarnUnitKind kTarnUnitKinds[] = {
    {0x00A02D, 0x000300},
    {0x4C7E15, 0xFFFFFF},
};

// Unit directories looked at when choosing the Tarn unit.
constexpr UInt32 kUnitsScanned = 8;

bool isTarnUnit(const SConfigROMUnitInfo& unit) {
    return std::any_of(std::begin(kTarnUnitKinds), std::end(kTarnUnitKinds), [&](const TarnUnitKind& kind) {
        return unit.specifierId == kind.specifierId && unit.softwareVersion == kind.softwareVersion;
    });
}

// The status a failed plug-in step reports to the caller of Create.
constexpr OSStatus kNoTransporter = 1;

}  // namespace

OSStatus GetTARNConfigROM(C1394Device* device, SConfigROM* record) {
    if (record == nullptr) return paramErr;
    SConfigROMUnitInfo* const callerUnits = record->units;
    const UInt32 capacity = callerUnits != nullptr ? record->unitCount : 0;

    SConfigROMUnitInfo scanned[kUnitsScanned];
    record->units = scanned;
    record->unitCount = kUnitsScanned;
    const OSStatus status = UConfigROM::GetConfigROM(device, record);
    const UInt32 read = std::min(record->unitCount, kUnitsScanned);
    record->units = callerUnits;
    // The caller's array holds none of the units read: say so, whatever the scan's outcome.
    record->unitCount = 0;
    if (status != noErr) return status;

    const auto tarn = std::find_if(scanned, scanned + read, isTarnUnit);
    if (tarn == scanned + read) return kTarnNoSuchUnit;
    record->unitCount = 1;
    if (capacity > 0) callerUnits[0] = *tarn;
    return noErr;
}

OSStatus CTransporter::Create(C1394Bus* bus, IEEE1394DeviceObject* deviceObject, CPlugInManager* pluginManager,
                              CTransporter** out, VelmorTarn::Subject* subject) {
    if (out == nullptr || pluginManager == nullptr) return paramErr;
    *out = nullptr;

    // The node stays open while its ROM is read and the plug-in builds on it; this device object opened it,
    // so its destruction closes it again, also when the plug-in throws.
    C1394Device device(bus, deviceObject);
    if (!device.isOpen()) {
        if (OSStatus status = device.open(); status != noErr) throw static_cast<ETarnCode>(status);
    }

    SConfigROMUnitInfo unit{};
    SConfigROM rom{};
    rom.unitCount = 1;
    rom.units = &unit;
    if (OSStatus status = GetTARNConfigROM(&device, &rom); status != noErr) return status;

    const TransporterModelID model{unit.tarnVendorId, unit.tarnModelId};
    const std::string leaf = CPlugInManager::FormPlugInName("HAL", model.vendorID, model.modelID);
    TarnTrace("Plugin name is: %s\n", leaf.c_str());

    IUnknownRef plugin = pluginManager->LoadPluginByLeafName(leaf);
    if (!plugin) {
        TarnTrace("Failed to load plugin %s\n", leaf.c_str());
        return kNoTransporter;
    }
    void* answer = nullptr;
    if (plugin->QueryInterface(IID_IHALFactoryBytes, &answer) < 0 || answer == nullptr) {
        TarnTrace("Failed to get IUnkown\n");
        return kNoTransporter;
    }
    IUnknownRef factoryRef = IUnknownRef::adopt(static_cast<IUnknown*>(answer));
    auto* factory = static_cast<IHALFactory*>(answer);

    VelmorTarn::IApplicationProperties* properties = tCMS::gettCMS()->getApplicationProperties();
    CTransporter* made = nullptr;
    if (factory->MakeHAL(&made, bus, deviceObject, model, subject, properties) < 0 || made == nullptr) {
        TarnTrace("Failed to match transporter\n");
        return kNoTransporter;
    }
    TarnTrace("Matched transporter\n");
    made->m_factory = std::move(factoryRef);
    *out = made;
    return noErr;
}

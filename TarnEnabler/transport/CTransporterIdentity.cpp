// CTransporter: the device's identities and names, from its configuration ROM.
#include <string>

#include "CTransporter.h"
#include "MacErrors.h"
#include "ModelNames.h"
#include "TarnStatus.h"

namespace {

// Pairs an id that GetNameString answers with the label EnumerateNameStrings shows for it; the two
// functions must keep the same set of ids.
struct NameRow {
    unsigned int id;
    const char* label;
};

// The name strings a transporter offers, with the labels EnumerateNameStrings reports.
constexpr NameRow kNameStrings[] = {
    {kNameModuleVendor, "ModuleVendor"},   {kNameModuleModel, "ModuleModel"},
    {kNameNodeVendor, "NodeVendor"},       {kNameNodeModel, "NodeModel"},
    {kNameNickName, "NickName"},           {kNameSpecifierId, "Specifier ID"},
    {kNamePackageVendor, "PackageVendor"}, {kNamePackageModel, "PackageModel"},
    {kNameHALVendor, "Tarn HAL Vendor"},   {kNameHALModel, "Tarn HAL Model"},
};

}  // namespace

// Takes everything from m_configROM, so that record must be filled before the call. The module's
// vendor wins over the root directory's, and the id and name shown for the vendor come from the
// same place.
void CTransporter::SetupModuleInfo() {
    m_vendorID = kAbsentConfigROMValue;
    m_modelID = kAbsentConfigROMValue;
    const SModuleInfo& module = m_configROM.moduleInfo;
    if (module.vendorId != kAbsentConfigROMValue) {
        m_vendorID = module.vendorId;
        m_vendorName = configrom::VendorShown(module.vendorText.text);
        m_modelID = module.modelId;
    }
    // Still absent here only when the module directory gave no vendor; the root directory's vendor
    // then stands in.
    if (m_vendorID == kAbsentConfigROMValue) {
        m_vendorID = m_configROM.vendorId;
        if (m_vendorName.empty()) m_vendorName = configrom::VendorShown(m_configROM.vendorName.text);
    }
    // The model falls back separately from the vendor: a module with a vendor id but no model id
    // keeps its own vendor and gets the root's model id.
    if (m_modelID == kAbsentConfigROMValue) m_modelID = m_configROM.modelId;
    m_modelName = configrom::ShownModelName(m_configROM);
}

// Answers one of several vendor and model pairs, chosen by `which`. Control of the device is
// checked before the pointer, and on any failure *id is left as it was.
OSStatus CTransporter::GetModelID(UInt32 which, TransporterModelID* id) {
    if (!IsUnderControl()) return kTarnDeviceNotOurs;
    if (id == nullptr) return paramErr;
    const SConfigROMUnitInfo& unit = m_unitInfo;
    switch (which) {
    case kModelIDChosen:
        *id = {m_vendorID, m_modelID};
        return noErr;
    case kModelIDRoot:
        *id = {m_configROM.vendorId, m_configROM.modelId};
        return noErr;
    case kModelIDUnitSpec:
        // Without a Tarn unit m_unitInfo describes nothing, so the unit cases answer resNotFound.
        if (!HasTarnUnit()) return resNotFound;
        *id = {unit.specifierId, unit.softwareVersion};
        return noErr;
    case kModelIDUnit:
        // Only the vendor id decides whether the pair exists; the model id handed out may still be
        // kAbsentConfigROMValue.
        if (!HasTarnUnit() || unit.vendorId == kAbsentConfigROMValue) return resNotFound;
        *id = {unit.vendorId, unit.modelId};
        return noErr;
    case kModelIDTransporter:
        if (!HasTarnUnit() || unit.tarnVendorId == kAbsentConfigROMValue) return resNotFound;
        *id = {unit.tarnVendorId, unit.tarnModelId};
        return noErr;
    default:
        return unimpErr;
    }
}

// Gives labels, not the device's own strings; those come from GetNameString with the same ids.
// Other entries already in the map stay.
OSStatus CTransporter::EnumerateNameStrings(std::map<unsigned int, std::string>& names) {
    for (const NameRow& row : kNameStrings) names[row.id] = row.label;
    return noErr;
}

// Needs no control of the device, since it reads only what is already held. A text the ROM did not
// give comes back empty with noErr; an unknown id leaves `value` unchanged.
OSStatus CTransporter::GetNameString(unsigned int id, std::string& value) {
    switch (id) {
    case kNameModuleVendor:
        value = m_vendorName;
        return noErr;
    case kNameModuleModel:
        value = m_modelName;
        return noErr;
    case kNameNodeVendor:
        value = m_configROM.vendorName.text;
        return noErr;
    case kNameNodeModel:
    // The nickname has no source of its own: it is the root directory's model text.
    case kNameNickName:
        value = m_configROM.modelName.text;
        return noErr;
    case kNameSpecifierId:
        value = m_unitInfo.softwareVersionText.text;
        return noErr;
    case kNamePackageVendor:
        value = m_unitInfo.vendorText.text;
        return noErr;
    case kNamePackageModel:
        value = m_unitInfo.modelText.text;
        return noErr;
    case kNameHALVendor:
        value = m_unitInfo.tarnVendorText.text;
        return noErr;
    case kNameHALModel:
        value = m_unitInfo.tarnModelText.text;
        return noErr;
    default:
        return unimpErr;
    }
}

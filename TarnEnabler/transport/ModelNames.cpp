/*
 * Chooses and shortens the model and vendor names to show; a text containing the plain spelling,
 * in that exact case, is replaced by it.
 */
#include "ModelNames.h"

namespace configrom {

std::string VendorShown(const char* text) {
    const std::string name(text);
    return name.find("VELMOR") != std::string::npos ? "Velmor" : name;
}

std::string ModuleModelShown(const char* text) {
    const std::string name(text);
    return name.find("Nexa QT") != std::string::npos ? "Nexa QT" : name;
}

std::string ShownModelName(const SConfigROM& rom) {
    std::string name;
    UInt32 modelId = kAbsentConfigROMValue;
    if (rom.moduleInfo.vendorId != kAbsentConfigROMValue) {
        modelId = rom.moduleInfo.modelId;
        name = ModuleModelShown(rom.moduleInfo.modelText.text);
    }
    // A module with a model id but no text keeps its empty name, so callers must handle that.
    if (modelId == kAbsentConfigROMValue && name.empty()) name = rom.modelName.text;
    return name;
}

}  // namespace configrom

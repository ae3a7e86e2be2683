/*
 * Turns a description into the entry tree that layOutConfigRom places as quadlets. Entries are
 * appended in the order they are to stand in the ROM, each name straight after the value it
 * describes, with module and unit directories nested below the root. That order also decides where
 * leaves and directories land, so moving a call changes the ROM image.
 */
#include "fwsim/rom/RomDescription.h"

namespace fwsim {

namespace {

// An immediate entry, followed by its textual descriptor leaf when there is a text.
void addWithText(RomDirectory& dir, UInt8 key, std::optional<UInt32> value, const std::string& text) {
    // A missing value drops its text too: a descriptor belongs to the entry before it and would
    // otherwise name the wrong one.
    if (!value) return;
    dir.entries.push_back(RomEntry::immediate(key, *value));
    if (!text.empty()) dir.entries.push_back(RomEntry::text(text));
}

RomDirectory unitDirectoryOf(const UnitDescription& u) {
    RomDirectory dir;
    // The specifier and software version are plain numbers, so both entries are written even when
    // zero; the optional ones below can be absent.
    addWithText(dir, kRomKeyUnitSpecifierId, u.specifierId, u.specifierText);
    addWithText(dir, kRomKeyUnitSoftwareVersion, u.softwareVersion, u.softwareVersionText);
    addWithText(dir, kRomKeyVendorId, u.vendorId, u.vendorText);
    addWithText(dir, kRomKeyModelId, u.modelId, u.modelText);
    addWithText(dir, kRomKeyTarnVendor, u.tarnVendor, u.tarnVendorText);
    addWithText(dir, kRomKeyTarnModel, u.tarnModel, u.tarnModelText);
    if (u.location) {
        const auto [base, bound] = *u.location;
        // High half first: a base of 0x0000FFFFF0000400 becomes 0x0000FFFF, 0xF0000400.
        dir.entries.push_back(RomEntry::leafOf(kRomKeyUnitLocation,
                                               {static_cast<UInt32>(base >> 32), static_cast<UInt32>(base),
                                                static_cast<UInt32>(bound >> 32), static_cast<UInt32>(bound)}));
    }
    return dir;
}

}  // namespace

RomDirectory rootDirectoryOf(const RomDescription& d) {
    RomDirectory root;
    addWithText(root, kRomKeyVendorId, d.vendorId, d.vendorName);
    if (d.nodeCapabilities) root.entries.push_back(RomEntry::immediate(kRomKeyNodeCapabilities, *d.nodeCapabilities));
    addWithText(root, kRomKeyModelId, d.modelId, d.modelName);
    if (d.nodeUniqueIdLeaf) {
        // Taken from the same field as the bus-info block's identifier, so the two cannot differ.
        const UInt64 guid = d.busInfo.guid;
        root.entries.push_back(RomEntry::leafOf(kRomKeyNodeUniqueId,
                                                {static_cast<UInt32>(guid >> 32), static_cast<UInt32>(guid)}));
    }
    if (d.module) {
        RomDirectory module;
        addWithText(module, kRomKeyVendorId, d.module->vendorId, d.module->vendorText);
        addWithText(module, kRomKeyModelId, d.module->modelId, d.module->modelText);
        root.entries.push_back(RomEntry::directoryOf(kRomKeyModuleDirectory, std::move(module)));
    }
    for (const UnitDescription& u : d.units)
        root.entries.push_back(RomEntry::directoryOf(kRomKeyUnitDirectory, unitDirectoryOf(u)));
    return root;
}

std::vector<UInt32> buildConfigRom(const RomDescription& d) { return layOutConfigRom(d.busInfo, rootDirectoryOf(d)); }

}  // namespace fwsim

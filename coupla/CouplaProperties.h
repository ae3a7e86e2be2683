// The menu application's four switches, read once from the enabler's application properties while the bus
// container is built. A switch is on only when its property is exactly "1"; later changes of the properties do
// not reach it.
#pragma once

namespace VelmorTarn {
class IApplicationProperties;
}

class CouplaProperties {
public:
    CouplaProperties() = default;
    ~CouplaProperties() = default;

    void populate(VelmorTarn::IApplicationProperties* properties);

    // Restore the last configuration at start and keep or drop it at exit.
    static bool c_bPersistenceEnabled;
    // The File menu and its presets.
    static bool c_bFileOperationsEnabled;
    // Connecting and disconnecting devices while a preset holds.
    static bool c_bConfigurationChangesEnabled;
    // The Debug menu.
    static bool c_bShowDebugMenu;
};

/*
 * Finds, loads and shows the GUI plug-in of a device, which the caller holds through a pointer
 * passed in by reference. The leaf name formed from the device's vendor and model ids serves both
 * the check that a dialog exists and the loading, so the two look for the same bundle. Opening
 * loads a plug-in only while the pointer is null; it must therefore start as null, and its
 * reference is given back through releasePropertyDialog().
 */
#include "PropertyDialogLoader.h"

#include <exception>
#include <filesystem>
#include <iostream>
#include <system_error>
#include <utility>

#include "CPlugInManager.h"
#include "HostPath.h"
#include "ITarnDevice.h"
#include "MacTypes.h"

namespace {

// The bundle of the device's property dialog: "GUI-<vendor>-<model>.bundle" from its HAL ids.
std::string leafNameOf(VelmorTarn::ITarnDevice* device) {
    const TransporterModelID id = device->getHALID();
    return CPlugInManager::FormPlugInName("GUI", id.vendorID, id.modelID);
}

}  // namespace

CPlugInManager makePropertyDialogPlugInManager() { return CPlugInManager("Tarn/GUI", IID_HALGUIPlugIn); }

bool hasPropertyDialog(CPlugInManager& manager, VelmorTarn::ITarnDevice* device) {
    std::error_code unreadable;
    // With an error code passed in, a missing or unreadable path gives false and no filesystem
    // exception; getHALID() can still throw.
    return std::filesystem::is_directory(
        platform::HostPath(manager.GetPluginDirectory() + "/" + leafNameOf(device)), unreadable);
}

bool attemptToCreatePluginPropertiesDialog(CPlugInManager& manager, VelmorTarn::ITarnDevice* device,
                                           VelmorTarn::IApplicationProperties* properties, IHALGUIPlugin*& plugin) {
    const std::string leaf = leafNameOf(device);
    std::cout << "Attempting to load Plugin: " << leaf << '\n';
    // Released on every path, also when the binding throws.
    IUnknownRef loaded = manager.LoadPluginByLeafName(leaf);
    if (!loaded) {
        std::cout << "Failed to load plugin" << '\n';
        return false;
    }
    void* answered = nullptr;
    if (loaded->QueryInterface(IID_HALGUIPlugInBytes, &answered) < 0 || answered == nullptr) {
        std::cout << "Failed to get IUnkown" << '\n';
        std::cout << "Failed to load plugin" << '\n';
        return false;
    }
    // The plug-in held before goes only now that its successor is at hand, so a failed load leaves
    // it in place.
    releasePropertyDialog(plugin);
    // QueryInterface gave a reference of its own, which plugin takes over; loaded gives back only
    // the one it holds.
    plugin = static_cast<IHALGUIPlugin*>(static_cast<IUnknown*>(answered));
    std::cout << "Success" << '\n';
    plugin->setITarnDevice(device, properties);
    return true;
}

void openDeviecConfiguration(CPlugInManager& manager, VelmorTarn::ITarnDevice* device,
                             VelmorTarn::IApplicationProperties* properties, IHALGUIPlugin*& plugin,
                             const std::function<void()>& setDialogAndDeviceName) {
    if (plugin != nullptr) {
        plugin->show();
        return;
    }
    try {
        if (attemptToCreatePluginPropertiesDialog(manager, device, properties, plugin)) {
            if (setDialogAndDeviceName) setDialogAndDeviceName();
            plugin->show();
        }
    } catch (ETarnCode) {
    } catch (const std::exception&) {
    }
}

void setPropertyDialogCaption(IHALGUIPlugin* plugin, const std::string& label) {
    if (plugin == nullptr) return;
    std::string caption = label + " Properties";
    plugin->setCaption(caption);
}

void releasePropertyDialog(IHALGUIPlugin*& plugin) {
    // The caller's pointer is null before Release() runs, so a second call does nothing.
    if (IHALGUIPlugin* held = std::exchange(plugin, nullptr)) held->Release();
}

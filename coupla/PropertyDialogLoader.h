// Loading a device's property dialog: the GUI plug-in named after the device's HAL ids, from "Tarn/GUI", bound
// to the device and the application properties. A device item keeps the plug-in it got (one reference) for as
// long as it lives and releases it when it goes.
#pragma once

#include <functional>
#include <string>

#include "HALGUIPlugIn.h"

class CPlugInManager;

// The plug-in manager of the property dialogs: subfolder "Tarn/GUI", type IID_HALGUIPlugIn.
CPlugInManager makePropertyDialogPlugInManager();

// Whether the device has a property dialog: a bundle named after its HAL ids in the manager's folder. Only the
// models with a dialog of their own have one (QD4, WV9, RJ6, ZK16, VTR08); the others (a KSV, a test device, a
// board no plug-in drives) are offered no "Properties", which could show them nothing.
bool hasPropertyDialog(CPlugInManager& manager, VelmorTarn::ITarnDevice* device);

// Loads the device's bundle and binds its plug-in. True when a plug-in was loaded and bound; plugin then holds
// it (one reference; a plug-in held before is released). False with trace lines only when there is no bundle, no
// factory of the type or no interface. Exceptions of getHALID and setITarnDevice reach the caller; a plug-in
// whose binding threw is already held.
bool attemptToCreatePluginPropertiesDialog(CPlugInManager& manager, VelmorTarn::ITarnDevice* device,
                                           VelmorTarn::IApplicationProperties* properties, IHALGUIPlugin*& plugin);

// "Properties": shows the held plug-in's dialog; without one, loads it and, when that succeeds, captions it
// through setDialogAndDeviceName (which calls setPropertyDialogCaption) and shows it. Failures (a status code or
// a standard exception) show nothing; the next call tries again unless a plug-in is held.
void openDeviecConfiguration(CPlugInManager& manager, VelmorTarn::ITarnDevice* device,
                             VelmorTarn::IApplicationProperties* properties, IHALGUIPlugin*& plugin,
                             const std::function<void()>& setDialogAndDeviceName);

// Titles the held plug-in's dialog "<label> Properties"; nothing without a plug-in.
void setPropertyDialogCaption(IHALGUIPlugin* plugin, const std::string& label);

// Gives the held reference back (the plug-in deletes itself and its dialog with its last reference).
void releasePropertyDialog(IHALGUIPlugin*& plugin);

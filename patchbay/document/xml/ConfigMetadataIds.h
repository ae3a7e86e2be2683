// The creators whose metadata blocks the patchbay writes or interprets, and the nil identifier its own blocks
// carry, braced and lower-case as configuration files hold them.
#pragma once

// The patchbay itself: window geometry and apply value on the bus, node places, icon, colour and mode on
// each device.
inline constexpr char kPatchbayCreatorID[] = "{b72b94aa-57d8-11d9-a81c-000393b8c65e}";
// The auto-connection application: whether a template spans several devices.
inline constexpr char kAutoConnectCreatorID[] = "{86e7bf21-8bcf-4021-a8b6-a45de36aded3}";
// The enabler's service object: the channel selection of each device.
inline constexpr char kServiceCreatorID[] = "{6e634d65-49c2-44a0-8538-846f873d7894}";
inline constexpr char kNilUUID[] = "{00000000-0000-0000-0000-000000000000}";
// The file version the patchbay writes into its bus block; readers take it as 110.
inline constexpr char kPatchbayFileVersion[] = "1.1.0";
// Every GUID of a template, and the marker of a device added offline.
inline constexpr char kTemplateGUIDText[] = "ffffffffffffff";
// The model ID whose devices are named by their sub-module.
inline constexpr char kSubModuleModelID[] = "1048591";

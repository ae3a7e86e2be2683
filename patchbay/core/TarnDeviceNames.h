// How the patchbay names a device to the person, one way in every message, each name isolated so that it keeps its
// own direction in the line (platform::IsolatedName): as its box does, by its nickname, or by
// its model name where it has none (the computer's own node always by its model name); in brackets after it, where
// the name alone does not tell which device it is, the model (where the name is not the model's) and the GUID.
#pragma once

#include <cstdint>
#include <string>

class CTarnBaseNode;
class CTarnBasePlug;
class CTarnNodeList;

// The name a device's box shows.
std::string TarnShownName(const char* nickname, const char* moduleName, bool computer);

// When a message adds the GUID: where another device on the network shows the same name, or always, for a list
// of devices a person is to find (those not on the network, those that cannot run at the document's rate).
enum class TarnGuidShown { WhereAlike, Always };

// The name a message gives the device: its box's name, followed by " (<model>, GUID <16 hex digits>)" (" (GUID
// ...)" where the name is the model's) when `guid` asks for it. A template's place that names its model alone has
// no GUID to give and goes by its box's name.
std::string TarnDeviceName(const CTarnNodeList& list, TarnGuidShown guid = TarnGuidShown::WhereAlike);
std::string TarnDeviceName(const CTarnBaseNode* node, TarnGuidShown guid = TarnGuidShown::WhereAlike);
// The name with, in brackets, its model where that is not the name, and its GUID (platform::GuidWords): "Bühne (QD4,
// GUID 004c7e150000a023)", "QD4 (GUID 004c7e150000a023)".
std::string TarnNameWithGuid(const std::string& name, const std::string& model, std::uint64_t guid);
// A device the patchbay shows no box for (one on another FireWire interface): the model its ROM gives ("Device"
// where it gives none) with its GUID, in the same form.
std::string TarnUnboxedDeviceName(const char* model, std::uint64_t guid);
// The name a plug goes by: its nickname, or its plug name where it has none.
std::string TarnPlugName(const CTarnBasePlug* plug);

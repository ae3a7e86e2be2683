// How the patchbay names a device to the person: as its box does, by its nickname, or by its model name where it
// has none (the computer's own node always by its model name). A message adds the model name and the GUID where
// the name says less: where another device of the same network shows the same name.
#pragma once

#include <string>

class CTarnBaseNode;
class CTarnBasePlug;

// The name a device's box shows.
std::string TarnShownName(const char* nickname, const char* moduleName, bool computer);
// The name a message gives the node's device: its box's name, followed by " (<model>, <GUID>)" (" (<GUID>)" when
// the name is the model's) where another device on the node's network shows the same name.
std::string TarnDeviceName(const CTarnBaseNode* node);
// The name a plug goes by: its nickname, or its plug name where it has none.
std::string TarnPlugName(const CTarnBasePlug* plug);

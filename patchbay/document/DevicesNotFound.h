// The document's devices that the network does not have, as the person is told of them: when a file opens, and
// when Apply refuses a document the enabler could not load (it finds every device of a configuration by its GUID
// and every device of a template by its GUID or its model, or loads nothing) before anything is disconnected.
#pragma once

#include <string>
#include <vector>

class CTarnAppMgr;
class CTarnNodeList;

// A device as a person tells it from others: as its box names it, with its GUID (TarnDeviceNames.h); a template's
// device, which names its model alone, without one.
std::string DeviceText(const CTarnNodeList& list);

// Which of the document's devices a list names: those it names by GUID, or its template's devices named by their
// model too.
enum class DevicesNamed { ByGuid, ByGuidOrModel };

// The document's devices, the computer's aside, that the network did not list when the document last looked at it,
// in the document's order.
std::vector<std::string> DevicesNotOnTheNetwork(const CTarnAppMgr& manager, DevicesNamed which);

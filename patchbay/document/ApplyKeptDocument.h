// The document as Apply found it: kept before Apply's look at the network changes it (a template's devices given
// the devices of their models, the devices' data read anew) and put back where Apply ends without the network
// holding the document, so that a refused or failed Apply leaves the document as it was, the text Save writes and
// its changed mark with it. The text is the document as Save writes it; what no file holds (what each device said of
// itself on the network, its word-clock role) is kept device by device, in the order the model walks them.
// CRoutaDoc::KeepDocument and CRoutaDoc::PutDocumentBack keep it and put it back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "TarnDeviceSays.h"

class CTarnAppMgr;

// What a device of the model holds that its file does not.
struct KeptDevice {
    std::uint32_t status = 0;
    std::uint32_t mode = 0;
    STarnDeviceSays says;
    std::uint32_t master = 0;
    std::int32_t reportedMaster = 0;
    std::uint32_t clockNumber = 0;
};

struct KeptDocument {
    std::string text;
    bool modified = false;
    std::uint32_t templateFlag = 0;
    std::uint64_t addedNodes = 0;
    std::vector<KeptDevice> devices;
};

// The model's devices, in walk order.
std::vector<KeptDevice> KeepDevices(const CTarnAppMgr& manager);
// Gives a model read from the kept text back what its devices held; false (nothing given) when it walks another
// number of devices.
bool GiveDevicesBack(CTarnAppMgr& manager, const std::vector<KeptDevice>& devices);

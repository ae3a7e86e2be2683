// The note, once a run, naming the devices on the computer's other FireWire interfaces: the patchbay shows and
// applies the network of one interface, and the others' devices are not managed.
#include <algorithm>
#include <string>
#include <vector>

#include "TarnAlertLists.h"
#include "TarnAppMgr.h"
#include "TarnDeviceNames.h"
#include "TarnMessageBox.h"
#include "TarnMessageNumbers.h"
#include "TarnWrap.h"

namespace {

// Room for every node of the buses of the computer's other interfaces (IEEE 1394: 63 nodes a bus; at most 8
// interfaces).
constexpr std::uint32_t kMostDevices = 8 * 63;
constexpr UInt16 kNoteStyle = 0x40;

// Whether this run of the program has named the devices it does not manage. Main thread only, as every message box.
bool sNotManagedTold = false;

}  // namespace

void CTarnAppMgr::NoteDevicesNotManaged() {
    if (sNotManagedTold) return;
    sNotManagedTold = true;
    std::vector<WrapUnmanagedDevice> devices(kMostDevices);
    devices.resize(std::min(WrapGetUnmanagedDevices(devices.data(), kMostDevices), kMostDevices));
    if (devices.empty()) return;
    std::vector<std::string> named;
    for (const WrapUnmanagedDevice& device : devices) named.push_back(TarnUnboxedDeviceName(device.model, device.guid));
    TarnMessageBox(TarnAlertListText(patchbay_messages::kNotManaged, named), kNoteStyle);
}

void CTarnAppMgr::ForgetDevicesNotManagedNote() { sNotManagedTold = false; }

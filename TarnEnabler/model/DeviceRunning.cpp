#include "DeviceRunning.h"

#include "CMetaTransporter.h"
#include "CTarnDevice.h"
#include "TarnStatus.h"

namespace VelmorTarn {

OSStatus deviceSaysRunning(ITarnDevice& device, bool input, bool* running) {
    *running = false;
    auto* modelled = dynamic_cast<CTarnDevice*>(&device);
    if (modelled == nullptr || modelled->m_transporter == nullptr || modelled->m_unavailable != 0 ||
        modelled->isPlaceholder()) {
        return kTarnDeviceUnusable;
    }
    try {
        bool says = false;
        const OSStatus status = modelled->m_transporter->IsRunning(input, &says);
        if (status == noErr) *running = says;
        return status;
    } catch (...) {
        // A plug-in that throws has said nothing.
        return kTarnDeviceUnusable;
    }
}

}  // namespace VelmorTarn

#include "DeviceRunning.h"

#include "CMetaTransporter.h"
#include "CTarnBusManager.h"
#include "CTarnDevice.h"
#include "CTarnTransporter.h"
#include "TarnStatus.h"

namespace VelmorTarn {

// Its one definition gives the interface one type identity, here, for the plug-ins' transporters to be found by.
IDeviceSendingReader::~IDeviceSendingReader() = default;

OSStatus deviceSaysRunning(ITarnDevice& device, bool input, bool* running) {
    *running = false;
    auto* modelled = dynamic_cast<CTarnDevice*>(&device);
    if (modelled == nullptr || modelled->m_transporter == nullptr || modelled->isPlaceholder()) {
        return kTarnDeviceUnusable;
    }
    try {
        // A device left unavailable because a stop of it went unanswered is asked, not taken for silent: one that
        // answers now is driven again from here on.
        if (modelled->m_unavailable != 0 &&
            (modelled->m_busManager == nullptr || !modelled->m_busManager->takeBackIfItAnswers(modelled))) {
            return kTarnDeviceUnusable;
        }
        bool says = false;
        auto* reader = input ? nullptr : dynamic_cast<IDeviceSendingReader*>(modelled->m_transporter);
        const OSStatus status = reader != nullptr ? reader->ReadSendingFromDevice(&says)
                                                  : modelled->m_transporter->IsRunning(input, &says);
        if (status == noErr) *running = says;
        return status;
    } catch (...) {
        // A plug-in that throws has said nothing.
        return kTarnDeviceUnusable;
    }
}

bool outputMayTransmit(ITarnDevice& device) {
    auto* modelled = dynamic_cast<CTarnDevice*>(&device);
    if (modelled == nullptr || modelled->m_transporter == nullptr || modelled->isPlaceholder()) return false;
    if (modelled->m_srcRunning != 0) return true;
    // A stop goes to every device a disconnection meets, one that never ran too: only an output whose start took its
    // channels before it failed may still transmit when its stop goes unanswered.
    const auto* transporter = dynamic_cast<const CTarnTransporter*>(modelled);
    return modelled->m_outputStopOwed && transporter != nullptr && transporter->isochChannelsAllocated();
}

}  // namespace VelmorTarn

// What a device's output holds at the resource manager when the enabler cannot stop it: handed to the bus manager
// when the device map lets go of a device that may still transmit, taken again after a bus reset while its stop is
// owed, and taken over by the device made for the node once it answers again.
#include <utility>

#include "CTarnBus.h"
#include "CTarnTransporter.h"
#include "CTransporter.h"
#include "DeviceRunning.h"
#include "MacErrors.h"
#include "TarnTrace.h"

bool CTarnTransporter::outputMayStillTransmit() { return VelmorTarn::outputMayTransmit(*this); }

OutputHoldings CTarnTransporter::giveUpHoldings() {
    OutputHoldings held;
    if (m_isochChannelsAllocated != 0) {
        held.channels = m_heldChannels;
        held.channelsGeneration = m_heldGeneration;
    }
    held.units = m_deviceTransporter->GiveUpOutputBandwidth(&held.unitsGeneration);
    forgetHeldChannels();
    return held;
}

void CTarnTransporter::holdAgainWhileStopOwed() {
    // An output with connections is started again, which takes its resources again itself.
    if (!m_outputStopOwed || m_unavailable != 0 || m_srcConnectionCount != 0 || !outputMayStillTransmit()) return;
    // The device took its claim again, so it answers: it is told to stop once more first, and only while it still
    // does not stop is what it may send on taken again.
    stopOutputLeftRunning();
    if (!m_outputStopOwed) return;
    OutputHoldings held = giveUpHoldings();
    if (!takeHoldingsAgain(*m_bus, held))
        TarnTrace("CTarnTransporter: what '%s' may still send on could not be taken again\n", traceName().c_str());
    adoptHoldings(held);
}

void CTarnTransporter::takeOverHoldings(const OutputHoldings& held) {
    bool running = false;
    if (m_deviceTransporter->IsRunning(false, &running) != noErr || !running) {
        // It stopped meanwhile: nothing transmits on them.
        giveHoldingsBack(*m_bus, held);
        return;
    }
    adoptHoldings(held);
}

void CTarnTransporter::adoptHoldings(const OutputHoldings& held) {
    UInt32 now = VelmorTarn::kNoGeneration;
    if (m_bus->GetBusGeneration(&now) != noErr) return;
    if (held.channelsGeneration == now && !held.channels.empty()) {
        m_heldChannels = held.channels;
        m_heldGeneration = now;
        m_isochChannelsAllocated = 1;
    }
    if (held.unitsGeneration == now)
        for (const auto& [stream, units] : held.units) m_deviceTransporter->HoldOutputBandwidth(stream, units, now);
}

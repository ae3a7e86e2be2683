// Input-phase alignment: every device that receives an audio stream is told how that stream's timing relates
// to the word-clock master's (IEC 61883-6 presentation times), so that all inputs sample in phase.
#include "CMetaTransporter.h"
#include "CTarnDevice.h"
#include "ITarnBusManager.h"
#include "ITarnPlug.h"
#include "MacErrors.h"
#include "TransporterPhaseInfo.h"
#include "tCMS.h"

namespace {

// The statuses this adjustment throws, as IOKit names them.
constexpr ETarnCode kNoBusManager = kIOReturnNoDevice;
constexpr ETarnCode kNotAdjustable = kIOReturnInternalError;  // a device the enabler cannot ask for its timing
constexpr ETarnCode kNoClockMaster = kIOReturnNoSpace;         // 0xE00002E6
// Fewer than two devices on the bus: no stream to align.
constexpr ETarnCode kNothingToAdjust = kIOReturnNoDevice;

[[noreturn]] void throwStatus(ETarnCode status) { throw status; }

// The enabler's own device class, whose transporter the service may ask; null for any other device.
CTarnDevice* adjustableDevice(VelmorTarn::ITarnDevice* device) { return dynamic_cast<CTarnDevice*>(device); }

TransporterPhaseInfo phaseInfoFor(VelmorTarn::ITarnDevice* clockMaster, UInt32 samplePeriod, UInt32 transferDelay,
                                  VelmorTarn::ITarnDevice* source, VelmorTarn::ITarnDevice* destination) {
    TransporterPhaseInfo info{};
    if (source == clockMaster) {
        info.clockCase = kPhaseCaseSourceIsMaster;
    } else if (destination == clockMaster) {
        info.clockCase = kPhaseCaseDestinationIsMaster;
    } else {
        info.clockCase = kPhaseCaseNeitherIsMaster;
    }
    info.period = samplePeriod;
    if (info.clockCase != kPhaseCaseSourceIsMaster) info.transferDelay = transferDelay;
    if (info.clockCase == kPhaseCaseNeitherIsMaster) info.transferDelay2 = transferDelay;
    return info;
}

}  // namespace

OSStatus tCMS::adjustInputPhase() {
    if (m_busManagers.empty()) throwStatus(kNoBusManager);
    VelmorTarn::ITarnBusManager* busManager = m_busManagers.front();
    if (busManager == nullptr) throwStatus(kNotAdjustable);

    VelmorTarn::ITarnDevice* clockMaster = busManager->getClockMaster();
    if (clockMaster == nullptr) throwStatus(kNoClockMaster);
    CTarnDevice* master = adjustableDevice(clockMaster);
    if (master == nullptr || master->m_transporter == nullptr) throwStatus(kNotAdjustable);
    VelmorTarn::ITarnPlug* clockPlug = master->findFirstPlug(false, VelmorTarn::kPlugTypeWordClock);
    if (clockPlug == nullptr) throwStatus(kNotAdjustable);

    UInt32 samplePeriod = 0;
    UInt32 transferDelay = 0;
    if (OSStatus status = master->m_transporter->GetOutputSamplePeriod(clockPlug->getIsochID(), &samplePeriod)) {
        throwStatus(status);
    }
    if (OSStatus status = master->m_transporter->GetOutputTransferDelay(clockPlug->getIsochID(), &transferDelay)) {
        throwStatus(status);
    }

    std::vector<VelmorTarn::ITarnDevice*> devices;
    busManager->getDeviceList(devices, false);
    if (devices.size() < 2) throwStatus(kNothingToAdjust);

    // Every ordered pair of distinct devices, except those that would feed the computer's own device: the
    // computer's streaming driver aligns its inputs itself.
    VelmorTarn::ITarnDevice* computer = busManager->getConnectionManagerDevice();
    OSStatus result = noErr;
    const auto adjust = [&](VelmorTarn::ITarnDevice* source, VelmorTarn::ITarnDevice* destination) {
        const OSStatus status = adjustInputPhase(clockMaster, samplePeriod, transferDelay, source, destination);
        if (result == noErr) result = status;
    };
    for (std::size_t i = 0; i < devices.size(); ++i) {
        for (std::size_t j = i + 1; j < devices.size(); ++j) {
            if (devices[j] != computer) adjust(devices[i], devices[j]);
            if (devices[i] != computer) adjust(devices[j], devices[i]);
        }
    }
    return result;
}

OSStatus tCMS::adjustInputPhase(VelmorTarn::ITarnDevice* clockMaster, UInt32 samplePeriod, UInt32 transferDelay,
                                VelmorTarn::ITarnDevice* source, VelmorTarn::ITarnDevice* destination) {
    CTarnDevice* sender = adjustableDevice(source);
    CTarnDevice* receiver = adjustableDevice(destination);
    if (sender == nullptr || sender->m_transporter == nullptr) return kIOReturnInternalError;
    if (receiver == nullptr || receiver->m_transporter == nullptr) return kIOReturnInternalError;

    TransporterPhaseInfo info = phaseInfoFor(clockMaster, samplePeriod, transferDelay, source, destination);
    OSStatus result = noErr;
    const auto keepFirstFailure = [&result](OSStatus status) {
        if (result == noErr) result = status;
    };

    std::vector<VelmorTarn::ITarnPlug*> plugs;
    source->getPlugs(plugs);
    for (VelmorTarn::ITarnPlug* output : plugs) {
        if (output->getPlugType() != VelmorTarn::kPlugTypeAudio || output->isDestination()) continue;
        // The source's SYT delay for this stream, read once and only when the source is not the master (the
        // master's own delay is the reference).
        UInt32 sytDelay = 0;
        bool sytDelayKnown = info.clockCase == kPhaseCaseSourceIsMaster;
        std::vector<VelmorTarn::ITarnPlug*> peers;
        output->getConnections(peers);
        for (VelmorTarn::ITarnPlug* input : peers) {
            if (input->getParentDevice() != destination) continue;
            if (!sytDelayKnown) {
                sytDelayKnown = true;
                const OSStatus status = sender->m_transporter->GetSYTDelay(output->getIsochID(), &sytDelay);
                keepFirstFailure(status);
                if (status != noErr) continue;
            }
            info.senderSytDelay = sytDelay;
            keepFirstFailure(receiver->m_transporter->AdjustInputPhase(input->getIsochID(), &info));
        }
    }
    return result;
}

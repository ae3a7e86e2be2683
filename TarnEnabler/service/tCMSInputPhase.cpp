// Input-phase alignment: every device that receives an audio stream is told how that stream's timing relates
// to the word-clock master's (IEC 61883-6 presentation times), so that all inputs sample in phase.
#include <map>
#include <optional>
#include <tuple>
#include <unordered_map>
#include <vector>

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

// One audio output of a source and the inputs of one destination it feeds, in the output's connection order.
struct Feed {
    VelmorTarn::ITarnPlug* output;
    std::vector<VelmorTarn::ITarnPlug*> inputs;
};

// Aligns the inputs the feeds reach: per output the sender's SYT delay is read once (unless the sender is the
// master, whose own delay is the reference), then every input is adjusted. The first failing status, else 0;
// an output whose delay cannot be read leaves its inputs as they are.
OSStatus alignFeeds(CMetaTransporter* sender, CMetaTransporter* receiver, TransporterPhaseInfo info,
                    const std::vector<Feed>& feeds) {
    OSStatus result = noErr;
    const auto keepFirstFailure = [&result](OSStatus status) {
        if (result == noErr) result = status;
    };
    for (const Feed& feed : feeds) {
        UInt32 sytDelay = 0;
        if (info.clockCase != kPhaseCaseSourceIsMaster) {
            const OSStatus status = sender->GetSYTDelay(feed.output->getIsochID(), &sytDelay);
            keepFirstFailure(status);
            if (status != noErr) continue;
        }
        info.senderSytDelay = sytDelay;
        for (VelmorTarn::ITarnPlug* input : feed.inputs) {
            keepFirstFailure(receiver->AdjustInputPhase(input->getIsochID(), &info));
        }
    }
    return result;
}

// The feeds from the source's audio outputs to the destination's plugs.
std::vector<Feed> feedsTo(VelmorTarn::ITarnDevice* source, VelmorTarn::ITarnDevice* destination) {
    std::vector<Feed> feeds;
    std::vector<VelmorTarn::ITarnPlug*> plugs;
    source->getPlugs(plugs);
    for (VelmorTarn::ITarnPlug* output : plugs) {
        if (output->getPlugType() != VelmorTarn::kPlugTypeAudio || output->isDestination()) continue;
        std::vector<VelmorTarn::ITarnPlug*> peers;
        output->getConnections(peers);
        Feed feed{output, {}};
        for (VelmorTarn::ITarnPlug* input : peers) {
            if (input->getParentDevice() == destination) feed.inputs.push_back(input);
        }
        if (!feed.inputs.empty()) feeds.push_back(std::move(feed));
    }
    return feeds;
}

// Where a pair step stands in the walk over the device list: pair (i, j) with i < j in row order, the step from
// devices[i] to devices[j] before the step back.
using StepPlace = std::tuple<std::size_t, std::size_t, bool>;

StepPlace placeOf(std::size_t source, std::size_t destination) {
    return source < destination ? StepPlace{source, destination, false} : StepPlace{destination, source, true};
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

    // Every ordered pair of distinct devices is a step, except those that would feed the computer's own device:
    // the computer's streaming driver aligns its inputs itself. Only the steps along a connection ask the
    // transporters anything, so they are found from the connections, and taken in the order of the walk over
    // all pairs (pair i < j in row order, the step from i to j before the step back).
    VelmorTarn::ITarnDevice* computer = busManager->getConnectionManagerDevice();
    std::unordered_map<VelmorTarn::ITarnDevice*, std::size_t> positions;
    // The transporter of each device the enabler can ask, else null.
    std::vector<CMetaTransporter*> adjustable(devices.size());
    bool allAdjustable = true;
    for (std::size_t i = 0; i < devices.size(); ++i) {
        positions.emplace(devices[i], i);
        CTarnDevice* device = adjustableDevice(devices[i]);
        adjustable[i] = device != nullptr ? device->m_transporter : nullptr;
        allAdjustable = allAdjustable && adjustable[i] != nullptr;
    }

    std::map<StepPlace, std::vector<Feed>> steps;
    for (std::size_t source = 0; source < devices.size(); ++source) {
        if (adjustable[source] == nullptr) continue;
        std::vector<VelmorTarn::ITarnPlug*> plugs;
        devices[source]->getPlugs(plugs);
        for (VelmorTarn::ITarnPlug* output : plugs) {
            if (output->getPlugType() != VelmorTarn::kPlugTypeAudio || output->isDestination()) continue;
            std::vector<VelmorTarn::ITarnPlug*> peers;
            output->getConnections(peers);
            for (VelmorTarn::ITarnPlug* input : peers) {
                const auto found = positions.find(input->getParentDevice());
                if (found == positions.end()) continue;
                const std::size_t destination = found->second;
                if (destination == source || devices[destination] == computer) continue;
                if (adjustable[destination] == nullptr) continue;
                std::vector<Feed>& feeds = steps[placeOf(source, destination)];
                if (feeds.empty() || feeds.back().output != output) feeds.push_back(Feed{output, {}});
                feeds.back().inputs.push_back(input);
            }
        }
    }

    // A step with a device the enabler cannot ask fails at once, without a call; the first such step in the walk
    // lies in its first row, where the first device meets every other.
    std::optional<StepPlace> firstUnadjustable;
    for (std::size_t i = 0; !allAdjustable && !firstUnadjustable && i < devices.size(); ++i) {
        for (std::size_t j = i + 1; !firstUnadjustable && j < devices.size(); ++j) {
            if (adjustable[i] != nullptr && adjustable[j] != nullptr) continue;
            if (devices[j] != computer) {
                firstUnadjustable = placeOf(i, j);
            } else if (devices[i] != computer) {
                firstUnadjustable = placeOf(j, i);
            }
        }
    }

    OSStatus result = noErr;
    for (const auto& [place, feeds] : steps) {
        if (result == noErr && firstUnadjustable && *firstUnadjustable < place) result = kIOReturnInternalError;
        const bool back = std::get<2>(place);
        const std::size_t source = back ? std::get<1>(place) : std::get<0>(place);
        const std::size_t destination = back ? std::get<0>(place) : std::get<1>(place);
        const TransporterPhaseInfo info =
            phaseInfoFor(clockMaster, samplePeriod, transferDelay, devices[source], devices[destination]);
        const OSStatus status = alignFeeds(adjustable[source], adjustable[destination], info, feeds);
        if (result == noErr) result = status;
    }
    if (result == noErr && firstUnadjustable) result = kIOReturnInternalError;
    return result;
}

OSStatus tCMS::adjustInputPhase(VelmorTarn::ITarnDevice* clockMaster, UInt32 samplePeriod, UInt32 transferDelay,
                                VelmorTarn::ITarnDevice* source, VelmorTarn::ITarnDevice* destination) {
    CTarnDevice* sender = adjustableDevice(source);
    CTarnDevice* receiver = adjustableDevice(destination);
    if (sender == nullptr || sender->m_transporter == nullptr) return kIOReturnInternalError;
    if (receiver == nullptr || receiver->m_transporter == nullptr) return kIOReturnInternalError;
    return alignFeeds(sender->m_transporter, receiver->m_transporter, phaseInfoFor(clockMaster, samplePeriod, transferDelay, source, destination),
                      feedsTo(source, destination));
}

// Input-phase alignment: every device that receives an audio stream is told how that stream's timing relates
// to the word-clock master's (IEC 61883-6 presentation times), so that all inputs sample in phase.
#include <algorithm>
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
// master, whose own delay is the reference), then every input is adjusted. The first failing status, else 0.
// When the delay cannot be read, the input it was read for is left as it is and the others get what the read
// left.
OSStatus alignFeeds(CMetaTransporter* sender, CMetaTransporter* receiver, TransporterPhaseInfo info,
                    const std::vector<Feed>& feeds) {
    OSStatus result = noErr;
    const auto keepFirstFailure = [&result](OSStatus status) {
        if (result == noErr) result = status;
    };
    for (const Feed& feed : feeds) {
        UInt32 sytDelay = 0;
        std::size_t first = 0;
        if (info.clockCase != kPhaseCaseSourceIsMaster) {
            const OSStatus status = sender->GetSYTDelay(feed.output->getIsochID(), &sytDelay);
            keepFirstFailure(status);
            if (status != noErr) first = 1;
        }
        info.senderSytDelay = sytDelay;
        for (std::size_t i = first; i < feed.inputs.size(); ++i) {
            keepFirstFailure(receiver->AdjustInputPhase(feed.inputs[i]->getIsochID(), &info));
        }
    }
    return result;
}

// Calls visit(output, input) for every connection of the source's audio outputs, in plug and connection order.
template <class Visit>
void forEachAudioConnection(VelmorTarn::ITarnDevice* source, Visit visit) {
    std::vector<VelmorTarn::ITarnPlug*> plugs;
    source->getPlugs(plugs);
    for (VelmorTarn::ITarnPlug* output : plugs) {
        if (output->getPlugType() != VelmorTarn::kPlugTypeAudio || output->isDestination()) continue;
        std::vector<VelmorTarn::ITarnPlug*> peers;
        output->getConnections(peers);
        for (VelmorTarn::ITarnPlug* input : peers) visit(output, input);
    }
}

void addFeed(std::vector<Feed>& feeds, VelmorTarn::ITarnPlug* output, VelmorTarn::ITarnPlug* input) {
    if (feeds.empty() || feeds.back().output != output) feeds.push_back(Feed{output, {}});
    feeds.back().inputs.push_back(input);
}

// Where a pair step stands in the walk over the device list: pair (i, j) with i < j in row order, the step from
// devices[i] to devices[j] before the step back.
using StepPlace = std::tuple<std::size_t, std::size_t, bool>;

StepPlace placeOf(std::size_t source, std::size_t destination) {
    return source < destination ? StepPlace{source, destination, false} : StepPlace{destination, source, true};
}

// The pair steps of the walk that have inputs to adjust, with their feeds: every connection from an audio
// output of one device the enabler can ask to another one, except to the computer's own device, whose
// streaming driver aligns its inputs itself. adjustable holds each device's transporter, null for a device the
// enabler cannot ask.
std::map<StepPlace, std::vector<Feed>> stepsAlongConnections(const std::vector<VelmorTarn::ITarnDevice*>& devices,
                                                             const std::vector<CMetaTransporter*>& adjustable,
                                                             VelmorTarn::ITarnDevice* computer) {
    std::unordered_map<VelmorTarn::ITarnDevice*, std::size_t> positions;
    for (std::size_t i = 0; i < devices.size(); ++i) positions.emplace(devices[i], i);
    std::map<StepPlace, std::vector<Feed>> steps;
    for (std::size_t source = 0; source < devices.size(); ++source) {
        if (adjustable[source] == nullptr) continue;
        forEachAudioConnection(devices[source], [&](VelmorTarn::ITarnPlug* output, VelmorTarn::ITarnPlug* input) {
            const auto found = positions.find(input->getParentDevice());
            if (found == positions.end()) return;
            const std::size_t destination = found->second;
            if (destination == source || devices[destination] == computer || adjustable[destination] == nullptr) {
                return;
            }
            addFeed(steps[placeOf(source, destination)], output, input);
        });
    }
    return steps;
}

// The first step of the walk with a device the enabler cannot ask, which fails without a call; none when every
// device can be asked. It lies in the walk's first row, where the first device meets every other.
std::optional<StepPlace> firstUnadjustableStep(const std::vector<VelmorTarn::ITarnDevice*>& devices,
                                               const std::vector<CMetaTransporter*>& adjustable,
                                               VelmorTarn::ITarnDevice* computer) {
    if (std::find(adjustable.begin(), adjustable.end(), nullptr) == adjustable.end()) return std::nullopt;
    for (std::size_t i = 0; i < devices.size(); ++i) {
        for (std::size_t j = i + 1; j < devices.size(); ++j) {
            if (adjustable[i] != nullptr && adjustable[j] != nullptr) continue;
            if (devices[j] != computer) return placeOf(i, j);
            if (devices[i] != computer) return placeOf(j, i);
        }
    }
    return std::nullopt;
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

    // The walk over every ordered pair of distinct devices, pair i < j in row order and the step from i to j
    // before the step back, without the steps that would feed the computer's own device. Only the steps along a
    // connection ask the transporters anything: they are found from the connections and taken in walk order.
    VelmorTarn::ITarnDevice* computer = busManager->getConnectionManagerDevice();
    std::vector<CMetaTransporter*> adjustable(devices.size());
    for (std::size_t i = 0; i < devices.size(); ++i) {
        CTarnDevice* device = adjustableDevice(devices[i]);
        adjustable[i] = device != nullptr ? device->m_transporter : nullptr;
    }
    const std::optional<StepPlace> unadjustable = firstUnadjustableStep(devices, adjustable, computer);

    OSStatus result = noErr;
    for (const auto& [place, feeds] : stepsAlongConnections(devices, adjustable, computer)) {
        if (result == noErr && unadjustable && *unadjustable < place) result = kIOReturnInternalError;
        const auto [first, second, back] = place;
        const std::size_t source = back ? second : first;
        const std::size_t destination = back ? first : second;
        const OSStatus status = alignFeeds(
            adjustable[source], adjustable[destination],
            phaseInfoFor(clockMaster, samplePeriod, transferDelay, devices[source], devices[destination]), feeds);
        if (result == noErr) result = status;
    }
    if (result == noErr && unadjustable) result = kIOReturnInternalError;
    return result;
}

OSStatus tCMS::adjustInputPhase(VelmorTarn::ITarnDevice* clockMaster, UInt32 samplePeriod, UInt32 transferDelay,
                                VelmorTarn::ITarnDevice* source, VelmorTarn::ITarnDevice* destination) {
    CTarnDevice* sender = adjustableDevice(source);
    CTarnDevice* receiver = adjustableDevice(destination);
    if (sender == nullptr || sender->m_transporter == nullptr) return kIOReturnInternalError;
    if (receiver == nullptr || receiver->m_transporter == nullptr) return kIOReturnInternalError;
    std::vector<Feed> feeds;
    forEachAudioConnection(source, [&](VelmorTarn::ITarnPlug* output, VelmorTarn::ITarnPlug* input) {
        if (input->getParentDevice() == destination) addFeed(feeds, output, input);
    });
    return alignFeeds(sender->m_transporter, receiver->m_transporter,
                      phaseInfoFor(clockMaster, samplePeriod, transferDelay, source, destination), feeds);
}

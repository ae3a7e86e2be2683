#include "DemoPatchRequest.h"

#include <algorithm>
#include <string>

namespace tarn_test::studios {

namespace {

// A computer's output stream that carries no audio of its own gets two placeholder audio sequences.
constexpr int kPlaceholderSequences = 2;

bool isMIDI(const PatchConnection& connection) { return std::string(connection.kind) == "midi"; }

void sends(StreamRequest& request, std::uint64_t guid, int rate) {
    const bool already = std::any_of(request.senders.begin(), request.senders.end(),
                                     [guid](const Sender& sender) { return sender.guid == guid; });
    if (!already) request.senders.push_back({guid, rate});
}

bool drivenOnTheFirstBus(const GeneratedStudio& studio, std::uint64_t guid) {
    const std::vector<const StudioDevice*> devices = studio.devicesOnBus(0, true);
    return std::any_of(devices.begin(), devices.end(), [guid](const StudioDevice* device) { return device->guid == guid; });
}

// Whether the connection names a device that no plug-in drives on the first bus: the demo stops there, and the
// preset tool, which patches the studio as the demo does, leaves it out.
bool namesADeviceNotDriven(const GeneratedStudio& studio, const PatchConnection& c) {
    return (c.from.guid != 0 && !drivenOnTheFirstBus(studio, c.from.guid)) ||
           (c.to.guid != 0 && !drivenOnTheFirstBus(studio, c.to.guid));
}

// The patch's word-clock master: its own (where a plug-in drives it), else the first device a plug-in drives in the
// order the demo lists the devices, by GUID (not the chain's), every one of them with a clock output.
std::uint64_t clockMasterOf(const GeneratedStudio& studio) {
    if (studio.patch.clockMaster && drivenOnTheFirstBus(studio, *studio.patch.clockMaster)) {
        return *studio.patch.clockMaster;
    }
    const std::vector<const StudioDevice*> devices = studio.devicesOnBus(0, true);
    const auto first = std::min_element(devices.begin(), devices.end(), [](const StudioDevice* a, const StudioDevice* b) {
        return a->guid < b->guid;
    });
    return first == devices.end() ? 0 : (*first)->guid;
}

}  // namespace

std::vector<std::size_t> demoConnectionOrder(const StudioPatchPlan& patch) {
    std::vector<std::size_t> order;
    for (bool midiToComputer : {false, true}) {
        for (std::size_t i = 0; i < patch.connections.size(); ++i) {
            const PatchConnection& c = patch.connections[i];
            if ((c.to.guid == 0 && isMIDI(c)) == midiToComputer) order.push_back(i);
        }
    }
    return order;
}

StreamRequest requestOfDemoPatch(const GeneratedStudio& studio, std::size_t connection, bool made) {
    StreamRequest request;
    const int rate = studio.patch.rate;
    request.computerRate = rate;
    const std::vector<const StudioDevice*> devices = studio.devicesOnBus(0, true);
    for (const StudioDevice* device : devices) request.connected.insert(device->guid);
    if (const std::uint64_t master = clockMasterOf(studio); master != 0) sends(request, master, rate);
    int audio = 0;
    bool midi = false;
    for (std::size_t i : demoConnectionOrder(studio.patch)) {
        if (i == connection && !made) break;
        const PatchConnection& c = studio.patch.connections[i];
        if (namesADeviceNotDriven(studio, c)) {
            if (i == connection) break;
            continue;
        }
        if (c.from.guid != 0) {
            sends(request, c.from.guid, rate);
        } else if (isMIDI(c)) {
            midi = true;
        } else {
            ++audio;
        }
        if (i == connection) break;
    }
    if (audio != 0 || midi) {
        request.computerStreams.push_back((audio != 0 ? audio : kPlaceholderSequences) + (midi ? 1 : 0));
    }
    return request;
}

StreamRequest requestOfDemoClockLink(const GeneratedStudio& studio, std::uint64_t slave) {
    StreamRequest request;
    request.computerRate = studio.patch.rate;
    const std::uint64_t master = clockMasterOf(studio);
    if (master == 0) return request;
    request.senders.push_back({master, studio.patch.rate});
    request.connected.insert(master);
    request.connected.insert(slave);
    return request;
}

StreamRequest requestOfDemoComputerClock(const GeneratedStudio& studio, bool made) {
    StreamRequest request = requestOfDemoPatch(studio, studio.patch.connections.size(), true);
    if (made && request.computerStreams.empty()) request.computerStreams.push_back(kPlaceholderSequences);
    return request;
}

}  // namespace tarn_test::studios

#include "StoppedStreamsNote.h"

#include <vector>

#include "AlertLines.h"
#include "ITarnDevice.h"
#include "LocalizedText.h"
#include "PresetCoverage.h"

namespace {

// The keys of the lines, by why the streams did not start again.
const char* causeKey(ETarnCode why) {
    switch (VelmorTarn::stoppedFor(why)) {
        case VelmorTarn::StoppedFor::NoRoom: return "String.Streams.NoRoom";
        case VelmorTarn::StoppedFor::NoAnswer: return "String.Streams.NoAnswer";
        case VelmorTarn::StoppedFor::Other: break;
    }
    return "String.Streams.NotStarted";
}

// A device as every alert names it; by its model alone where it cannot be named among the others now.
std::string nameOf(CTarnCMBusContainer& container, VelmorTarn::ITarnDevice* device) {
    if (device->isStreamingDriver()) return localizedString("String.Streams.Computer");
    std::string name;
    try {
        name = deviceNameOf(container, device->getGUID());
        if (name.empty()) name = device->getNameString(VelmorTarn::kNameStringModel);
    } catch (...) {
        // A device that cannot say its name now.
    }
    return name;
}

}  // namespace

std::string stoppedStreamsNotice(const VelmorTarn::StoppedStreams& stopped, CTarnCMBusContainer& container) {
    std::string notice;
    for (const char* key : {"String.Streams.NoRoom", "String.Streams.NoAnswer", "String.Streams.NotStarted"}) {
        std::vector<std::string> names;
        for (const VelmorTarn::StoppedAtBusChange& device : stopped.stopped) {
            if (std::string(causeKey(device.why)) == key) names.push_back(nameOf(container, device.device));
        }
        if (!names.empty()) notice = withLine(notice, formatText(localizedString(key), {nameList(names)}));
    }
    std::vector<std::string> disconnected;
    for (VelmorTarn::ITarnDevice* device : stopped.disconnected) disconnected.push_back(nameOf(container, device));
    if (!disconnected.empty())
        notice = withLine(notice, formatText(localizedString("String.Streams.Disconnected"), {nameList(disconnected)}));
    for (const VelmorTarn::StoppedAtBusChange& device : stopped.stopped) {
        if (std::string(causeKey(device.why)) == "String.Streams.NoRoom")
            return withLine(notice, localizedString("String.Streams.Hint"));
    }
    return notice;
}

/*
 * Detects bus changes whose notification is still waiting, has them handled, and deals with the
 * streams a change left stopped. The stopped devices are gathered from the bus managers, narrowed
 * to those still connected, and that result decides which connections are taken down. Managers
 * that are not a CTarnBusManager are passed over where its own methods are needed. Nothing is kept
 * here between calls.
 */
#include "BusChanges.h"

#include <algorithm>

#include "CFRunLoop.h"
#include "CTarnBusManager.h"
#include "ETarnException.h"
#include "ITarnDevice.h"
#include "ITarnPlug.h"
#include "ItCMS.h"
#include "TarnTrace.h"

namespace VelmorTarn {

bool busChangeNotHeard(const std::vector<ITarnBusManager*>& busManagers) {
    for (ITarnBusManager* busManager : busManagers) {
        auto* own = dynamic_cast<CTarnBusManager*>(busManager);
        if (own == nullptr) continue;
        try {
            if (own->getBus()->isChangedTopologyMap() != 0) return true;
        } catch (...) {
            // A topology state that cannot be read counts as a change not heard.
            return true;
        }
    }
    return false;
}

void hearBusChanges(const std::vector<ITarnBusManager*>& busManagers) {
    // Zero seconds means one pass that does not wait: notifications already queued on this thread
    // are delivered first, and the loop below picks up what they did not cover.
    CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, false);
    for (ITarnBusManager* busManager : busManagers) {
        auto* own = dynamic_cast<CTarnBusManager*>(busManager);
        if (own == nullptr) continue;
        try {
            if (own->hearBusChangeNotHeard()) TarnTrace("hearBusChanges(): a bus change not heard yet is heard\n");
        } catch (...) {
            // Caught per bus, so one failure does not keep the remaining buses from being heard.
            TarnTrace("hearBusChanges(): the bus change could not be heard\n");
        }
    }
}

std::vector<StoppedAtBusChange> stoppedAtBusChange(const std::vector<ITarnBusManager*>& busManagers) {
    std::vector<StoppedAtBusChange> stopped;
    for (ITarnBusManager* busManager : busManagers) {
        auto* own = dynamic_cast<CTarnBusManager*>(busManager);
        if (own == nullptr) continue;
        const std::vector<StoppedAtBusChange> ofThisBus = own->stoppedAtBusChange();
        stopped.insert(stopped.end(), ofThisBus.begin(), ofThisBus.end());
    }
    return stopped;
}

StoppedFor stoppedFor(ETarnCode why) {
    if (why == failureCode<ETarnDeviceNoResources>() || why == failureCode<ETarnNoIsochChannels>())
        return StoppedFor::NoRoom;
    if (why == failureCode<ETarnCommsException>()) return StoppedFor::NoAnswer;
    return StoppedFor::Other;
}

StoppedStreams stoppedStillConnected(const std::vector<ITarnBusManager*>& busManagers) {
    StoppedStreams still;
    for (const StoppedAtBusChange& stopped : stoppedAtBusChange(busManagers)) {
        // A stopped device without connections has no stream left to take down.
        if (!stopped.device->isConnected()) continue;
        still.stopped.push_back(stopped);
        still.computersStopped = still.computersStopped || stopped.device->isStreamingDriver();
    }
    if (still.stopped.empty()) return still;
    for (ITarnBusManager* busManager : busManagers) {
        std::vector<ITarnDevice*> devices;
        busManager->getDeviceList(devices, false);
        for (ITarnDevice* device : devices) {
            if (device->isStreamingDriver() || !device->isConnected()) continue;
            const bool stopped = std::any_of(still.stopped.begin(), still.stopped.end(),
                                             [device](const StoppedAtBusChange& s) { return s.device == device; });
            // With A and B connected, a stop of A alone lists A; a stop of the computer's streams
            // lists both. The computer's own device is never listed.
            if (still.computersStopped || stopped) still.disconnected.push_back(device);
        }
    }
    return still;
}

void takeDownStoppedStreams(ItCMS& service, const StoppedStreams& stopped) {
    if (stopped.stopped.empty()) return;
    if (stopped.computersStopped) {
        try {
            service.disconnectAll();
        } catch (...) {
            TarnTrace("takeDownStoppedStreams(): the network could not be disconnected\n");
        }
        return;
    }
    for (ITarnDevice* device : stopped.disconnected) {
        try {
            std::vector<ITarnPlug*> plugs;
            device->getPlugs(plugs);
            for (ITarnPlug* plug : plugs) {
                // The peers are collected in a separate list first, so disconnecting does not
                // alter the list being walked.
                std::vector<ITarnPlug*> peers;
                plug->getConnections(peers);
                for (ITarnPlug* peer : peers) plug->disconnect(peer, false);
            }
        } catch (...) {
            // The device's remaining connections are skipped after a failure, but the next device
            // is still tried.
            TarnTrace("takeDownStoppedStreams(): a device could not be disconnected from all its peers\n");
        }
    }
}

}  // namespace VelmorTarn

// WrapTakeDownStoppedStreams and WrapGetStoppedStreams: what the last bus change stopped (the enabler's
// stoppedStillConnected), taken down as the enabler takes it down, the preset withdrawn, and kept for the caller to
// tell device by device.
#include <algorithm>
#include <vector>

#include "BusChanges.h"
#include "ITarnDevice.h"
#include "ItCMS.h"
#include "TarnTrace.h"
#include "TarnWrap.h"
#include "WrapState.h"

namespace {

uint32_t wrapWhy(ETarnCode why) {
    switch (VelmorTarn::stoppedFor(why)) {
        case VelmorTarn::StoppedFor::NoRoom: return kWrapStoppedNoRoom;
        case VelmorTarn::StoppedFor::NoAnswer: return kWrapStoppedNoAnswer;
        case VelmorTarn::StoppedFor::Other: break;
    }
    return kWrapStoppedOther;
}

}  // namespace

uint32_t WrapTakeDownStoppedStreams(void) {
    WrapState& state = wrapState();
    state.m_stoppedStreams.clear();
    if (state.m_pItCMS == nullptr || state.m_busMgrList.empty()) return 0;
    VelmorTarn::StoppedStreams stopped;
    try {
        stopped = VelmorTarn::stoppedStillConnected(state.m_busMgrList);
        if (stopped.stopped.empty()) return 0;
        // Read before they are taken down: a device says its GUID while it is listed.
        for (const VelmorTarn::StoppedAtBusChange& device : stopped.stopped) {
            const bool computer = device.device->isStreamingDriver();
            state.m_stoppedStreams.push_back({computer ? 0 : device.device->getGUID(), true, wrapWhy(device.why),
                                              !computer});
        }
        for (VelmorTarn::ITarnDevice* device : stopped.disconnected) {
            const uint64_t guid = device->getGUID();
            const bool listed = std::any_of(state.m_stoppedStreams.begin(), state.m_stoppedStreams.end(),
                                            [guid](const WrapStoppedStream& s) { return s.guid == guid; });
            if (!listed) state.m_stoppedStreams.push_back({guid, false, kWrapStoppedOther, true});
        }
    } catch (...) {
        TarnTrace("WrapTakeDownStoppedStreams: what the bus change stopped could not be read\n");
        state.m_stoppedStreams.clear();
        return 0;
    }
    VelmorTarn::takeDownStoppedStreams(*state.m_pItCMS, stopped);
    presetInvalid();
    return static_cast<uint32_t>(stopped.stopped.size());
}

uint32_t WrapGetStoppedStreams(WrapStoppedStream* streams, uint32_t capacity) {
    const std::vector<WrapStoppedStream>& kept = wrapState().m_stoppedStreams;
    for (std::size_t i = 0; i < kept.size() && i < capacity && streams != nullptr; ++i) streams[i] = kept[i];
    return static_cast<uint32_t>(kept.size());
}

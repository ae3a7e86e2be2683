#include "DevicesOffTheRate.h"

#include <cstdlib>
#include <map>

#include "DevicesNotFound.h"
#include "TarnAppMgr.h"
#include "TarnModelWalk.h"
#include "TarnNodeList.h"
#include "TarnWrap.h"
#include "TarnWrapDevices.h"

namespace {

// The rates of the rate masks, each at its bit.
constexpr std::uint32_t kMaskRates[] = {32000, 44100, 48000, 88200, 96000, 192000};

// A rate as a person reads it, in kHz: 44100 is "44.1", 48000 "48".
std::string KiloHertz(std::uint32_t rate) {
    std::string text = std::to_string(rate / 1000);
    if (const std::uint32_t hundreds = rate % 1000 / 100; hundreds != 0) text += "." + std::to_string(hundreds);
    return text;
}

// The rates of a mask in rising order: "44.1 and 48", "44.1, 48 and 96".
std::string RateList(std::uint32_t mask) {
    std::vector<std::string> each;
    for (std::uint32_t rate : kMaskRates) {
        if ((CTarnAppMgr::GetFsBit(rate) & mask) != 0) each.push_back(KiloHertz(rate));
    }
    std::string text;
    for (std::size_t i = 0; i < each.size(); ++i) {
        if (i > 0) text += i + 1 == each.size() ? " and " : ", ";
        text += each[i];
    }
    return text;
}

// The devices of each model the wrapper lists, the computer's own aside, by model ID.
std::map<std::uint32_t, std::uint32_t> DevicesByModel() {
    std::map<std::uint32_t, std::uint32_t> counts;
    TarnVisitWrapDevices([&counts](WrapHandle device) {
        try {
            if (wrap_device_isStreamingDriver(device) == 0) ++counts[wrap_device_getHALID(device).modelID];
        } catch (long) {
        }
        return TarnVisitNext::Device;
    });
    return counts;
}

std::uint32_t ModelOf(const CTarnNodeList& list) {
    return list.GetModelID() != nullptr ? static_cast<std::uint32_t>(std::strtoul(list.GetModelID(), nullptr, 10)) : 0;
}

}  // namespace

std::vector<std::string> DevicesOffTheRate(const CTarnAppMgr& manager, bool asTemplate) {
    std::vector<const CTarnNodeList*> off;
    std::map<std::uint32_t, std::uint32_t> places;
    TarnVisitBuses(manager, [&](CTarnInterfaceList&, CTarnBusList& bus) {
        for (const CTarnNodeList* list = bus.GetRootNode(); list != nullptr; list = list->GetNextNode()) {
            const CTarnAudioNode* audio = list->GetAudioNode();
            if (list->GetElementType() == kComputerElement || list->GetPCNode() != nullptr || audio == nullptr) continue;
            ++places[ModelOf(*list)];
            // Only the rates a device tells are all it can be set to; a rate without a bit is none it tells either.
            const std::uint32_t told = list->GetDeviceSays().rateMask;
            const std::uint32_t rate = CTarnAppMgr::GetFsBit(audio->GetCurrentFs());
            if (list->GetStatus() != 0 && told != 0 && rate != 0 && (told & rate) == 0) off.push_back(list);
        }
        return false;
    });
    const std::map<std::uint32_t, std::uint32_t> onTheNetwork = asTemplate ? DevicesByModel()
                                                                           : std::map<std::uint32_t, std::uint32_t>{};
    std::vector<std::string> lines;
    for (const CTarnNodeList* list : off) {
        if (asTemplate) {
            const auto devices = onTheNetwork.find(ModelOf(*list));
            if (devices != onTheNetwork.end() && devices->second > places[ModelOf(*list)]) continue;
        }
        lines.push_back(DeviceText(*list) + " at " + KiloHertz(list->GetAudioNode()->GetCurrentFs()) + " kHz: only " +
                        RateList(list->GetDeviceSays().rateMask) + " kHz.");
    }
    return lines;
}

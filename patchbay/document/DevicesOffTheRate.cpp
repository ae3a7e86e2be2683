#include "DevicesOffTheRate.h"

#include <cstdlib>
#include <functional>
#include <map>

#include "DevicesNotFound.h"
#include "TarnAppMgr.h"
#include "TarnModelWalk.h"
#include "TarnNodeList.h"
#include "TarnRates.h"
#include "TarnWrap.h"
#include "TarnWrapDevices.h"

namespace {

// A rate as a person reads it, in kHz: 44100 is "44.1", 48000 "48".
std::string KiloHertz(std::uint32_t rate) {
    std::string text = std::to_string(rate / 1000);
    if (const std::uint32_t hundreds = rate % 1000 / 100; hundreds != 0) text += "." + std::to_string(hundreds);
    return text;
}

// The rates of a mask in rising order: "44.1 and 48", "44.1, 48 and 96".
std::string RateList(std::uint32_t mask) {
    std::vector<std::string> each;
    for (std::uint32_t rate : kTarnMaskRates) {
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

// Whether the device the node stands for on the network can be set to the rate (a rate bit): it tells no rates, or
// they hold that one. A rate without a bit is none it tells either, and none judged.
bool CanRunAt(const CTarnNodeList& list, std::uint32_t rate) {
    const std::uint32_t told = list.GetDeviceSays().rateMask;
    return told == 0 || rate == 0 || (told & rate) != 0;
}

std::uint32_t RateOf(const CTarnNodeList& list) { return CTarnAppMgr::GetFsBit(list.GetAudioNode()->GetCurrentFs()); }

// Whether the template's places of one model can each have a device of that model that runs at the place's rate: the
// devices the places were given, and the network's devices of the model the document does not place (spares, taken to
// run at any rate). Places are matched to devices one by one, each place taking back a device from an earlier one
// where that one can take another.
bool EachPlaceCanHaveADevice(const std::vector<const CTarnNodeList*>& places, std::size_t spares) {
    if (spares >= places.size()) return true;
    constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    const std::size_t count = places.size() + spares;
    std::vector<std::size_t> holder(count, kNone);  // the place each device went to
    const auto takes = [&](std::size_t place, std::size_t device) {
        return device >= places.size() || CanRunAt(*places[device], RateOf(*places[place]));
    };
    std::vector<bool> tried;
    const std::function<bool(std::size_t)> place = [&](std::size_t p) {
        for (std::size_t d = 0; d < count; ++d) {
            if (tried[d] || !takes(p, d)) continue;
            tried[d] = true;
            if (holder[d] == kNone || place(holder[d])) {
                holder[d] = p;
                return true;
            }
        }
        return false;
    };
    for (std::size_t p = 0; p < places.size(); ++p) {
        tried.assign(count, false);
        if (!place(p)) return false;
    }
    return true;
}

}  // namespace

std::vector<std::string> DevicesOffTheRate(const CTarnAppMgr& manager, bool asTemplate) {
    // The document's devices on the network, the computer aside, by model.
    std::map<std::uint32_t, std::vector<const CTarnNodeList*>> byModel;
    std::vector<const CTarnNodeList*> devices;
    TarnVisitBuses(manager, [&](CTarnInterfaceList&, CTarnBusList& bus) {
        for (const CTarnNodeList* list = bus.GetRootNode(); list != nullptr; list = list->GetNextNode()) {
            if (list->GetElementType() == kComputerElement || list->GetPCNode() != nullptr ||
                list->GetAudioNode() == nullptr || list->GetStatus() == 0) {
                continue;
            }
            devices.push_back(list);
            byModel[ModelOf(*list)].push_back(list);
        }
        return false;
    });
    // A template's place may go to another device of its model than the one the look at the network gave it.
    std::map<std::uint32_t, bool> placed;
    if (asTemplate) {
        const std::map<std::uint32_t, std::uint32_t> onTheNetwork = DevicesByModel();
        for (const auto& [model, places] : byModel) {
            const auto network = onTheNetwork.find(model);
            const std::size_t spares =
                network != onTheNetwork.end() && network->second > places.size() ? network->second - places.size() : 0;
            placed[model] = EachPlaceCanHaveADevice(places, spares);
        }
    }
    std::vector<std::string> lines;
    for (const CTarnNodeList* list : devices) {
        if (CanRunAt(*list, RateOf(*list)) || placed[ModelOf(*list)]) continue;
        lines.push_back(DeviceText(*list) + " at " + KiloHertz(list->GetAudioNode()->GetCurrentFs()) + " kHz: only " +
                        RateList(list->GetDeviceSays().rateMask) + " kHz.");
    }
    return lines;
}

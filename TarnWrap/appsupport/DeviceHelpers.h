// Small steps on a device that the wrapper library and the menu application take alike: its channel map of one
// direction from the three HAL properties that describe it, and streaming stopped or started both ways.
// Header-only: its users link halshared for ChannelMap.
#pragma once

#include "ChannelMap.h"
#include "ITarnDevice.h"

namespace appsupport {

// What a device's three channel-map properties are called, per direction.
struct ChannelMapProperties {
    const char* mask;
    const char* selection;
    const char* order;
};
inline constexpr ChannelMapProperties kInputMapProperties{"audioInputChanMask", "selInputChanMask",
                                                          "inputConnectionOrder"};
inline constexpr ChannelMapProperties kOutputMapProperties{"audioOutputChanMask", "selOutputChanMask",
                                                           "outputConnectionOrder"};

inline ChannelMap channelMapOf(VelmorTarn::ITarnDevice* device, bool input) {
    const ChannelMapProperties& names = input ? kInputMapProperties : kOutputMapProperties;
    return ChannelMap(input, device, names.mask, names.selection, names.order);
}

// Output first, then input, in both.
inline void stopBoth(VelmorTarn::ITarnDevice* device) {
    device->stop(false);
    device->stop(true);
}
inline void startBoth(VelmorTarn::ITarnDevice* device) {
    device->start(false);
    device->start(true);
}

}  // namespace appsupport

// The enabler's texts for the failures the studios' judges meet, as its table of failures gives them, written out
// here so that a judge takes no word from the programs it judges.
#pragma once

namespace tarn_test::studios {

// 1005: the bus had no room for a stream.
inline constexpr const char* kNoRoomText = "Insufficient isochronous channels or bus bandwidth.";
// 1012: no isochronous channel was left.
inline constexpr const char* kNoChannelsText =
    "Exceeded the number of isochronous channels available on FireWire interface or bus.";
// 1018: a device does not run at the network's rate.
inline constexpr const char* kUnsupportedRateText = "Unsupported sample rate.";

}  // namespace tarn_test::studios

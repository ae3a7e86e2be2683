// The enabler's texts for the failures the studios' judges meet, as its table of failures gives them (and the
// wrapper's table of causes, for a status of no class of the enabler's), written out here so that a judge takes no
// word from the programs it judges.
#pragma once

namespace tarn_test::studios {

// 1005: the bus had no room for a stream.
inline constexpr const char* kNoRoomText = "Insufficient isochronous channels or bus bandwidth.";
// 1012: no isochronous channel was left.
inline constexpr const char* kNoChannelsText =
    "Exceeded the number of isochronous channels available on FireWire interface or bus.";
// 1018: a device does not run at the network's rate.
inline constexpr const char* kUnsupportedRateText = "Unsupported sample rate.";
// The cause the programs give the status (0xE00002E6) a restore fails with where it leaves the bus without a
// word-clock master, as the wrapper's table of causes words it: a configuration with no word-clock link at all.
inline constexpr const char* kNoWordClockMasterText =
    "No device of the studio is its word-clock master, or an answer was larger than the room made for it.";

}  // namespace tarn_test::studios

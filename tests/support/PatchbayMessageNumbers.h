// The patchbay's messages the tests look for, by their number in its message list (PatchbayMessageTexts()[n - 1]):
// the program's own declarations, under the names the tests know them by.
#pragma once

#include "ExchangeMessages.h"
#include "TarnMessageNumbers.h"

namespace tarn_test {

// Apply's refusals: the enabler did not load the file (its words below); the bus has no room for the document's
// streams (the device that no longer fits on a line of its own); a device carries audio while neither of its
// word-clock plugs is connected (each such device named); the document connects no word-clock output.
inline constexpr int kLoadFailedMessage = exchange_messages::kLoadFailed;
inline constexpr int kNoRoomMessage = patchbay_messages::kNoRoom;
inline constexpr int kUnclockedAudioMessage = patchbay_messages::kUnclockedAudio;
inline constexpr int kNoClockMasterMessage = exchange_messages::kNoClockMaster;
// Apply's refusal of a document whose devices are not all on the network, each named below it.
inline constexpr int kDevicesNotFoundMessage = exchange_messages::kDevicesNotFound;
// Apply's refusal of a document that gives devices a rate they cannot run at, each named below it with that rate
// and the rates it runs at.
inline constexpr int kDevicesOffTheRateMessage = exchange_messages::kDevicesOffTheRate;
// The note a file opens with that names devices of it the network does not have.
inline constexpr int kNotOnTheNetworkMessage = patchbay_messages::kNotOnTheNetwork;
// The note naming the devices on another interface, which the patchbay does not manage.
inline constexpr int kNotManagedMessage = patchbay_messages::kNotManaged;
// The note a template opens with while Apply has yet to find its devices.
inline constexpr int kTemplateWaitsForApplyMessage = patchbay_messages::kTemplateWaitsForApply;
// The start's refusal of a slower device between faster ones: its message with the slower devices, then the
// heading of the devices they slow down; the last line of a list an alert cannot hold whole.
inline constexpr int kSlowDeviceMessage = patchbay_messages::kSlowDevice;
inline constexpr int kSlowedDevicesMessage = patchbay_messages::kSlowedDevices;
inline constexpr int kMoreNotShownMessage = patchbay_messages::kMoreNotShown;

}  // namespace tarn_test

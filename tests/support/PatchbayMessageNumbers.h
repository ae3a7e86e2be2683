// The patchbay's messages the tests look for, by their number in its message list (PatchbayMessageTexts()[n - 1]).
#pragma once

namespace tarn_test {

// Apply's refusals: the enabler did not load the file (its words below); the bus has no room for the document's
// streams (the device that no longer fits on a line of its own); a device carries audio while neither of its
// word-clock plugs is connected (each such device named); the document connects no word-clock output.
inline constexpr int kLoadFailedMessage = 12;
inline constexpr int kNoRoomMessage = 40;
inline constexpr int kUnclockedAudioMessage = 84;
inline constexpr int kNoClockMasterMessage = 91;
// Apply's refusal of a document whose devices are not all on the network, each named below it.
inline constexpr int kDevicesNotFoundMessage = 118;
// Apply's refusal of a document that gives devices a rate they cannot run at, each named below it with that rate
// and the rates it runs at.
inline constexpr int kDevicesOffTheRateMessage = 123;
// The note a file opens with that names devices of it the network does not have.
inline constexpr int kNotOnTheNetworkMessage = 101;
// The note naming the devices on another interface, which the patchbay does not manage.
inline constexpr int kNotManagedMessage = 108;
// The note a template opens with while Apply has yet to find its devices.
inline constexpr int kTemplateWaitsForApplyMessage = 116;

}  // namespace tarn_test

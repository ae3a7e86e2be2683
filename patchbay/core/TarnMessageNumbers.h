// The numbers in the patchbay's message list (resources/PatchbayMessages.cpp) of the messages more than one part of
// the program, or a test, names: each declared here once, and every user includes it. (Apply's and Update's own
// messages are declared with them, in document/ExchangeMessages.h.)
#pragma once

namespace patchbay_messages {

// A device that cannot run at the rate asked of it; a connection that could not be made, or was lost.
inline constexpr short kRateUnsupported = 16;
inline constexpr short kConnectionNotMade = 53;
// The bus has no room for the document's streams (the device that no longer fits named below).
inline constexpr short kNoRoom = 40;
// The start's refusal of a slower device between faster ones: the message and the slower devices, then the
// heading of the devices it slows down.
inline constexpr short kSlowDevice = 72;
inline constexpr short kSlowedDevices = 100;
// A device carries audio while neither of its word-clock plugs is connected (each such device named).
inline constexpr short kUnclockedAudio = 84;
// A file that could not be opened (^0 its name, ^1 why); the cause that it cannot be read; one that could not be
// saved.
inline constexpr short kCannotOpenFile = 85;
inline constexpr short kFileUnreadable = 88;
inline constexpr short kCannotSaveFile = 93;
// Below a file's alert, the folder it is in (^0).
inline constexpr short kFileFolder = 142;
// The note a file opens with naming devices of it the network does not have; the note naming the devices on
// another interface, which the patchbay does not manage.
inline constexpr short kNotOnTheNetwork = 101;
inline constexpr short kNotManaged = 108;
// "...and ^0 more not shown.": the last line of a list an alert cannot hold whole.
inline constexpr short kMoreNotShown = 115;
// "...and ^0 more below.": the same where the alert's explanation names them.
inline constexpr short kMoreNamedBelow = 143;
// The note a template opens with while Apply has yet to find its devices.
inline constexpr short kTemplateWaitsForApply = 116;
// A nickname typed longer than the device keeps; the note after Apply naming the devices that keep a shorter
// name than the document gives them.
inline constexpr short kNicknameTooLong = 122;
inline constexpr short kNicknamesShortened = 124;
// ... and the devices that do not take the document's name and keep their own (a test node keeps none of the user's).
inline constexpr short kNicknamesNotTaken = 141;

}  // namespace patchbay_messages

// Whether two configuration texts hold the same document. A configuration links its own elements (a device to
// its transporter description, a plug to its stream and multiplexer entries) by ids that the enabler makes anew for
// every file it writes, so the same network read back twice comes with other ids each time. Numbered in the order
// they first appear, the ids of two texts of the same document agree. Its links are a set, which the enabler may list
// in another order once the network is read back: in one order, two texts of the same links agree. The computer
// clocks each device it clocks on a word-clock output of its own, which a load makes anew for each in the order it
// restores them, not in the order they were joined: the devices the computer clocks are what the person made, not
// which of its outputs clocks which.
#pragma once

#include <string>

// The text with every id in braces ("{6ba7b810-9dad-11d1-80b4-00c04fd430c8}") replaced by its number in order of
// first appearance ("{0}", "{1}", ...), so that the same id gets the same number throughout.
std::string WithIdsNumbered(const std::string& configuration);

// The numbered text with each run of links ("<Patch .../>" lines) in one order.
std::string WithLinksSorted(const std::string& numbered);

// The numbered text with every link from a word-clock output of the computer's naming the same source, so that such
// links tell apart only the inputs they feed.
std::string WithComputerClockOutputsAlike(const std::string& numbered);

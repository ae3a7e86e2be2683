// The text answers of HAL property rows, and the four channel-mask rows every transporter's property table
// carries side by side: "audioInputChanMask", "audioOutputChanMask", "selInputChanMask", "selOutputChanMask".
#pragma once

#include <string>

class ChannelMap;

namespace halshared {

// A text answer. Swapped in rather than assigned: GCC 12 misreads the inlined assignment as an overlapping copy.
bool answerText(std::string& text, std::string value);

// The channel-mask rows in table order; a family's row minus its first mask row gives the index.
enum ChannelMaskRow : unsigned { kAudioInputMask, kAudioOutputMask, kSelInputMask, kSelOutputMask };

// Renders mask row `index` of the two maps into `text`; false for an index past the four rows.
bool channelMaskText(unsigned index, ChannelMap& input, ChannelMap& output, std::string& text);

}  // namespace halshared

// The text answers of HAL property rows, and the four channel-mask rows every transporter's property table
// carries side by side: "audioInputChanMask", "audioOutputChanMask", "selInputChanMask", "selOutputChanMask".
#pragma once

#include <string>

class ChannelMap;

namespace halshared {

// A text answer. Swapped in rather than assigned: GCC 12 misreads the inlined assignment as an overlapping copy.
bool answerText(std::string& text, std::string value);

// The channel-mask rows in table order; a family's row minus its first mask row gives the index. Where the
// connection orders are the maps' own, "inputConnectionOrder" and "outputConnectionOrder" follow them.
enum ChannelMaskRow : unsigned {
    kAudioInputMask, kAudioOutputMask, kSelInputMask, kSelOutputMask, kInputConnectionOrder, kOutputConnectionOrder
};

// Renders mask row `index` of the two maps into `text`; false for an index past the four rows.
bool channelMaskText(unsigned index, ChannelMap& input, ChannelMap& output, std::string& text);
// The same for the four mask rows and the maps' two connection orders; false for an index past the six rows.
bool channelRowText(unsigned index, ChannelMap& input, ChannelMap& output, std::string& text);

}  // namespace halshared

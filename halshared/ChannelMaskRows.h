// The six channel rows every transporter's HAL property table carries side by side, in this order:
// "audioInputChanMask", "audioOutputChanMask", "selInputChanMask", "selOutputChanMask", "inputConnectionOrder",
// "outputConnectionOrder"; their dispatch; and the text answers of HAL property rows.
#pragma once

#include <string>

#include "ChannelMap.h"
#include "HALPropertyList.h"

// The rows themselves, for a property table to list among its own rows (the table's order is the order the
// property list names them in):
//   const HALPropertyList::PROPERTYTABLE table[] = {{"WordClockMasterDelay", ...}, HALSHARED_CHANNEL_ROWS, ...};
#define HALSHARED_CHANNEL_ROWS                                       \
    {"audioInputChanMask", true, false, HALPropertyList::kString},   \
    {"audioOutputChanMask", true, false, HALPropertyList::kString},  \
    {"selInputChanMask", true, true, HALPropertyList::kString},      \
    {"selOutputChanMask", true, true, HALPropertyList::kString},     \
    {"inputConnectionOrder", true, false, HALPropertyList::kString}, \
    {"outputConnectionOrder", true, false, HALPropertyList::kString}

namespace halshared {

// A text answer. Swapped in rather than assigned: GCC 12 misreads the inlined assignment as an overlapping copy.
bool answerText(std::string& text, std::string value);

// The channel rows in table order; a table's row minus its first channel row gives the index.
enum ChannelMaskRow : unsigned {
    kAudioInputMask, kAudioOutputMask, kSelInputMask, kSelOutputMask, kInputConnectionOrder, kOutputConnectionOrder,
    kChannelRowCount
};

// Reads channel row `index` of the two maps into `text`: the masks, and the connection orders, which are the
// maps' own or, for a device that has one fixed order, `fixedConnectionOrder`. False past the six rows.
bool channelRowText(unsigned index, ChannelMap& input, ChannelMap& output, std::string& text,
                    const char* fixedConnectionOrder = nullptr);

// Writes channel row `index`: the input selection is taken from the text as it is; the output selection goes to
// `selectOutputs(text)`, where each device settles it its own way. True for those two rows; false for the
// others, which cannot be written (the caller answers as its device does).
template <class SelectOutputs>
bool setChannelRow(unsigned index, ChannelMap& input, const std::string& text, SelectOutputs&& selectOutputs) {
    switch (index) {
    case kSelInputMask: input.setChannelSelMask(text); return true;
    case kSelOutputMask: selectOutputs(text); return true;
    default: return false;
    }
}

}  // namespace halshared

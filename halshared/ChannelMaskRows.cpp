// The text answers of HAL property rows and the shared channel rows.
#include "ChannelMaskRows.h"

#include "ChannelMap.h"

namespace halshared {

// The true lets a row be answered and reported as read in one return statement; value is this
// function's own copy, so the swap takes nothing from the caller.
bool answerText(std::string& text, std::string value) {
    text.swap(value);
    return true;
}

bool channelRowText(unsigned index, ChannelMap& input, ChannelMap& output, std::string& text,
                    const char* fixedConnectionOrder) {
    switch (index) {
    case kAudioInputMask: return answerText(text, input.buildChannelTypeMaskString());
    case kAudioOutputMask: return answerText(text, output.buildChannelTypeMaskString());
    case kSelInputMask: return answerText(text, input.buildChannelSelMaskString());
    case kSelOutputMask: return answerText(text, output.buildChannelSelMaskString());
    case kInputConnectionOrder:
        // Both arms yield a new std::string, so the swap in answerText cannot empty the map's own
        // order string.
        return answerText(text, fixedConnectionOrder != nullptr ? fixedConnectionOrder : input.getConnectionOrderString());
    case kOutputConnectionOrder:
        return answerText(text,
                          fixedConnectionOrder != nullptr ? fixedConnectionOrder : output.getConnectionOrderString());
    // Leaves text as it was; an unsigned index that wrapped below zero also lands here.
    default: return false;
    }
}

}  // namespace halshared

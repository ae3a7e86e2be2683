// The text answers of HAL property rows and the shared channel-mask rows.
#include "ChannelMaskRows.h"

#include "ChannelMap.h"

namespace halshared {

bool answerText(std::string& text, std::string value) {
    text.swap(value);
    return true;
}

bool channelMaskText(unsigned index, ChannelMap& input, ChannelMap& output, std::string& text) {
    switch (index) {
    case kAudioInputMask: return answerText(text, input.buildChannelTypeMaskString());
    case kAudioOutputMask: return answerText(text, output.buildChannelTypeMaskString());
    case kSelInputMask: return answerText(text, input.buildChannelSelMaskString());
    case kSelOutputMask: return answerText(text, output.buildChannelSelMaskString());
    default: return false;
    }
}

bool channelRowText(unsigned index, ChannelMap& input, ChannelMap& output, std::string& text) {
    switch (index) {
    case kInputConnectionOrder: return answerText(text, input.getConnectionOrderString());
    case kOutputConnectionOrder: return answerText(text, output.getConnectionOrderString());
    default: return channelMaskText(index, input, output, text);
    }
}

}  // namespace halshared

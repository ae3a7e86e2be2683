/*
 * Sorts the stopped streams' device names into lists by cause, then turns each list that is not
 * empty into one line of text. Causes go to the message, in a fixed order; disconnected devices
 * and the advice on making room go to the explanation.
 */
#include "StoppedStreams.h"

#include "ApplyTell.h"
#include "ExchangeMessages.h"
#include "TarnMessageBox.h"

using namespace exchange_messages;

namespace {

// "A", "A and B", "A, B and C".
std::string Listed(const std::vector<std::string>& names) {
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // With three names, i = 1 adds a comma and i = 2, the last, adds " and "; with two, i = 1
        // is already the last.
        if (i > 0) text += i + 1 == names.size() ? " and " : ", ";
        text += names[i];
    }
    return text;
}

// The message with the names in place of its ^0.
std::string Naming(short message, const std::vector<std::string>& names) {
    std::string text = TarnMessageText(message);
    // Only the first ^0 is replaced; a text without one comes back unchanged, the names left out.
    if (const std::size_t at = text.find("^0"); at != std::string::npos) text.replace(at, 2, Listed(names));
    return text;
}

std::string WithLine(const std::string& text, const std::string& line) {
    return text.empty() ? line : text + "\r" + line;
}

}  // namespace

StoppedStreamsText TellStoppedStreamsText(const std::vector<WrapStoppedStream>& streams, const CTarnAppMgr& document) {
    std::vector<std::string> noRoom;
    std::vector<std::string> noAnswer;
    std::vector<std::string> other;
    std::vector<std::string> disconnected;
    for (const WrapStoppedStream& stream : streams) {
        const std::string name = DeviceNamed(stream.guid, document, document);
        // Tested apart from the cause, so a device can be named in both texts, or as disconnected
        // alone when its own stream did not stop.
        if (stream.disconnected) disconnected.push_back(name);
        if (!stream.stopped) continue;
        if (stream.why == kWrapStoppedNoRoom) noRoom.push_back(name);
        else if (stream.why == kWrapStoppedNoAnswer) noAnswer.push_back(name);
        else other.push_back(name);
    }
    StoppedStreamsText told;
    if (!noRoom.empty()) told.message = Naming(kStreamsNoRoom, noRoom);
    if (!noAnswer.empty()) told.message = WithLine(told.message, Naming(kStreamsNoAnswer, noAnswer));
    if (!other.empty()) told.message = WithLine(told.message, Naming(kStreamsNotStarted, other));
    if (!disconnected.empty()) told.explanation = Naming(kStreamsDisconnected, disconnected);
    if (!noRoom.empty()) told.explanation = WithLine(told.explanation, TarnMessageText(kStreamsMakeRoom));
    return told;
}

#include "ApplyTell.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "CRoutaDoc.h"
#include "ExchangeMessages.h"
#include "Resources.h"
#include "TarnAlertLists.h"
#include "TarnDeviceNames.h"
#include "TarnMessageBox.h"
#include "TarnWrapDevices.h"
#include "WholeWords.h"

using namespace exchange_messages;

namespace {

// Load codes of the wrapper that the patchbay tells apart.
constexpr SInt16 kLoadNoResources = 5;
constexpr SInt16 kLoadClockStateWrong = 20;
constexpr SInt16 kLoadRateMismatch = 22;

// The name shown when the wrapper's message does not quote the device, quotes an empty name or the enabler's
// own name for a device it could not name.
constexpr const char* kUnknownDevice = "unknown device";
constexpr const char* kEnablersUnknownDevice = "(Unknown)";
// What ends a text cut short to leave room for the line below it.
constexpr const char* kEllipsis = "\xE2\x80\xA6";

// The device a wrapper message quotes first ("Device 'VTR08'..."): its name, and where the name is followed by
// " (<GUID>)" in hexadecimal, its GUID (kTarnUnsetID otherwise). The name is empty when the message quotes none or
// the enabler could not name the device.
struct QuotedDevice {
    std::string name;
    std::uint64_t guid = kTarnUnsetID;
    std::size_t end = 0;  // where the message goes on after the quote (and the GUID)
};
QuotedDevice QuoteOf(const std::string& message) {
    QuotedDevice quoted;
    const std::size_t open = message.find('\'');
    const std::size_t close = open == std::string::npos ? std::string::npos : message.find('\'', open + 1);
    if (close == std::string::npos) return quoted;
    quoted.name = message.substr(open + 1, close - open - 1);
    quoted.end = close + 1;
    if (quoted.name == kEnablersUnknownDevice) quoted.name.clear();
    if (message.compare(close + 1, 2, " (") == 0) {
        const char* digits = message.c_str() + close + 3;
        char* end = nullptr;
        const unsigned long long guid = std::strtoull(digits, &end, 16);
        if (end != digits && *end == ')') {
            quoted.guid = guid;
            quoted.end = static_cast<std::size_t>(end - message.c_str()) + 1;
        }
    }
    return quoted;
}

// The model's node of the device a wrapper message quotes by its GUID; null when the model holds none.
CTarnBaseNode* QuotedNode(const CTarnAppMgr& manager, const QuotedDevice& quoted) {
    if (quoted.guid == kTarnUnsetID) return nullptr;
    CTarnBaseNode* node = manager.SearchAudioNode(quoted.guid);
    return node != nullptr ? node : manager.SearchMIDINode(quoted.guid);
}

// A text and, on a line of its own below it, a last line that always shows: where the alert cannot hold both, the
// text gives way, ending with its last whole word that fits.
std::string WithLastLine(const std::string& text, const std::string& last) {
    const std::string whole = text + "\r" + last;
    if (TarnAlertLength(whole) <= kTarnAlertCharacters) return whole;
    const std::size_t lastLength = TarnAlertLength(last) + 1;
    const std::size_t room = kTarnAlertCharacters > lastLength ? kTarnAlertCharacters - lastLength : 0;
    return platform::WholeWordsWithin(text, room, kEllipsis) + "\r" + last;
}

// A load the bus had no bandwidth for, though the estimate found room: the patchbay's text, then on a line of its own
// the device whose streams did not fit, named as the patchbay's own bandwidth check names one when the document
// holds it, or as the enabler named it otherwise; last, what the network holds now. Composed as every alert that
// lists devices is, so that a long name gives way to the line counting it and the last line always shows.
std::string NoResourcesText(const CTarnAppMgr& manager, const char (&errorText)[256], const std::string& last) {
    const QuotedDevice quoted = QuoteOf(std::string(errorText, strnlen(errorText, sizeof errorText)));
    const CTarnBaseNode* node = QuotedNode(manager, quoted);
    std::vector<std::string> devices;
    if (node != nullptr) devices.push_back(TarnDeviceName(node));
    else if (!quoted.name.empty()) devices.push_back(quoted.name);
    return TarnAlertListsText({{TarnMessageText(kNoResources), devices}, {last, {}}});
}

// A failed load's text: the patchbay's text, then the wrapper's message (the enabler's words) on a line of its
// own when there is one. A device the message quotes that the document holds is named as its box names it, before
// the enabler's words ("Keys Rack: Unsupported sample rate.").
std::string WithReason(const CTarnAppMgr& manager, short message, const char (&errorText)[256]) {
    std::string text = TarnMessageText(message);
    std::string reason(errorText, strnlen(errorText, sizeof errorText));
    const QuotedDevice quoted = QuoteOf(reason);
    if (const CTarnBaseNode* node = QuotedNode(manager, quoted)) {
        const std::size_t words = reason.find_first_not_of(" \r\n", quoted.end);
        reason = TarnDeviceName(node) + ": " + (words == std::string::npos ? std::string() : reason.substr(words));
    }
    if (!reason.empty()) text += "\r" + reason;
    return text;
}

}  // namespace

std::string ClockStateWrongText(const CTarnAppMgr& manager, const std::string& message) {
    const QuotedDevice quoted = QuoteOf(message);
    const CTarnBaseNode* node = QuotedNode(manager, quoted);
    std::string device = node != nullptr ? TarnDeviceName(node) : quoted.name;
    if (device.empty()) device = kUnknownDevice;
    return TarnMessageText(kClockStateWrong) + " (" + device + ")\r" + TarnMessageText(kCheckClock);
}

void TellLoadFailed(const CTarnAppMgr& manager, SInt16 code, const char (&errorText)[256], short holds) {
    const std::string last = TarnMessageText(holds);
    std::string text;
    switch (code) {
        case kLoadNoResources:
            text = NoResourcesText(manager, errorText, last);
            break;
        case kLoadClockStateWrong:
            text = WithLastLine(ClockStateWrongText(manager, std::string(errorText, strnlen(errorText, 256))), last);
            break;
        case kLoadRateMismatch:
            // The enabler's words name the device whose rate differs.
            text = WithLastLine(WithReason(manager, kRateMismatch, errorText), last);
            break;
        default:
            // The enabler's own words say which device failed and how, when it knows.
            text = WithLastLine(WithReason(manager, kLoadFailed, errorText), last);
    }
    TarnMessageBox(text, kCaution);
}

void TellNetworkUnread(Looking why) {
    if (!TarnNetworkAvailable()) {
        AfxMessageBox(kNetworkGone, kCaution, 0);
    } else if (why == Looking::ForApply) {
        TarnMessageBox(TarnMessageText(kSaveFailed) + "\r" + TarnMessageText(kNetworkNotChanged), kCaution);
    } else {
        AfxMessageBox(kSaveFailed, kNote, 0);
    }
}

void CRoutaDoc::TarnRestoreDeviceClockStateWrong(unsigned char (&text)[256]) {
    const std::string message(reinterpret_cast<const char*>(text), strnlen(reinterpret_cast<const char*>(text), 256));
    TarnMessageBox(ClockStateWrongText(m_manager, message), kCaution);
}

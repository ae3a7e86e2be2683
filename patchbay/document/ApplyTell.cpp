#include "ApplyTell.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "CRoutaDoc.h"
#include "ExchangeMessages.h"
#include "Resources.h"
#include "ScratchNetwork.h"
#include "TarnAlertLists.h"
#include "TarnDeviceNames.h"
#include "TarnMessageBox.h"
#include "TarnWrap.h"
#include "TarnWrapDevices.h"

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

// A wrapper message's device and its words after the device it quotes ("Device 'VTR08' (<GUID>): ..." or
// "...\n ..."): the device's node where the model (or else the other model) holds it, and the words.
struct QuotedWords {
    QuotedDevice quoted;
    const CTarnBaseNode* node = nullptr;
    std::string words;
};
QuotedWords WordsOf(const CTarnAppMgr& manager, const std::string& message, const CTarnAppMgr* otherwise = nullptr) {
    QuotedWords said;
    said.quoted = QuoteOf(message);
    said.node = QuotedNode(manager, said.quoted);
    if (said.node == nullptr && otherwise != nullptr) said.node = QuotedNode(*otherwise, said.quoted);
    const std::size_t words = message.find_first_not_of(": \r\n", said.quoted.end);
    said.words = words == std::string::npos ? std::string() : message.substr(words);
    return said;
}

// The message with the device it quotes named as its box names it where a model holds it ("Keys Rack: Unsupported
// sample rate."); the message as it is otherwise.
std::string NamedAsTheBox(const CTarnAppMgr& manager, const std::string& message,
                          const CTarnAppMgr* otherwise = nullptr) {
    const QuotedWords said = WordsOf(manager, message, otherwise);
    if (said.node == nullptr) return message;
    return TarnDeviceName(said.node) + ": " + said.words;
}

std::string WithNumbers(short message, std::size_t first, std::size_t second) {
    std::string text = TarnMessageText(message);
    if (const std::size_t at = text.find("^0"); at != std::string::npos) text.replace(at, 2, std::to_string(first));
    if (const std::size_t at = text.find("^1"); at != std::string::npos) text.replace(at, 2, std::to_string(second));
    return text;
}

// The line that says what Apply had done by the time the network fell silent, and what it may hold now.
std::string NetworkWentText(ApplyHad had) {
    switch (had) {
        case ApplyHad::Disconnected: return TarnMessageText(kWentDisconnected);
        case ApplyHad::Loading: return TarnMessageText(kWentLoading);
        case ApplyHad::Loaded: return TarnMessageText(kWentLoaded);
        case ApplyHad::PuttingBack: return TarnMessageText(kWentPuttingBack);
        case ApplyHad::ChangedNothing: break;
    }
    return TarnMessageText(kNetworkNotChanged);
}

}  // namespace

std::string ClockStateWrongText(const CTarnAppMgr& manager, const std::string& message) {
    const QuotedDevice quoted = QuoteOf(message);
    const CTarnBaseNode* node = QuotedNode(manager, quoted);
    std::string device = node != nullptr ? TarnDeviceName(node) : quoted.name;
    if (device.empty()) device = kUnknownDevice;
    return TarnMessageText(kClockStateWrong) + " (" + device + ")\r" + TarnMessageText(kCheckClock);
}

void TellLoadFailed(const CTarnAppMgr& manager, SInt16 code, const char (&errorText)[256], const PutBackTold& back,
                    const HandOffFolder& folder) {
    const std::string words(errorText, strnlen(errorText, sizeof errorText));
    // What failed, first: a load the bus had no bandwidth for, though the estimate found room, names the device whose
    // streams did not fit, as the patchbay's own bandwidth check names one where the document holds it, or as the
    // enabler named it; a device whose clock state is wrong closes its sentence; otherwise the enabler's own words say
    // which device failed and how, where it knows.
    AccountPart failure;
    switch (code) {
        case kLoadNoResources: {
            failure.heading = TarnMessageText(kNoResources);
            const QuotedDevice quoted = QuoteOf(words);
            if (const CTarnBaseNode* node = QuotedNode(manager, quoted)) {
                failure.names.push_back(TarnDeviceName(node));
            } else if (!quoted.name.empty()) {
                failure.names.push_back(quoted.name);
            }
            break;
        }
        case kLoadClockStateWrong:
            failure.heading = ClockStateWrongText(manager, words);
            break;
        case kLoadRateMismatch:
            // The enabler's words name the device whose rate differs.
            failure.heading = TarnMessageText(kRateMismatch);
            failure.words = NamedAsTheBox(manager, words);
            break;
        default:
            failure.heading = TarnMessageText(kLoadFailed);
            failure.words = NamedAsTheBox(manager, words);
    }
    FailureAccount account;
    account.parts.push_back(failure);
    if (!back.notPutBack.heading.empty()) account.parts.push_back(back.notPutBack);
    account.parts.push_back({back.holds, {}, {}, {}});
    // What the bus shows beside the connections it carries, and what the load stopped of other programs' streams.
    const auto paragraph = [](short heading, const std::vector<std::string>& names) {
        std::string text = TarnMessageText(heading);
        for (const std::string& name : names) text += "\r" + name;
        return text;
    };
    if (!back.stillSending.empty()) account.below.push_back(paragraph(kStillSending, back.stillSending));
    if (!back.notAnswering.empty()) account.below.push_back(paragraph(kNotAnswering, back.notAnswering));
    if (!back.othersStopped.empty()) account.below.push_back(back.othersStopped);
    const AccountShown shown = ShowAccount(account, KeepAccount(folder, account));
    TarnMessageBox(shown.message, shown.explanation, kCaution);
}

AccountPart NotPutBackOf(int outcome, const std::string& message, const std::vector<WrapNotPutBack>& devices,
                         const CTarnAppMgr& document, const CTarnAppMgr& kept) {
    AccountPart left;
    if (outcome == kWrapPutBackFailed) {
        left.heading = TarnMessageText(kPutBackFailed);
        left.words = NamedAsTheBox(document, message, &kept);
        std::replace(left.words.begin(), left.words.end(), '\n', ' ');
        return left;
    }
    if (outcome != kWrapPutBackWithoutSome) return left;
    left.heading = TarnMessageText(kNotPutBack);
    for (const WrapNotPutBack& device : devices) {
        const QuotedDevice quoted{{}, device.guid, 0};
        const CTarnBaseNode* node = QuotedNode(document, quoted);
        if (node == nullptr) node = QuotedNode(kept, quoted);
        const std::string nickname(device.nickname, strnlen(device.nickname, sizeof device.nickname));
        const std::string model(device.model, strnlen(device.model, sizeof device.model));
        const std::string shown = TarnShownName(nickname.c_str(), model.c_str(), false);
        left.names.push_back(node != nullptr ? TarnDeviceName(node) : shown);
        const std::string found = node != nullptr ? TarnDeviceName(node, TarnGuidShown::Always)
                                                  : TarnUnboxedDeviceName(shown.c_str(), device.guid);
        left.causes.push_back(found + ": " + std::string(device.why, strnlen(device.why, sizeof device.why)));
    }
    return left;
}

std::string DeviceNamed(std::uint64_t guid, const CTarnAppMgr& document, const CTarnAppMgr& other,
                        TarnGuidShown shown) {
    const QuotedDevice device{{}, guid, 0};
    const CTarnBaseNode* node = QuotedNode(document, device);
    if (node == nullptr) node = QuotedNode(other, device);
    return node != nullptr ? TarnDeviceName(node, shown) : TarnUnboxedDeviceName(nullptr, guid);
}

std::string OthersStoppedText(const std::vector<std::uint64_t>& guids, const CTarnAppMgr& document,
                              const CTarnAppMgr& kept) {
    std::string names;
    for (std::size_t i = 0; i < guids.size(); ++i) {
        if (i > 0) names += i + 1 == guids.size() ? " and " : ", ";
        names += DeviceNamed(guids[i], document, kept);
    }
    if (names.empty()) return {};
    std::string text = TarnMessageText(kOthersStopped);
    if (const std::size_t at = text.find("^0"); at != std::string::npos) text.replace(at, 2, names);
    return text;
}

std::string HoldsText(const NetworkHeld& held) {
    // Devices that still send, or that did not answer, are named beside this line: it says no "no connections" then.
    const bool busShowsMore = !held.sendingAlone.empty() || !held.silent.empty();
    if (held.now == 0 && busShowsMore) return TarnMessageText(held.before == 0 ? kHeldNoneBefore : kHoldsNoneOfBefore);
    if (held.now == 0) return TarnMessageText(held.before == 0 ? kNothingToPutBack : kDisconnectedForTheLoad);
    if (held.heldOfBefore == held.before && held.now == held.before && !busShowsMore) return TarnMessageText(kPutBack);
    if (held.heldOfBefore == held.now) return WithNumbers(kHoldsPartOfBefore, held.now, held.before);
    return WithNumbers(kHoldsOtherThanBefore, held.now, held.before);
}

std::string NotReadBackText() { return TarnMessageText(kNotReadBack); }

void TellNetworkWent(ApplyHad had, const std::string& othersStopped) {
    TarnMessageBox(TarnMessageText(kNetworkGone) + "\r" + NetworkWentText(had), othersStopped, kCaution);
}

void TellNetworkUnread(Looking why) {
    if (!TarnNetworkAvailable()) {
        if (why == Looking::ForApply) TellNetworkWent(ApplyHad::ChangedNothing);
        else AfxMessageBox(kNetworkGone, kCaution, 0);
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

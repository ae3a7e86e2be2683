#include "TarnNicknameRegisters.h"

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "BidiIsolation.h"
#include "NameKept.h"
#include "NicknameRegisters.h"
#include "TarnAlertLists.h"
#include "TarnAppMgr.h"
#include "TarnBaseNode.h"
#include "TarnDeviceNames.h"
#include "TarnMessageBox.h"
#include "TarnMessageNumbers.h"
#include "TarnWrap.h"

namespace {

constexpr UInt16 kNote = 0;
constexpr UInt16 kCaution = 0x30;

void Replace(std::string& text, const std::string& mark, const std::string& by) {
    if (const std::size_t at = text.find(mark); at != std::string::npos) text.replace(at, mark.size(), by);
}

// A vendor or model ID text as the device tables and the files hold it (decimal); 0 when it is none.
std::uint32_t IDOf(const char* text) {
    std::uint32_t id = 0;
    if (text == nullptr) return 0;
    const char* end = text + std::strlen(text);
    const auto [stop, error] = std::from_chars(text, end, id);
    return error == std::errc{} && stop == end ? id : 0;
}

}  // namespace

bool TarnKeepsNoNickname(const char* vendorID, const char* modelID) {
    const std::uint32_t vendor = IDOf(vendorID);
    return vendor != 0 && nicknames::NicknameBytesOf(vendor, IDOf(modelID)) == 0;
}

bool TarnNicknameFits(const std::string& nickname, const char* vendorID, const char* modelID) {
    // A device the registers do not know keeps what it is given, as far as the patchbay can tell.
    const std::size_t bytes = nicknames::NicknameBytesOf(IDOf(vendorID), IDOf(modelID));
    if (bytes == 0 || nickname.size() <= bytes) return true;
    // The counts first: the name may hold anything, "^1" too.
    std::string text = TarnMessageText(patchbay_messages::kNicknameTooLong);
    Replace(text, "^1", std::to_string(nickname.size()));
    Replace(text, "^2", std::to_string(bytes));
    Replace(text, "^0", platform::IsolatedName(TarnNameBeside(nickname, TarnAlertLength(text))));
    TarnMessageBox(text, kCaution);
    return false;
}

std::vector<WrapShortenedNickname> TarnShortenedNicknames() {
    std::vector<WrapShortenedNickname> names(WrapGetShortenedNicknames(nullptr, 0));
    if (!names.empty()) {
        names.resize(WrapGetShortenedNicknames(names.data(), static_cast<std::uint32_t>(names.size())));
    }
    return names;
}

void TarnTellShortenedNicknames(const CTarnAppMgr& manager) {
    const std::vector<WrapShortenedNickname> names = TarnShortenedNicknames();
    if (names.empty()) return;
    // The devices that keep the name cut short, and those that keep none of it (a test node has no name register of
    // the user's and goes on by its own): each told in the words true of it.
    std::vector<std::string> cut;
    std::vector<std::string> own;
    for (const WrapShortenedNickname& name : names) {
        // The names are isolated as the device's is, so that each reads in its own direction.
        if (!nicknames::KeptCutShort(name.given, name.kept)) {
            // By the name it goes by, which its box shows from now on, and its GUID.
            own.push_back(TarnUnboxedDeviceName(name.kept, name.guid) + " keeps its own name, not \"" +
                          platform::IsolatedName(name.given) + "\"");
            continue;
        }
        // As its box names it; a device the document does not show (it went meanwhile) by its GUID.
        std::string device = TarnDeviceName(manager.SearchNode(name.guid, nullptr, nullptr, nullptr));
        if (device.empty()) device = TarnUnboxedDeviceName(nullptr, name.guid);
        cut.push_back(device + " keeps \"" + platform::IsolatedName(name.kept) + "\"");
    }
    std::vector<TarnAlertList> lists;
    if (!cut.empty()) lists.push_back({TarnMessageText(patchbay_messages::kNicknamesShortened), cut});
    if (!own.empty()) lists.push_back({TarnMessageText(patchbay_messages::kNicknamesNotTaken), own});
    TarnMessageBox(TarnAlertListsText(lists), kNote);
}

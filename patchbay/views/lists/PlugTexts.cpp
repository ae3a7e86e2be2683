#include "PlugTexts.h"

#include <cstdio>

#include "Characters.h"
#include "TarnBaseNode.h"
#include "TarnDeviceNames.h"
#include "TarnNodeList.h"
#include "TarnPlug.h"

namespace plugtexts {

namespace {

// Nicknames are cut to what a list cell has room for.
constexpr std::size_t kModuleCellChars = 30;
// The node list of the computer's own node: its nickname is not the user's, so the module name shows.
constexpr std::uint32_t kComputerNodeList = 0;

std::string Text(const char* text) { return text != nullptr ? std::string(text) : std::string(); }

}  // namespace

std::string NodeNickname(const CTarnBaseNode* node) {
    if (node == nullptr) {
        return {};
    }
    std::string text = Text(node->GetNickname());
    return text.empty() ? Text(node->GetModuleName()) : text;
}

std::string ModuleNicknameCell(const CTarnBaseNode* node) {
    if (node == nullptr) {
        return {};
    }
    const CTarnNodeList* list = node->GetOwner();
    std::string text = list != nullptr && list->GetElementType() == kComputerNodeList ? Text(node->GetModuleName())
                                                                                      : NodeNickname(node);
    return platform::FirstCharacters(text, kModuleCellChars);
}

std::string PlugNickname(const CTarnBasePlug* plug) { return TarnPlugName(plug); }

std::string VendorName(const CTarnBaseNode* node) { return node != nullptr ? Text(node->GetVendorName()) : ""; }

std::string RateText(std::uint32_t hertz) {
    char text[32];
    if (hertz % 1000 == 0) {
        std::snprintf(text, sizeof text, "%3d kHz", static_cast<int>(hertz / 1000));
    } else {
        // Single precision, as the rate was always shown.
        std::snprintf(text, sizeof text, "%3.1f kHz", static_cast<double>(static_cast<float>(hertz) / 1000.0f));
    }
    return text;
}

}  // namespace plugtexts

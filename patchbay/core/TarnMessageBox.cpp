#include "TarnMessageBox.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "PatchbayResourceIds.h"
#include "Resources.h"
#include "TarnText.h"
#include "UDesktopServices.h"
#include "WholeWords.h"

namespace {

// The Mac Roman ellipsis that ends a text cut to what an alert holds.
constexpr char kMacRomanEllipsis[] = "\xC9";

const unsigned char kEmpty[1] = {0};

// The text's characters, each as its UTF-8 bytes; none when the text is not UTF-8.
std::vector<std::string> Utf8Characters(const std::string& text) {
    std::vector<std::string> characters;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3
                                                   : (lead & 0xF8) == 0xF0 ? 4 : 0;
        if (length == 0 || i + length > text.size()) return {};
        for (std::size_t k = 1; k < length; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return {};
        }
        characters.push_back(text.substr(i, length));
        i += length;
    }
    return characters;
}

// The text as the alert's Mac Roman, cut to what an alert holds without cutting a word.
void AlertText(const std::string& text, Str255 shown) {
    const std::string bytes = TarnAlertFitted(TarnMacRomanOf(text));
    shown[0] = static_cast<unsigned char>(bytes.size());
    std::memcpy(shown + 1, bytes.data(), bytes.size());
}

// What goes before every alert, and whose it is.
struct BeforeAlertHook {
    const void* owner = nullptr;
    std::function<void()> run;
};

BeforeAlertHook& BeforeAlert() {
    static BeforeAlertHook hook;
    return hook;
}

const unsigned char kOK[3] = {2, 'O', 'K'};
const unsigned char kCancel[7] = {6, 'C', 'a', 'n', 'c', 'e', 'l'};

AlertStdAlertParamRec AlertParams(ConstStringPtr cancelText) {
    return AlertStdAlertParamRec{true, false, UModalAlerts::GetModalEventFilter(), kOK, cancelText, nullptr,
                                 kAlertStdAlertOKButton, kAlertStdAlertCancelButton,
                                 kWindowAlertPositionParentWindowScreen};
}

SInt16 ShowAlert(ConstStr255Param text, UInt16 style, ConstStringPtr cancelText) {
    TarnBeforeAlert();
    const AlertStdAlertParamRec params = AlertParams(cancelText);
    SInt16 item = 0;
    // The windows behind the alert show themselves inactive while it is up.
    UDesktop::Deactivate();
    StandardAlert(TarnAlertTypeForStyle(style), text, kEmpty, &params, &item);
    UDesktop::Activate();
    return item;
}

}  // namespace

void TarnSetBeforeAlert(const void* owner, std::function<void()> beforeAlert) {
    BeforeAlert() = BeforeAlertHook{owner, std::move(beforeAlert)};
}

void TarnClearBeforeAlert(const void* owner) {
    if (BeforeAlert().owner == owner) BeforeAlert() = BeforeAlertHook{};
}

void TarnBeforeAlert() {
    // A copy: what it runs may clear or set it again.
    const std::function<void()> run = BeforeAlert().run;
    if (run) run();
}

AlertType TarnAlertTypeForStyle(UInt16 style) {
    switch (style & 0x70) {
    case 0x10: return kAlertStopAlert;
    case 0x30: return kAlertCautionAlert;
    default: return kAlertNoteAlert;
    }
}

void AfxMessageBoxCore2(ConstStr255Param text, short, UInt16 style, long) { ShowAlert(text, style, nullptr); }

void AfxMessageBox(short index, UInt16 style, long help) {
    Str255 text = {0};
    GetIndString(text, PatchbayResources().STR_LanguageType, index);
    AfxMessageBoxCore2(text, 1024, style, help);
}

void AfxMessageBox(ConstStr255Param text, UInt16 style, long help) { AfxMessageBoxCore2(text, 1024, style, help); }

short AfxMessageBoxConfirm(short index, UInt16 style, long) {
    Str255 text = {0};
    GetIndString(text, PatchbayResources().STR_LanguageType, index);
    return ShowAlert(text, style, kCancel);
}

std::string TarnMessageText(short index) {
    Str255 text = {0};
    GetIndString(text, PatchbayResources().STR_LanguageType, index);
    return TarnUTF8OfMacRoman(std::string(reinterpret_cast<const char*>(text + 1), text[0]));
}

void TarnMessageBox(const std::string& text, UInt16 style) {
    Str255 shown;
    AlertText(text, shown);
    AfxMessageBox(shown, style, 0);
}

std::string TarnAlertFitted(const std::string& macRoman) {
    return platform::WholeWordsWithin(macRoman, kTarnAlertCharacters, kMacRomanEllipsis);
}

std::size_t TarnAlertLength(const std::string& text) {
    const std::vector<std::string> characters = Utf8Characters(text);
    return characters.empty() ? text.size() : characters.size();
}

std::string TarnShortenedName(const std::string& name, std::size_t characters) {
    std::vector<std::string> each = Utf8Characters(name);
    if (each.empty()) {
        for (char c : name) each.emplace_back(1, c);
    }
    if (each.size() <= characters || characters < 3) return name;
    const std::size_t head = (characters - 1) / 2;
    const std::size_t tail = characters - 1 - head;
    std::string shortened;
    for (std::size_t i = 0; i < head; ++i) shortened += each[i];
    shortened += "\xE2\x80\xA6";  // an ellipsis
    for (std::size_t i = each.size() - tail; i < each.size(); ++i) shortened += each[i];
    return shortened;
}

std::string TarnNameBeside(const std::string& name, std::size_t rest) {
    return TarnShortenedName(name, kTarnAlertCharacters > rest ? kTarnAlertCharacters - rest : 0);
}

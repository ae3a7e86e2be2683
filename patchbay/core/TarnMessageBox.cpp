#include "TarnMessageBox.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "CFString.h"
#include "PatchbayResourceIds.h"
#include "Resources.h"
#include "TarnText.h"
#include "UDesktopServices.h"
#include "WholeWords.h"

namespace {

// The Mac Roman ellipsis that ends a text cut to what an alert holds.
constexpr char kMacRomanEllipsis[] = "\xC9";

// The same in Unicode.
constexpr char kEllipsis[] = "\xE2\x80\xA6";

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

// The text as an alert holds it, every character kept: whole where it fits, else cut where the alert's fitting cuts
// its Mac Roman form, which has one byte for each character, and an ellipsis after it.
std::string AlertText(const std::string& text) {
    const std::string macRoman = TarnMacRomanOf(text);
    const std::string fitted = TarnAlertFitted(macRoman);
    if (fitted == macRoman) return text;
    const std::size_t kept = fitted.size() - (sizeof kMacRomanEllipsis - 1);
    return TarnFirstCharacters(text, kept) + kEllipsis;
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

// The alert's buttons: OK, and Cancel when asked for.
AlertStdCFStringAlertParamRec AlertParams(bool withCancel) {
    AlertStdCFStringAlertParamRec params{};
    GetStandardAlertDefaultParams(&params, kStdCFStringAlertVersionOne);
    params.movable = true;
    params.cancelText = withCancel ? reinterpret_cast<CFStringRef>(kAlertDefaultCancelText) : nullptr;
    params.defaultButton = kAlertStdAlertOKButton;
    params.cancelButton = kAlertStdAlertCancelButton;
    params.position = kWindowAlertPositionParentWindowScreen;
    return params;
}

// The alert in Unicode, so that a name shows with every character it has.
SInt16 ShowAlert(CFStringRef text, UInt16 style, bool withCancel) {
    TarnBeforeAlert();
    const AlertStdCFStringAlertParamRec params = AlertParams(withCancel);
    DialogItemIndex item = 0;
    DialogRef alert = nullptr;
    // The windows behind the alert show themselves inactive while it is up.
    UDesktop::Deactivate();
    if (CreateStandardAlert(TarnAlertTypeForStyle(style), text, nullptr, &params, &alert) == noErr) {
        RunStandardAlert(alert, UModalAlerts::GetModalEventFilter(), &item);
    }
    UDesktop::Activate();
    return item;
}

SInt16 ShowAlert(ConstStr255Param text, UInt16 style, bool withCancel) {
    CFStringRef string = CFStringCreateWithPascalString(nullptr, text, kCFStringEncodingMacRoman);
    const SInt16 item = ShowAlert(string, style, withCancel);
    if (string != nullptr) CFRelease(string);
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

void AfxMessageBoxCore2(ConstStr255Param text, short, UInt16 style, long) { ShowAlert(text, style, false); }

void AfxMessageBox(short index, UInt16 style, long help) {
    Str255 text = {0};
    GetIndString(text, PatchbayResources().STR_LanguageType, index);
    AfxMessageBoxCore2(text, 1024, style, help);
}

void AfxMessageBox(ConstStr255Param text, UInt16 style, long help) { AfxMessageBoxCore2(text, 1024, style, help); }

short AfxMessageBoxConfirm(short index, UInt16 style, long) {
    Str255 text = {0};
    GetIndString(text, PatchbayResources().STR_LanguageType, index);
    return ShowAlert(text, style, true);
}

std::string TarnMessageText(short index) {
    Str255 text = {0};
    GetIndString(text, PatchbayResources().STR_LanguageType, index);
    return TarnUTF8OfMacRoman(std::string(reinterpret_cast<const char*>(text + 1), text[0]));
}

void TarnMessageBox(const std::string& text, UInt16 style) {
    CFStringRef shown = CFStringCreateWithCString(nullptr, AlertText(text).c_str(), kCFStringEncodingUTF8);
    if (shown == nullptr) {
        // Not UTF-8: the framework's own Mac Roman.
        shown = CFStringCreateWithCString(nullptr, TarnAlertFitted(text).c_str(), kCFStringEncodingMacRoman);
    }
    ShowAlert(shown, style, false);
    if (shown != nullptr) CFRelease(shown);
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

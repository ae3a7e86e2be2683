#include "TarnMessageBox.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "BidiIsolation.h"
#include "CFString.h"
#include "Characters.h"
#include "PatchbayResourceIds.h"
#include "Resources.h"
#include "TarnCFStringText.h"
#include "TarnText.h"
#include "UDesktopServices.h"
#include "WholeWords.h"

namespace {

// The Mac Roman ellipsis that ends a text cut to what an alert holds.
constexpr char kMacRomanEllipsis[] = "\xC9";

// The same in Unicode.
constexpr char kEllipsis[] = "\xE2\x80\xA6";

// U+2069 POP DIRECTIONAL ISOLATE, which closes a name isolated in its line (U+2068 opens it).
constexpr char kPopDirectionalIsolate[] = "\xE2\x81\xA9";

// The characters of a text (Characters.h: a letter with its marks, joined emoji), each as its bytes.
std::vector<std::string> EachCharacter(const std::string& text) {
    std::vector<std::string> characters;
    std::size_t at = 0;
    for (const std::size_t end : platform::CharacterEnds(text)) {
        characters.push_back(text.substr(at, end - at));
        at = end;
    }
    return characters;
}

// Whether a character ends a word, as the alert's fitting cuts at words.
bool EndsAWord(const std::string& character) {
    return character == " " || character == "\t" || character == "\n" || character == "\r" || character == "\r\n";
}

// Whether a character is one of the marks that isolate a name in its line (platform::IsolatedName): it shows
// nothing and takes no room of the alert's.
bool IsolatesAName(const std::string& character) { return platform::WithoutIsolation(character).empty(); }

// The text as an alert holds it, every character kept: whole where it fits, else its words up to the last one that
// fits whole and an ellipsis, the characters counted as a person counts them (the marks that isolate names not at
// all). The fitting is the framework's, done on a stand-in of one byte for each character (a word's end as itself),
// and the text is cut after as many characters as it kept, a name isolated there closed before the ellipsis.
std::string AlertText(const std::string& text) {
    const std::vector<std::string> characters = EachCharacter(text);
    std::string standIn;
    for (const std::string& character : characters) {
        if (!IsolatesAName(character)) standIn += EndsAWord(character) ? character.back() : 'x';
    }
    const std::string fitted = TarnAlertFitted(standIn);
    if (fitted == standIn) return text;
    const std::size_t kept = fitted.size() - (sizeof kMacRomanEllipsis - 1);
    std::string shown;
    std::size_t counted = 0;
    std::size_t open = 0;
    for (const std::string& character : characters) {
        if (IsolatesAName(character)) {
            if (counted == kept) break;
            shown += character;
            if (character == kPopDirectionalIsolate) {
                open = open > 0 ? open - 1 : 0;
            } else {
                ++open;
            }
            continue;
        }
        if (counted == kept) break;
        shown += character;
        ++counted;
    }
    for (; open > 0; --open) shown += kPopDirectionalIsolate;
    return shown + kEllipsis;
}

// What goes before every alert, each with whose it is, in the order they were set.
struct BeforeAlertHook {
    const void* owner = nullptr;
    std::function<void()> run;
};

std::vector<BeforeAlertHook>& BeforeAlert() {
    static std::vector<BeforeAlertHook> hooks;
    return hooks;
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

// The alert in Unicode, so that a name shows with every character it has; the explanation, where there is one, in
// the alert's smaller text below the message.
SInt16 ShowAlert(CFStringRef text, UInt16 style, bool withCancel, CFStringRef explanation = nullptr) {
    TarnBeforeAlert();
    const AlertStdCFStringAlertParamRec params = AlertParams(withCancel);
    DialogItemIndex item = 0;
    DialogRef alert = nullptr;
    // The windows behind the alert show themselves inactive while it is up.
    UDesktop::Deactivate();
    if (CreateStandardAlert(TarnAlertTypeForStyle(style), text, explanation, &params, &alert) == noErr) {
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
    TarnClearBeforeAlert(owner);
    BeforeAlert().push_back(BeforeAlertHook{owner, std::move(beforeAlert)});
}

void TarnClearBeforeAlert(const void* owner) {
    std::erase_if(BeforeAlert(), [owner](const BeforeAlertHook& hook) { return hook.owner == owner; });
}

void TarnBeforeAlert() {
    // A copy: what they run may clear or set them again, or end their owner.
    const std::vector<BeforeAlertHook> hooks = BeforeAlert();
    for (const BeforeAlertHook& hook : hooks) {
        if (hook.run) hook.run();
    }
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

void TarnMessageBox(const std::string& text, UInt16 style) { TarnMessageBox(text, std::string(), style); }

void TarnMessageBox(const std::string& text, const std::string& explanation, UInt16 style) {
    // Each read as the platform reads every text (UTF-8, else the framework's own Mac Roman), then fitted to what
    // an alert holds.
    const auto fitted = [](const std::string& each) {
        CFStringRef read = TarnCFStringCreateWithText(each);
        const std::string utf8 = TarnUTF8Of(read);
        CFRelease(read);
        return TarnCFStringCreateWithText(AlertText(utf8));
    };
    CFStringRef shown = fitted(text);
    CFStringRef below = explanation.empty() ? nullptr : fitted(explanation);
    ShowAlert(shown, style, false, below);
    if (below != nullptr) CFRelease(below);
    if (shown != nullptr) CFRelease(shown);
}

std::string TarnAlertFitted(const std::string& macRoman) {
    return platform::WholeWordsWithin(macRoman, kTarnAlertCharacters, kMacRomanEllipsis);
}

std::size_t TarnAlertLength(const std::string& text) {
    return platform::CharacterCount(platform::WithoutIsolation(text));
}

std::string TarnShortenedName(const std::string& name, std::size_t characters) {
    const std::vector<std::string> each = EachCharacter(name);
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

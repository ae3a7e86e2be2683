/*
 * Shows the Mac's standard alerts through platform::Ask and turns the choice made back into a Mac
 * item number. StandardAlert does this in one call from Pascal strings; with CFStrings,
 * CreateStandardAlert prepares an alert and RunStandardAlert shows and frees it. Both ways convert
 * their texts to UTF-8 first and end in runAlert. g_mutex guards the alerts waiting to be run and
 * the four ParamText strings, and is released before a question is asked.
 */
#include "Alerts.h"

#include <errno.h>

#include <algorithm>
#include <array>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

#include "Answerer.h"
#include "CFString.h"
#include "TarnCFStringText.h"

namespace {

std::mutex g_mutex;
// Kept as UTF-8. A text not set yet is empty, so its placeholder vanishes when substituted.
std::array<std::string, 4> g_paramTexts;
std::set<DialogRef> g_alerts;  // made by CreateStandardAlert and not yet run

platform::AlertIcon iconOf(AlertType type) {
    switch (type) {
    case kAlertStopAlert:
        return platform::AlertIcon::Stop;
    case kAlertCautionAlert:
        return platform::AlertIcon::Caution;
    case kAlertPlainAlert:
        return platform::AlertIcon::Plain;
    // Unknown types land here too, so an odd value still gives an alert with an icon.
    default:
        return platform::AlertIcon::Note;
    }
}

// The button's place in its vector is also the index of its choice in the question; item is the
// number the caller gets back.
struct Button {
    std::string text;
    SInt16 item;
};

// The button of a text field: none for null, the standard text for the default marker, else the text given.
void addButton(std::vector<Button>& buttons, ConstStringPtr text, const char* standard, SInt16 item) {
    if (text == nullptr) return;
    // The default marker is the pointer value -1, not a string, so it has to be recognised before
    // anything reads through it.
    buttons.push_back(Button{text == reinterpret_cast<ConstStringPtr>(-1) ? standard : TarnUtf8FromPascal(text), item});
}

}  // namespace

std::string TarnUtf8FromPascal(ConstStr255Param text) {
    if (text == nullptr) return {};
    // The first byte is the length, so the text needs no terminator and has at most 255 bytes.
    return TarnUTF8OfMacRoman(std::string(reinterpret_cast<const char*>(text + 1), text[0]));
}

namespace {

// Asks the alert and answers the item hit.
SInt16 runAlert(AlertType type, std::string text, std::string detail, std::vector<Button> buttons, SInt16 defaultItem,
                SInt16 cancelItem) {
    // Without this an alert with no buttons would leave nothing to index when the answer is looked
    // up at the end.
    if (buttons.empty()) buttons.push_back(Button{"OK", kAlertStdAlertOKButton});
    platform::Question question;
    question.kind = platform::QuestionKind::Alert;
    // The Mac's alert has no title of its own: its window shows whose it is, the program's name, and so does
    // the line the alert leaves in the journal.
    question.caption = program_invocation_short_name;
    question.icon = iconOf(type);
    question.text = std::move(text);
    question.detail = std::move(detail);
    // Item numbers become choice indexes: with only OK (1) and Don't Save (3) shown, default item
    // 3 becomes choice 1. An item that no button carries sets nothing.
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        question.choices.push_back(platform::Choice{buttons[i].text});
        if (buttons[i].item == defaultItem) question.defaultChoice = static_cast<int>(i);
        if (buttons[i].item == cancelItem) question.cancelChoice = static_cast<int>(i);
    }
    const platform::Answer answer = platform::Ask(question);
    // An answer outside the choices counts as the cancel button, failing that the default, failing
    // that the first, so the index below stays in range.
    int chosen = answer.choice;
    if (chosen < 0 || chosen >= static_cast<int>(buttons.size()))
        chosen = question.cancelChoice >= 0 ? question.cancelChoice : std::max(question.defaultChoice, 0);
    return buttons[static_cast<std::size_t>(chosen)].item;
}

// The button of a Unicode text: none for null, the standard text for the marker, else the text given.
void addButton(std::vector<Button>& buttons, CFStringRef text, const char* standard, SInt16 item) {
    if (text == nullptr) return;
    buttons.push_back(Button{text == reinterpret_cast<CFStringRef>(-1) ? standard : TarnUTF8Of(text), item});
}

}  // namespace

// What CreateStandardAlert made: the texts already in the form the alert shows.
struct OpaqueDialogPtr {
    AlertType type;
    std::string text;
    std::string detail;
    std::vector<Button> buttons;
    SInt16 defaultItem;
    SInt16 cancelItem;
};

OSErr StandardAlert(AlertType inAlertType, ConstStr255Param inError, ConstStr255Param inExplanation,
                    const AlertStdAlertParamRec* inAlertParam, SInt16* outItemHit) {
    if (outItemHit == nullptr) return static_cast<OSErr>(paramErr);
    std::vector<Button> buttons;
    // These stand when no parameter record is given: the button list stays empty, runAlert adds
    // OK, and no button is the cancel one.
    SInt16 defaultItem = kAlertStdAlertOKButton;
    SInt16 cancelItem = 0;
    if (inAlertParam != nullptr) {
        addButton(buttons, inAlertParam->defaultText, "OK", kAlertStdAlertOKButton);
        addButton(buttons, inAlertParam->cancelText, "Cancel", kAlertStdAlertCancelButton);
        addButton(buttons, inAlertParam->otherText, "Don't Save", kAlertStdAlertOtherButton);
        defaultItem = inAlertParam->defaultButton;
        cancelItem = inAlertParam->cancelButton;
    }
    *outItemHit = runAlert(inAlertType, TarnUtf8FromPascal(inError), TarnUtf8FromPascal(inExplanation),
                           std::move(buttons), defaultItem, cancelItem);
    return static_cast<OSErr>(noErr);
}

// The defaults are a single OK button, its text given by the -1 marker, and no cancel item.
OSStatus GetStandardAlertDefaultParams(AlertStdCFStringAlertParamRec* param, UInt32 version) {
    if (param == nullptr || version != kStdCFStringAlertVersionOne) return paramErr;
    *param = AlertStdCFStringAlertParamRec{version, true, false, reinterpret_cast<CFStringRef>(-1), nullptr, nullptr,
                                           kAlertStdAlertOKButton, 0, kWindowDefaultPosition, 0};
    return noErr;
}

OSStatus CreateStandardAlert(AlertType alertType, CFStringRef error, CFStringRef explanation,
                             const AlertStdCFStringAlertParamRec* param, DialogRef* outAlert) {
    if (outAlert == nullptr) return paramErr;
    *outAlert = nullptr;
    AlertStdCFStringAlertParamRec defaults{};
    if (param == nullptr) {
        GetStandardAlertDefaultParams(&defaults, kStdCFStringAlertVersionOne);
        param = &defaults;
    }
    // The caller's alert is already null at this point, so a refused version leaves no stale
    // pointer behind.
    if (param->version != kStdCFStringAlertVersionOne) return paramErr;
    // The texts are converted now, so running the alert later does not need the caller's
    // CFStrings.
    auto* alert = new OpaqueDialogPtr{alertType, TarnUTF8Of(error), TarnUTF8Of(explanation), {}, param->defaultButton,
                                      param->cancelButton};
    addButton(alert->buttons, param->defaultText, "OK", kAlertStdAlertOKButton);
    addButton(alert->buttons, param->cancelText, "Cancel", kAlertStdAlertCancelButton);
    addButton(alert->buttons, param->otherText, "Don't Save", kAlertStdAlertOtherButton);
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        g_alerts.insert(alert);
    }
    *outAlert = alert;
    return noErr;
}

OSStatus RunStandardAlert(DialogRef inAlert, ModalFilterUPP, DialogItemIndex* outItemHit) {
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        // Erasing is also the check: an alert not made here or already run is refused without
        // being read, and of two threads running the same one only one gets past.
        if (g_alerts.erase(inAlert) == 0) return paramErr;
    }
    // Takes ownership before the next check, so the alert is freed even when a null outItemHit
    // means it is not shown.
    const std::unique_ptr<OpaqueDialogPtr> alert(inAlert);
    if (outItemHit == nullptr) return paramErr;
    *outItemHit = runAlert(alert->type, alert->text, alert->detail, alert->buttons, alert->defaultItem,
                           alert->cancelItem);
    return noErr;
}

void ParamText(ConstStr255Param param0, ConstStr255Param param1, ConstStr255Param param2, ConstStr255Param param3) {
    std::lock_guard<std::mutex> lock(g_mutex);
    const ConstStr255Param params[4] = {param0, param1, param2, param3};
    // A null argument keeps the earlier text, while an empty Pascal string clears it.
    for (std::size_t i = 0; i < 4; ++i)
        if (params[i] != nullptr) g_paramTexts[i] = TarnUtf8FromPascal(params[i]);
}

std::string TarnParamTextSubstitute(const std::string& text) {
    std::lock_guard<std::mutex> lock(g_mutex);
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // With text 0 set to "Keys", "Save ^0?" becomes "Save Keys?"; "^4" or a caret at the end
        // stays as written. Inserted text is not scanned again, so a "^1" inside it stays too.
        if (text[i] == '^' && i + 1 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '3') {
            out += g_paramTexts[static_cast<std::size_t>(text[i + 1] - '0')];
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

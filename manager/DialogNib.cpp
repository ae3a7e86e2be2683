/*
 * Makes the dialog windows and finds their controls by signature, throwing when either fails,
 * whereas reporting a shown window skips what it cannot read. Strings copied out of Carbon are
 * released here once their UTF-8 text is taken.
 */
#include "DialogNib.h"

#include <string>

#include "Answerer.h"
#include "TarnCFStringText.h"

namespace {

// The string's text, released; empty for none.
std::string textOf(CFStringRef text) {
    // Takes over the caller's reference, so the text is converted before the release; CFRelease
    // must not be given null.
    std::string utf8 = TarnUTF8Of(text);
    if (text != nullptr) CFRelease(text);
    return utf8;
}

}  // namespace

WindowRef createDialogWindow(IBNibRef nib, CFStringRef name) {
    WindowRef window = nullptr;
    if (CreateWindowFromNib(nib, name, &window) != noErr || window == nullptr) {
        throw std::runtime_error(std::string("window not made: ") + TarnNibLastError());
    }
    return window;
}

ControlRef dialogControl(WindowRef window, OSType signature) {
    const ControlID id{signature, 0};
    ControlRef control = nullptr;
    if (GetControlByID(window, &id, &control) != noErr) throw std::runtime_error("window without its control");
    return control;
}

void tellWindow(WindowRef window, std::initializer_list<OSType> texts) {
    CFStringRef title = nullptr;
    if (CopyWindowTitleAsCFString(window, &title) != noErr) return;
    std::string told;
    for (OSType signature : texts) {
        const ControlID id{signature, 0};
        ControlRef control = nullptr;
        CFStringRef text = nullptr;
        if (GetControlByID(window, &id, &control) != noErr ||
            GetControlData(control, kControlEntireControl, kControlStaticTextCFStringTag, sizeof text, &text,
                           nullptr) != noErr) {
            continue;
        }
        // A newline goes in only after earlier text, so an empty first text leaves no blank line
        // on top.
        if (!told.empty()) told += "\n";
        told += textOf(text);
    }
    platform::Tell(textOf(title), told);
}

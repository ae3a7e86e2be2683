#include "DialogNib.h"

#include <string>

#include "Answerer.h"

namespace {

// The string's text, released; empty for none.
std::string textOf(CFStringRef text) {
    if (text == nullptr) return {};
    const CFIndex length = CFStringGetLength(text);
    std::string buffer(static_cast<std::size_t>(length) * 4 + 1, '\0');
    const bool converted =
        CFStringGetCString(text, buffer.data(), static_cast<CFIndex>(buffer.size()), kCFStringEncodingUTF8);
    CFRelease(text);
    if (!converted) return {};
    buffer.resize(std::char_traits<char>::length(buffer.c_str()));
    return buffer;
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
        if (!told.empty()) told += "\n";
        told += textOf(text);
    }
    platform::Tell(textOf(title), told);
}

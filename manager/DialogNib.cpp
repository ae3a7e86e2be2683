#include "DialogNib.h"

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

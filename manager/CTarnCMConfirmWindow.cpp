/*
 * Three radio buttons act as one choice: the constructor looks up their controls once, and the
 * value methods work on those references.
 */
#include "CTarnCMConfirmWindow.h"

#include "DialogNib.h"

namespace {

constexpr OSType kRadios[3] = {kRadioID0, kRadioID1, kRadioID2};

}  // namespace

CTarnCMConfirmWindow::CTarnCMConfirmWindow(IBNibRef nib, CFStringRef name) : m_window(createDialogWindow(nib, name)) {
    try {
        for (int i = 0; i < 3; ++i) m_radios[i] = dialogControl(m_window, kRadios[i]);
        HIWindowChangeClass(m_window, kUtilityWindowClass);
    } catch (...) {
        // The destructor doesn't run when a constructor throws.
        DisposeWindow(m_window);
        throw;
    }
}

CTarnCMConfirmWindow::~CTarnCMConfirmWindow() {
    DisposeWindow(m_window);
}

bool CTarnCMConfirmWindow::GetCheckValue() const {
    return GetControl32BitValue(m_radios[0]) != 0;
}

void CTarnCMConfirmWindow::SetCheckValue(UInt32 command) {
    // Clearing first leaves all off when the command matches none.
    for (ControlRef radio : m_radios) SetControl32BitValue(radio, 0);
    for (int i = 0; i < 3; ++i) {
        if (kRadios[i] == command) SetControl32BitValue(m_radios[i], 1);
    }
}

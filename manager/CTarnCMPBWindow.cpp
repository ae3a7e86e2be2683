#include "CTarnCMPBWindow.h"

#include <stdexcept>

#include "LocalizedText.h"

CTarnCMPBWindow::CTarnCMPBWindow(IBNibRef nib, CFStringRef name) {
    if (CreateWindowFromNib(nib, name, &m_window) != noErr) throw std::runtime_error("progress window not made");
    const ControlID bar{kProgressBarControlID, 0};
    const ControlID text{kStaticTextControlID, 0};
    if (GetControlByID(m_window, &bar, &m_progressBar) != noErr ||
        GetControlByID(m_window, &text, &m_staticText) != noErr) {
        DisposeWindow(m_window);
        throw std::runtime_error("progress window without its controls");
    }
    SetControl32BitValue(m_progressBar, 0);
}

CTarnCMPBWindow::~CTarnCMPBWindow() {
    DisposeWindow(m_window);
}

void CTarnCMPBWindow::SetProgressBarTitle(const std::string& name) {
    const std::string title = name.empty() ? localizedString("String.Changing.SR")
                                           : formatText(localizedString("String.Connecting"), {name});
    SetControlData(m_staticText, kControlEntireControl, kControlStaticTextTextTag, static_cast<Size>(title.size()),
                   title.data());
}

void CTarnCMPBWindow::ProgressIdle(int step) {
    m_count += step;
    SetControl32BitValue(m_progressBar, m_count);
}

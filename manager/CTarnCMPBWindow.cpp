/*
 * Shows a load's progress as a bar and a line of text. The count and the end mark are plain state
 * that the caller sets and reads; the bar itself is redrawn only by ProgressIdle.
 */
#include "CTarnCMPBWindow.h"

#include <stdexcept>

#include "DialogNib.h"
#include "LocalizedText.h"

CTarnCMPBWindow::CTarnCMPBWindow(IBNibRef nib, CFStringRef name) : m_window(createDialogWindow(nib, name)) {
    try {
        m_progressBar = dialogControl(m_window, kProgressBarControlID);
        m_staticText = dialogControl(m_window, kStaticTextControlID);
    } catch (...) {
        DisposeWindow(m_window);
        throw;
    }
    // Starts the bar at the same value as m_count.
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
    // A count set by SetProgressCount shows here first: 500 with a step of 10 puts the bar at 510.
    m_count += step;
    SetControl32BitValue(m_progressBar, m_count);
}

/*
 * Maps the popup's items to the rate table and enables Apply by comparing the selected item with
 * the one applied last. The change itself is made elsewhere: GetSelectedSampleRate hands out the
 * rate and forgets the applied item, and SucceedSampleRateChange records it again.
 */
#include "CTarnCMFSWindow.h"

#include "DialogNib.h"

namespace {

// The popup item that shows 48000, chosen for rates the popup lacks.
constexpr int kDefaultItem = 2;

}  // namespace

CTarnCMFSWindow::CTarnCMFSWindow(IBNibRef nib, CFStringRef name) : m_window(createDialogWindow(nib, name)) {
    try {
        m_popup = dialogControl(m_window, kPopupButtonControlID);
        m_apply = dialogControl(m_window, kApplyButtonControlID);
        m_note = dialogControl(m_window, kNoteControlID);
    } catch (...) {
        DisposeWindow(m_window);
        throw;
    }
}

CTarnCMFSWindow::~CTarnCMFSWindow() {
    DisposeWindow(m_window);
}

int CTarnCMFSWindow::selectedItem() const {
    return static_cast<int>(GetControl32BitValue(m_popup));
}

void CTarnCMFSWindow::SetSampleRate(unsigned long rate) {
    DisableControl(m_apply);
    for (int item = 1; item <= m_numSampleRates; ++item) {
        // Items count from 1 and the table from 0: 88200, at index 2, is item 3.
        if (m_sampleRates[item - 1] == rate) {
            SetControl32BitValue(m_popup, item);
            m_appliedIndex = item;
            return;
        }
    }
    SetControl32BitValue(m_popup, kDefaultItem);
}

unsigned long CTarnCMFSWindow::GetSelectedSampleRate() {
    // 0 is no item's number, so after a failed change the same rate can be applied again.
    m_appliedIndex = 0;
    return selectedSampleRate();
}

unsigned long CTarnCMFSWindow::selectedSampleRate() const {
    const int item = selectedItem();
    // A selection outside the table counts as 48000.
    return item >= 1 && item <= m_numSampleRates ? m_sampleRates[item - 1] : m_sampleRates[kDefaultItem - 1];
}

void CTarnCMFSWindow::SetNote(const std::string& note) {
    m_noteText = note;
    SetControlData(m_note, kControlEntireControl, kControlStaticTextTextTag, static_cast<Size>(note.size()),
                   note.data());
}

bool CTarnCMFSWindow::CheckSampleRateChange() const {
    return selectedItem() != m_appliedIndex;
}

void CTarnCMFSWindow::CheckApplyButtonEnable() {
    if (CheckSampleRateChange()) EnableControl(m_apply);
    else DisableControl(m_apply);
}

void CTarnCMFSWindow::SucceedSampleRateChange() {
    DisableControl(m_apply);
    // Takes the item shown now, not the one handed out earlier.
    m_appliedIndex = selectedItem();
}

// The sample-rate window: a popup of the four rates the presets come in, a note on the chosen rate, and Apply, OK
// and Cancel. It remembers which rate was applied last, so that Apply is offered only for another one. Main thread
// only.
#pragma once

#include <string>

#include "CarbonNibs.h"

class CTarnCMFSWindow {
public:
    // The window `name` of the interface file; throws std::runtime_error when it or its controls cannot be had.
    CTarnCMFSWindow(IBNibRef nib, CFStringRef name);
    virtual ~CTarnCMFSWindow();
    CTarnCMFSWindow(const CTarnCMFSWindow&) = delete;
    CTarnCMFSWindow& operator=(const CTarnCMFSWindow&) = delete;

    // Selects the rate and takes it as the applied one; a rate the popup lacks selects 48000 and leaves the
    // applied one as it was. Apply is disabled either way.
    void SetSampleRate(unsigned long rate);
    // The selected rate; from now until a change succeeds every item counts as a change.
    unsigned long GetSelectedSampleRate();
    // Whether the selected item differs from the applied one.
    bool CheckSampleRateChange() const;
    // Apply is enabled exactly when the selection is a change.
    void CheckApplyButtonEnable();
    // The selected rate is now the applied one.
    void SucceedSampleRateChange();
    // The selected rate, without taking anything as applied.
    unsigned long selectedSampleRate() const;
    // The text under the popup: what the chosen rate means for the network (empty: nothing to say).
    void SetNote(const std::string& note);
    const std::string& note() const { return m_noteText; }

    WindowRef window() const { return m_window; }
    int appliedIndex() const { return m_appliedIndex; }

    static constexpr int m_numSampleRates = 4;
    static constexpr unsigned long m_sampleRates[m_numSampleRates] = {44100, 48000, 88200, 96000};

private:
    int selectedItem() const;

    WindowRef m_window = nullptr;
    ControlRef m_popup = nullptr;
    ControlRef m_apply = nullptr;
    ControlRef m_note = nullptr;
    std::string m_noteText;
    int m_appliedIndex = 0;  // 1-based popup item, 0 for none
};

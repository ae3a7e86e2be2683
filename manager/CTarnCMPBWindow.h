// The progress window shown while a configuration loads: a bar counting from 0 to 1000 and a line naming the
// preset. The core advances the count from its progress timer; the end mark says the load is over. Main thread only.
#pragma once

#include <string>

#include "CarbonNibs.h"

class CTarnCMPBWindow {
public:
    // The window `name` of the interface file; throws std::runtime_error when it or its controls cannot be had.
    CTarnCMPBWindow(IBNibRef nib, CFStringRef name);
    virtual ~CTarnCMPBWindow();
    CTarnCMPBWindow(const CTarnCMPBWindow&) = delete;
    CTarnCMPBWindow& operator=(const CTarnCMPBWindow&) = delete;

    // "String.Connecting" with the preset's name, or "String.Changing.SR" for an empty name.
    void SetProgressBarTitle(const std::string& name);
    // Advances the count by step and shows it.
    void ProgressIdle(int step);
    void SetProgressCount(int count) { m_count = count; }
    int GetProgressCount() const { return m_count; }
    void SetEndFlg(bool ended) { m_ended = ended; }
    bool GetEndFlg() const { return m_ended; }

    WindowRef window() const { return m_window; }

private:
    WindowRef m_window = nullptr;
    ControlRef m_progressBar = nullptr;
    ControlRef m_staticText = nullptr;
    int m_count = 0;
    bool m_ended = false;
};

// Control signatures of the interface file "Dialog".
constexpr OSType kProgressBarControlID = 0x70726F67;  // 'prog'
constexpr OSType kStaticTextControlID = 0x74657874;   // 'text'

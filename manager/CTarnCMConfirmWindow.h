// The question window: whether the connection manager should connect automatically when it starts, as three
// radio buttons of which the first means yes. Main thread only.
#pragma once

#include "CarbonNibs.h"

class CTarnCMConfirmWindow {
public:
    // The window `name` of the interface file as a utility window; throws std::runtime_error when it or its
    // radio buttons cannot be had.
    CTarnCMConfirmWindow(IBNibRef nib, CFStringRef name);
    virtual ~CTarnCMConfirmWindow();
    CTarnCMConfirmWindow(const CTarnCMConfirmWindow&) = delete;
    CTarnCMConfirmWindow& operator=(const CTarnCMConfirmWindow&) = delete;

    // True when the first radio button is on.
    bool GetCheckValue() const;
    // Turns the radio button whose signature is the command on and the others off.
    void SetCheckValue(UInt32 command);

    WindowRef window() const { return m_window; }

private:
    WindowRef m_window = nullptr;
    ControlRef m_radios[3] = {};
};

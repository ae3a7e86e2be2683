// The notice window shown before the connection manager first works with the network: the application's icon,
// a text, "do not show again" and OK. Its title names the driver the installed application configuration is for.
// Main thread only.
#pragma once

#include <string>

#include "CarbonNibs.h"

class CTarnCMDeterWindow {
public:
    // The window `name` of the interface file as a utility window; throws std::runtime_error when it or its
    // controls cannot be had.
    CTarnCMDeterWindow(IBNibRef nib, CFStringRef name);
    virtual ~CTarnCMDeterWindow();
    CTarnCMDeterWindow(const CTarnCMDeterWindow&) = delete;
    CTarnCMDeterWindow& operator=(const CTarnCMDeterWindow&) = delete;

    // The check box: 1 when the notice is not to be shown again.
    int GetCheckBoxValue() const;
    // Titles the window after the version in the application-configuration file that the property list
    // "TarnManager" names (see the .cpp).
    void SetWindowTitle();

    WindowRef window() const { return m_window; }
    int version() const { return m_version; }

private:
    void showApplicationIcon();

    WindowRef m_window = nullptr;
    ControlRef m_checkBox = nullptr;
    int m_version = 0;
};

// The version number of a "Version" text: 100 x d0 + 10 x d2 + d4 over the digits at positions 0, 2 and 4 (a
// missing or non-digit character counts 0), so "1.0.0" gives 100.
int versionNumber(const std::string& text);

// Which alert panel a (kind, code) pair left by the core gets: its title key, what fills the title's format, its
// buttons and, for a code whose cause the person can act on, a message that names it; all localisation keys.
#pragma once

#include <string>
#include <vector>

#include "AlertKind.h"

class NSPanel;

// What fills the title's format.
enum class TitleArguments { None, PresetName, Routa, Coupla };

struct AlertPanelChoice {
    std::string titleKey;
    TitleArguments arguments;
    std::vector<std::string> buttonKeys;  // first, second
    std::string messageKey;               // empty: the panel has no message
    bool detailed = false;                // the message is the detail given (a notice's text)
};

AlertPanelChoice chooseAlertPanel(int kind, int code);

// The panel's title: the localised title key, filled as the choice says.
std::string alertPanelTitle(const AlertPanelChoice& choice, const std::string& presetName);

// The window title of every alert panel of the application.
extern const char* const kAlertPanelWindowTitle;  // "Tarn Connection Manager"

// A non-modal panel for the alert: localised title, the localised message when the choice has one (the detail,
// a notice's text, when the choice says so), localised buttons, floating, titled and centred, not yet shown; the caller
// connects the buttons and releases it with NSReleaseAlertPanel.
NSPanel* createAlertPanel(int kind, int code, const std::string& presetName, const std::string& detail = {});

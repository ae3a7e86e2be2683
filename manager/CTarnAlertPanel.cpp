#include "CTarnAlertPanel.h"

#include <QDialog>

#include "Answerer.h"
#include "CTarnPreference.h"
#include "LocalizedText.h"
#include "NSApplication.h"
#include "NSPanel.h"

namespace {

enum : int { kNonModalPanel = 1, kInformational = 2, kCritical = 3 };

// The window title of the panel that ends the application.
constexpr const char* kEndPanelTitle = "Tarn Manager";

// An empty key stays empty (a button that is not there), whatever the string table says.
std::string localizedOrEmpty(const std::string& key) { return key.empty() ? std::string() : localizedString(key); }

}  // namespace

CTarnAlertPanel* CTarnAlertPanel::sharedAlertPanel() {
    static CTarnAlertPanel panel;
    return &panel;
}

int CTarnAlertPanel::myAlertPanel(int kind, const std::string& titleKey, const std::string& titleInsert,
                                  const std::string& messageKey, const std::string& messageInsert,
                                  const std::string& defaultKey, const std::string& alternateKey,
                                  const std::string& otherKey) {
    const std::string title = replaceMarks(localizedOrEmpty(titleKey), localizedOrEmpty(titleInsert));
    const std::string message = replaceMarks(localizedOrEmpty(messageKey), localizedOrEmpty(messageInsert));
    const std::string defaultButton = localizedOrEmpty(defaultKey);
    const std::string alternateButton = localizedOrEmpty(alternateKey);
    const std::string otherButton = localizedOrEmpty(otherKey);
    switch (kind) {
    case kInformational:
        return NSRunInformationalAlertPanel(title, message, defaultButton, alternateButton, otherButton);
    case kCritical: return NSRunCriticalAlertPanel(title, message, defaultButton, alternateButton, otherButton);
    case kNonModalPanel: {
        if (m_floating != nullptr) NSReleaseAlertPanel(m_floating);
        m_floating = NSGetAlertPanel(title, message, defaultButton, alternateButton, otherButton);
        m_floating->setFloatingPanel(true);
        m_floating->setTitle(kEndPanelTitle);
        m_floating->center();
        NSApp->activateIgnoringOtherApps(true);
        m_floating->orderFront();
        // Return answers it, as its first button is the default: it comes to the front without a click, and without
        // a window manager nobody else gives it the keyboard.
        platform::GiveKeyboardTo(m_floating->window());
        m_floating->buttons().front()->setAction([this](NSButton*) { exit(); });
        return NSAlertDefaultReturn;
    }
    default: return NSRunAlertPanel(title, message, defaultButton, alternateButton, otherButton);
    }
}

void CTarnAlertPanel::exit() { quitApp(); }

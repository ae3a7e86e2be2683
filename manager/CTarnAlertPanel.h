// Alerts with texts from the string table, where "#" in a title or message stands for an insert.
#pragma once

#include <string>

class NSPanel;

class CTarnAlertPanel {
public:
    static CTarnAlertPanel* sharedAlertPanel();

    // Kind 2: an informational modal alert; 3: a critical modal alert; 1: a non-modal floating panel titled
    // "Tarn Manager" whose first button ends the application; any other kind: a modal alert. Every text is a
    // localisation key (the inserts too). The modal kinds answer the button pressed (NSAlertDefaultReturn,
    // NSAlertAlternateReturn, NSAlertOtherReturn); kind 1 answers NSAlertDefaultReturn at once.
    int myAlertPanel(int kind, const std::string& titleKey, const std::string& titleInsert,
                     const std::string& messageKey, const std::string& messageInsert, const std::string& defaultKey,
                     const std::string& alternateKey, const std::string& otherKey);

    // Ends the application because it cannot work (the non-modal panel's first button).
    void exit();

    // The non-modal panel on screen, if any.
    NSPanel* floatingPanel() const { return m_floating; }

private:
    NSPanel* m_floating = nullptr;
};

// Alert panels. A panel from NSGetAlertPanel is a real, non-modal window: it shows a headline, a message and up
// to three buttons, and each button runs the action connected to it (tests press them with performClick). The
// modal NSRun...AlertPanel calls ask through the answerer, so a person answers a Qt message box and a test
// queues the answer.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QDialog;
class QPushButton;

// What a modal alert panel answers: the default, alternate and other buttons, or an error (nothing was chosen).
enum : int { NSAlertDefaultReturn = 1, NSAlertAlternateReturn = 0, NSAlertOtherReturn = -1, NSAlertErrorReturn = -2 };

class NSButton {
public:
    using Action = std::function<void(NSButton* sender)>;

    std::string title() const;
    void setAction(Action action) { m_action = std::move(action); }
    // Presses the button: runs its action.
    void performClick();
    QPushButton* widget() const { return m_widget; }

private:
    friend class NSPanel;
    explicit NSButton(QPushButton* widget);
    QPushButton* m_widget;  // owned by the panel's window
    Action m_action;
};

class NSPanel {
public:
    ~NSPanel();
    NSPanel(const NSPanel&) = delete;
    NSPanel& operator=(const NSPanel&) = delete;

    // The window's title (not the alert's headline).
    std::string title() const;
    void setTitle(const std::string& title);
    std::string headline() const;
    std::string message() const;
    bool isFloatingPanel() const { return m_floating; }
    // A floating panel stays above the application's other windows.
    void setFloatingPanel(bool floating);
    void center();
    void orderFront();
    void makeKeyAndOrderFront() { orderFront(); }
    void orderOut();
    bool isVisible() const;
    // The buttons of the content view, in order: default, alternate, other (those that were given).
    const std::vector<std::unique_ptr<NSButton>>& buttons() const { return m_buttons; }
    QDialog* window() const { return m_window.get(); }

private:
    friend NSPanel* NSGetAlertPanel(const std::string&, const std::string&, const std::string&, const std::string&,
                                    const std::string&);
    NSPanel(const std::string& headline, const std::string& message, const std::vector<std::string>& buttonTitles);

    std::unique_ptr<QDialog> m_window;
    std::vector<std::unique_ptr<NSButton>> m_buttons;
    bool m_floating = false;
    bool m_told = false;
};

// A new non-modal alert panel, not yet shown. Empty button titles leave those buttons out; an empty default title
// gives "OK". The message is shown as given (it is never used as a format). Needs the QApplication.
NSPanel* NSGetAlertPanel(const std::string& headline, const std::string& message, const std::string& defaultButton,
                         const std::string& alternateButton, const std::string& otherButton);
void NSReleaseAlertPanel(NSPanel* panel);

// Modal alerts, asked through the answerer: a note, an informational (note) and a critical (stop) alert.
int NSRunAlertPanel(const std::string& headline, const std::string& message, const std::string& defaultButton,
                    const std::string& alternateButton, const std::string& otherButton);
int NSRunInformationalAlertPanel(const std::string& headline, const std::string& message,
                                 const std::string& defaultButton, const std::string& alternateButton,
                                 const std::string& otherButton);
int NSRunCriticalAlertPanel(const std::string& headline, const std::string& message, const std::string& defaultButton,
                            const std::string& alternateButton, const std::string& otherButton);

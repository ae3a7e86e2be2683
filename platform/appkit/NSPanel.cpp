/*
 * Builds alerts in two ways from the same three button titles. NSGetAlertPanel makes a Qt window
 * that the caller shows and later hands to NSReleaseAlertPanel; the NSRun calls go through
 * runModal, which asks one question and turns the chosen index into a return code. In both,
 * titlesOf sets the order default, alternate, other, and empty titles are skipped. In a panel, a
 * click travels from the Qt button to its NSButton, which runs the action set on it.
 */
#include "NSPanel.h"

#include <QCloseEvent>
#include <QDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "Answerer.h"
#include "MarkPlacementQt.h"

namespace {

// A panel's window has no close box and ignores Escape, as an alert panel on the Mac: only its buttons answer it,
// so whoever waits for the answer is never left waiting.
class PanelWindow : public QDialog {
public:
    // QDialog turns Escape into reject(), whose own version would hide the window.
    void reject() override {}

protected:
    // An ignored close event makes Qt keep the window open. orderOut still works, since hide()
    // does not pass through here.
    void closeEvent(QCloseEvent* event) override { event->ignore(); }
};

// The returns of the default, alternate and other buttons, by their place among the buttons given.
constexpr int kReturns[] = {NSAlertDefaultReturn, NSAlertAlternateReturn, NSAlertOtherReturn};

// Only the default title has a fallback, so the first entry is never empty and every alert has at
// least one button.
std::vector<std::string> titlesOf(const std::string& defaultButton, const std::string& alternateButton,
                                  const std::string& otherButton) {
    return {defaultButton.empty() ? std::string("OK") : defaultButton, alternateButton, otherButton};
}

int runModal(platform::AlertIcon icon, const std::string& headline, const std::string& message,
             const std::string& defaultButton, const std::string& alternateButton, const std::string& otherButton) {
    platform::Question question;
    question.kind = platform::QuestionKind::Alert;
    question.text = headline;
    question.detail = message;
    question.icon = icon;
    // Grows in step with the choices, because a skipped title shifts the later ones: with "OK", ""
    // and "Help", choice 1 must give NSAlertOtherReturn, not the alternate's code.
    std::vector<int> returns;
    const std::vector<std::string> titles = titlesOf(defaultButton, alternateButton, otherButton);
    for (std::size_t i = 0; i < titles.size(); ++i) {
        if (titles[i].empty()) continue;
        question.choices.push_back(platform::Choice{titles[i]});
        returns.push_back(kReturns[i]);
    }
    question.defaultChoice = 0;
    const platform::Answer answer = platform::Ask(question);
    // Covers an alert closed without a choice and keeps the index below within the vector.
    if (answer.choice < 0 || static_cast<std::size_t>(answer.choice) >= returns.size()) return NSAlertErrorReturn;
    return returns[static_cast<std::size_t>(answer.choice)];
}

}  // namespace

NSButton::NSButton(QPushButton* widget) : m_widget(widget) {
    // The connection holds a raw pointer to this object, so an NSButton must not move. The panel
    // keeps each one in its own unique_ptr, and growth of the vector leaves its address alone.
    QObject::connect(widget, &QPushButton::clicked, [this] { performClick(); });
}

std::string NSButton::title() const { return m_widget->text().toStdString(); }

void NSButton::performClick() {
    // The action may release the panel, and this button with it: it runs from a copy.
    Action action = m_action;
    if (action) action(this);
}

NSPanel::NSPanel(const std::string& headline, const std::string& message,
                 const std::vector<std::string>& buttonTitles)
    : m_window(std::make_unique<PanelWindow>()) {
    m_window->setObjectName("NSAlertPanel");
    // CustomizeWindowHint turns off the default title bar controls, leaving only the title that is
    // asked for.
    m_window->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    m_window->setModal(false);
    auto* layout = new QVBoxLayout(m_window.get());
    auto* headlineLabel = new QLabel(QString::fromStdString(headline), m_window.get());
    // headline() finds the label by this name and uses the result without a null test, so the two
    // strings must match. The same holds for "message" below.
    headlineLabel->setObjectName("headline");
    headlineLabel->setWordWrap(true);
    QFont bold = headlineLabel->font();
    bold.setBold(true);
    headlineLabel->setFont(platform::FontPlacingMarks(bold, headlineLabel->text()));
    auto* messageLabel = new QLabel(QString::fromStdString(message), m_window.get());
    messageLabel->setObjectName("message");
    messageLabel->setWordWrap(true);
    messageLabel->setFont(platform::FontPlacingMarks(messageLabel->font(), messageLabel->text()));
    // An empty message hides the label but does not drop it, as message() still reads its text.
    messageLabel->setVisible(!message.empty());
    layout->addWidget(headlineLabel);
    layout->addWidget(messageLabel);
    // Mac order on screen: the default button rightmost, the alternate to its left, the other at the far left.
    auto* row = new QHBoxLayout;
    row->addStretch();
    for (const std::string& title : buttonTitles) {
        if (title.empty()) continue;
        auto* button = new QPushButton(QString::fromStdString(title), m_window.get());
        button->setObjectName(QString("button%1").arg(m_buttons.size()));
        // Place 0 is the stretch, so inserting at 1 pushes the earlier buttons to the right: "OK",
        // "Cancel", "Help" appear as Help, Cancel, OK.
        row->insertWidget(1, button);
        m_buttons.push_back(std::unique_ptr<NSButton>(new NSButton(button)));
    }
    // The first button made is the default one, and Return presses it.
    if (!m_buttons.empty()) m_buttons.front()->widget()->setDefault(true);
    layout->addLayout(row);
}

// Defined here because the header only forward-declares QDialog, which the unique_ptr must see
// whole to delete. The NSButtons go first, then the window with the widgets they point to.
NSPanel::~NSPanel() = default;

std::string NSPanel::title() const { return m_window->windowTitle().toStdString(); }
void NSPanel::setTitle(const std::string& title) { m_window->setWindowTitle(QString::fromStdString(title)); }
std::string NSPanel::headline() const { return m_window->findChild<QLabel*>("headline")->text().toStdString(); }
std::string NSPanel::message() const { return m_window->findChild<QLabel*>("message")->text().toStdString(); }

void NSPanel::setFloatingPanel(bool floating) {
    m_floating = floating;
    // Qt hides a window whose flags change, so a panel already on screen needs orderFront again
    // afterwards.
    m_window->setWindowFlag(Qt::WindowStaysOnTopHint, floating);
}

void NSPanel::center() {
    // The size must be settled first, since the centring works from the frame's measurements.
    m_window->adjustSize();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = m_window->frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        m_window->move(frame.topLeft());
    }
}

void NSPanel::orderFront() {
    // What the person is told, once per panel, in the journal of a run (the panel asks nothing of the answerer).
    if (!m_told) platform::Tell(title(), message().empty() ? headline() : headline() + "\n" + message());
    // Stays set through orderOut, so showing the panel again tells nothing more.
    m_told = true;
    m_window->show();
    m_window->raise();
}

void NSPanel::orderOut() { m_window->hide(); }

bool NSPanel::isVisible() const { return m_window->isVisible(); }

NSPanel* NSGetAlertPanel(const std::string& headline, const std::string& message, const std::string& defaultButton,
                         const std::string& alternateButton, const std::string& otherButton) {
    // The caller owns the panel until NSReleaseAlertPanel.
    return new NSPanel(headline, message, titlesOf(defaultButton, alternateButton, otherButton));
}

// Takes the window, labels and buttons with it, so pointers from buttons() and window() end here.
// Null is accepted.
void NSReleaseAlertPanel(NSPanel* panel) { delete panel; }

int NSRunAlertPanel(const std::string& headline, const std::string& message, const std::string& defaultButton,
                    const std::string& alternateButton, const std::string& otherButton) {
    return runModal(platform::AlertIcon::Note, headline, message, defaultButton, alternateButton, otherButton);
}

int NSRunInformationalAlertPanel(const std::string& headline, const std::string& message,
                                 const std::string& defaultButton, const std::string& alternateButton,
                                 const std::string& otherButton) {
    return runModal(platform::AlertIcon::Note, headline, message, defaultButton, alternateButton, otherButton);
}

int NSRunCriticalAlertPanel(const std::string& headline, const std::string& message, const std::string& defaultButton,
                            const std::string& alternateButton, const std::string& otherButton) {
    // Only the icon differs from the other two calls; the return codes are the same.
    return runModal(platform::AlertIcon::Stop, headline, message, defaultButton, alternateButton, otherButton);
}

#include "WarningDialogImplementation.h"

#include <algorithm>
#include <vector>

#include <QLabel>
#include <QPoint>
#include <QWidget>

#include "Answerer.h"
#include "MarkPlacementQt.h"
#include "WarningsDialog.h"

namespace {

// A window opened while others are open lands this far below and right of the last one, so that every caption
// stays readable and none hides another whole.
constexpr int kCascadeStep = 28;
// The widest a message makes the window's message, in pixels: a line that cannot wrap and is wider still is cut.
constexpr int kWidestMessage = 900;

// The open warning windows, oldest first.
std::vector<WarningDialogImplementation*>& openWindows() {
    static std::vector<WarningDialogImplementation*> windows;
    return windows;
}

}  // namespace

WarningDialogImplementation::WarningDialogImplementation(const QString& caption)
    : QObject(nullptr),
      m_hiddenParent(new QWidget),
      m_dialog(new WarningsDialog(m_hiddenParent)),
      m_formSize(m_dialog->size()),
      m_formMessage(m_dialog->messageLabel->geometry()),
      m_formButton(m_dialog->closeButton->pos()) {
    // The application has no main window: a warning closing last must not end it.
    m_dialog->setAttribute(Qt::WA_QuitOnClose, false);
    connect(m_dialog->closeButton, &QPushButton::clicked, this, &WarningDialogImplementation::close);
    // Closed from its title bar, the window goes as it does by its button.
    connect(m_dialog, &QDialog::rejected, this, &WarningDialogImplementation::close);
    m_dialog->setWindowTitle(caption);
    if (!openWindows().empty()) {
        const WarningsDialog* last = openWindows().back()->dialog();
        m_dialog->move(last->pos() + QPoint(kCascadeStep, kCascadeStep));
    }
    openWindows().push_back(this);
    m_dialog->show();
    m_dialog->closeButton->setFocusPolicy(Qt::StrongFocus);
    m_dialog->closeButton->setFocus();
}

WarningDialogImplementation::~WarningDialogImplementation() {
    std::erase(openWindows(), this);
    delete m_hiddenParent;
}

WarningDialogImplementation* WarningDialogImplementation::createWarningDialog(const QString& caption) {
    return new WarningDialogImplementation(caption);
}

void WarningDialogImplementation::addMessage(const QString& text) {
    setMessage(text);
    // What the person is told, for a run that keeps a journal of it.
    platform::Tell(m_dialog->windowTitle().toStdString(), text.toStdString());
}

void WarningDialogImplementation::setMessage(const QString& text) {
    m_dialog->messageLabel->setText(text);
    // A device's name with a combining mark ("Ре́жисер") keeps the mark on its letter.
    m_dialog->messageLabel->setFont(platform::FontPlacingMarks(m_dialog->messageLabel->font(), text));
    fitMessage();
}

void WarningDialogImplementation::fitMessage() {
    QLabel* label = m_dialog->messageLabel;
    // A wrapping label's smallest width is that of its widest word; its height follows from the width it gets.
    const int width = std::clamp(label->minimumSizeHint().width(), m_formMessage.width(), kWidestMessage);
    const int height = std::max(label->heightForWidth(width), m_formMessage.height());
    const QSize grown(width - m_formMessage.width(), height - m_formMessage.height());
    label->setGeometry(QRect(m_formMessage.topLeft(), QSize(width, height)));
    m_dialog->closeButton->move(m_formButton + QPoint(grown.width(), grown.height()));
    m_dialog->setFixedSize(m_formSize + grown);
}

int WarningDialogImplementation::exec() {
    platform::Question question;
    question.kind = platform::QuestionKind::Alert;
    question.caption = m_dialog->windowTitle().toStdString();
    question.text = m_dialog->messageLabel->text().toStdString();
    question.icon = platform::AlertIcon::Caution;
    question.choices = {platform::Choice{m_dialog->closeButton->text().toStdString()}};
    question.defaultChoice = 0;
    question.cancelChoice = 0;
    // The question is the window now: a person answers it in one dialog, not two.
    m_dialog->hide();
    platform::Ask(question);
    // "Close" is the only way out, and closing a dialog rejects it.
    m_dialog->reject();
    return m_dialog->result();
}

void WarningDialogImplementation::close() {
    m_dialog->hide();
    // Called from the button's clicked(): deleting the button's window now would pull it from under the signal.
    deleteLater();
}

#include "WarningDialogImplementation.h"

#include <QWidget>

#include "Answerer.h"
#include "WarningsDialog.h"

WarningDialogImplementation::WarningDialogImplementation(const QString& caption)
    : QObject(nullptr), m_hiddenParent(new QWidget), m_dialog(new WarningsDialog(m_hiddenParent)) {
    // The application has no main window: a warning closing last must not end it.
    m_dialog->setAttribute(Qt::WA_QuitOnClose, false);
    connect(m_dialog->closeButton, &QPushButton::clicked, this, &WarningDialogImplementation::close);
    m_dialog->setWindowTitle(caption);
    m_dialog->show();
    m_dialog->closeButton->setFocusPolicy(Qt::StrongFocus);
    m_dialog->closeButton->setFocus();
}

WarningDialogImplementation::~WarningDialogImplementation() { delete m_hiddenParent; }

WarningDialogImplementation* WarningDialogImplementation::createWarningDialog(const QString& caption) {
    return new WarningDialogImplementation(caption);
}

void WarningDialogImplementation::addMessage(const QString& text) {
    m_dialog->messageLabel->setText(text);
    // What the person is told, for a run that keeps a journal of it.
    platform::Tell(m_dialog->windowTitle().toStdString(), text.toStdString());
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
    // Called from the button's clicked(): deleting the button's window now would pull it from under the signal.
    deleteLater();
}

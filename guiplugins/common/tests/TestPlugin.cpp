/*
 * Builds the form and ties it to a device through the shared core and a word-clock list. The form
 * announces its closing with a signal, which the implementation passes on to the core. Choices in
 * the word-clock list go to the device by way of the implementation's own slot.
 */
#include "TestPlugin.h"

#include <QCloseEvent>

namespace testgui {

PropertiesDialog::PropertiesDialog(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags) {
    setupUi(this);
    if (name != nullptr) setObjectName(QString::fromUtf8(name));
    setModal(modal);
    // Close hides the dialog before the core sees the click.
    connect(closeButton, &QPushButton::clicked, this, &QDialog::close);
}

// The signal goes out before QDialog handles the event, so the core's clean-up runs while the form
// is still open.
void PropertiesDialog::closeEvent(QCloseEvent* event) {
    emit closing();
    QDialog::closeEvent(event);
}

PropertiesDialogImplementation::PropertiesDialogImplementation(PropertiesDialog* form,
                                                               VelmorTarn::ITarnDevice* device,
                                                               VelmorTarn::IApplicationProperties* properties)
    : m_form(form),
      m_device(device),
      m_core(form->outputComboBox, form->inputComboBox, form->nameLineEdit, form->factorySetButton,
             form->closeButton, form->identifyButton, device, properties) {
    connect(form, &PropertiesDialog::closing, &m_core, &CorePropertiesDialogImplementation::dialogClosing);
    connect(form->wordClockTransSpeedComboBox, qOverload<int>(&QComboBox::activated), this,
            &PropertiesDialogImplementation::wordClockTransitionSpeedSelected);
    // Shows the device's present speed. The list's activated signal does not fire for this, so
    // nothing is written back.
    setwordClockTransitionSpeed();
}

void PropertiesDialogImplementation::setwordClockTransitionSpeed() {
    guiplugins::showWordClockTransitionSpeed(m_device, m_form->wordClockTransSpeedComboBox);
}

void PropertiesDialogImplementation::wordClockTransitionSpeedSelected(int index) {
    guiplugins::writeWordClockTransitionSpeed(m_device, index);
}

}  // namespace testgui

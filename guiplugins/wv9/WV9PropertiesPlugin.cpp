#include "WV9PropertiesPlugin.h"

#include <iostream>

#include "IApplicationProperties.h"
#include "ITarnDevice.h"

namespace wv9 {

PropertiesDialog::PropertiesDialog(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : PropertiesForm(parent, name, modal, flags, "PropertiesDialog") {
    setupUi(this);
    fitToFixedSize();
    connect(closeButton, &QPushButton::clicked, this, &QDialog::close);
}

PropertiesDialogImplementation::PropertiesDialogImplementation(PropertiesDialog* form,
                                                               VelmorTarn::ITarnDevice* device,
                                                               VelmorTarn::IApplicationProperties* properties)
    : m_device(device),
      m_form(form),
      m_properties(properties),
      m_core(form->outputChannels, form->inputChannels, form->deviceName, form->factoryReset, form->closeButton,
             form->identify, device, properties) {
    m_propertiesObserver = std::make_unique<AppPropertiesObserver>(
        this, properties != nullptr ? properties->getPropertyTableChangeSubject() : nullptr, false);
    connect(form, &PropertiesDialog::closing, &m_core, &CorePropertiesDialogImplementation::dialogClosing);
    connect(form->wordClockTransSpeedComboBox, qOverload<int>(&QComboBox::activated), this,
            &PropertiesDialogImplementation::wordClockTransitionSpeedSelected);
    setwordClockTransitionSpeed();
}

PropertiesDialogImplementation::~PropertiesDialogImplementation() { m_propertiesObserver.reset(); }

void PropertiesDialogImplementation::applicationPropertiesChange() {
    const std::string key = "DisableChanSelectionControls";
    const std::string value = m_properties != nullptr ? m_properties->getValue(key) : std::string();
    std::cout << "PropertiesDialogImplementation::setMonitoringCheckboxEnablement(): value of " << key << " is "
              << value << '\n';
    m_form->wordClockTransSpeedComboBox->setEnabled(value != "1");
}

void PropertiesDialogImplementation::setwordClockTransitionSpeed() {
    guiplugins::showWordClockTransitionSpeed(m_device, m_form->wordClockTransSpeedComboBox);
}

void PropertiesDialogImplementation::wordClockTransitionSpeedSelected(int index) {
    guiplugins::writeWordClockTransitionSpeed(m_device, index);
}

}  // namespace wv9

/*
 * Binds the WV9 form to a device by dividing the work: m_core gets the name, the channel lists and
 * the buttons, the base class gets the transition-speed list, and this class ties that list to the
 * channel lock. Property changes come in through m_propertiesObserver.
 */
#include "WV9PropertiesPlugin.h"

#include "IApplicationProperties.h"
#include "ITarnDevice.h"

namespace wv9 {

PropertiesDialogImplementation::PropertiesDialogImplementation(PropertiesDialog* form,
                                                               VelmorTarn::ITarnDevice* device,
                                                               VelmorTarn::IApplicationProperties* properties)
    : WordClockTransitionControl(device, form->wordClockTransSpeedComboBox),
      m_form(form),
      m_properties(properties),
      m_core(form->outputChannels, form->inputChannels, form->deviceName, form->factoryReset, form->closeButton,
             form->identify, device, properties) {
    m_propertiesObserver = std::make_unique<AppPropertiesObserver>(
        this, properties != nullptr ? properties->getPropertyTableChangeSubject() : nullptr, false);
    connect(form, &PropertiesDialog::closing, &m_core, &CorePropertiesDialogImplementation::dialogClosing);
    // Only the speed is read here. The lock is not applied, so the list keeps its enabled state
    // until a property changes.
    setwordClockTransitionSpeed();
}

// The observer goes first, so no property event can reach a partly destroyed object.
PropertiesDialogImplementation::~PropertiesDialogImplementation() { m_propertiesObserver.reset(); }

void PropertiesDialogImplementation::applicationPropertiesChange() {
    m_form->wordClockTransSpeedComboBox->setEnabled(!guiplugins::channelSelectionLocked(m_properties));
}

}  // namespace wv9

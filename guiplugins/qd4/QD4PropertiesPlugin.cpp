/*
 * Binds the form to a device through the shared core and adds a monitoring check box and the
 * word-clock list. The box and the core work on the same input channel map, where monitoring
 * channels have their own type. Changes of the application properties refresh the box and its
 * enablement.
 */
#include "QD4PropertiesPlugin.h"

#include <exception>

#include "IApplicationProperties.h"
#include "ITarnDevice.h"
#include "MacTypes.h"

namespace qd4 {
namespace {

// Monitoring channels, in the input channel map.
constexpr char kMonitorType = 'M';
// The value of Qt::Checked, as stateChanged reports it.
constexpr int kChecked = 2;

}  // namespace

PropertiesDialogImplementation::PropertiesDialogImplementation(PropertiesDialog* form,
                                                               VelmorTarn::ITarnDevice* device,
                                                               VelmorTarn::IApplicationProperties* properties)
    : WordClockTransitionControl(device, form->wordClockTransSpeedComboBox),
      m_form(form),
      m_properties(properties),
      m_core(form->outputChannels, form->inputChannels, form->deviceName, form->factoryReset, form->closeButton,
             form->identify, device, properties) {
    // After the core's own: a property change reaches this one first, a state change the core first.
    m_propertiesObserver = std::make_unique<AppPropertiesObserver>(
        this, properties != nullptr ? properties->getPropertyTableChangeSubject() : nullptr, false);
    m_deviceObserver = std::make_unique<DevStateChangeObserver>(this, device->getStateChageSubject(), true);
    connect(form->enableMonitoring, &QCheckBox::stateChanged, this,
            &PropertiesDialogImplementation::monitorCheckBoxSelected);
    // The connection must already stand here. If only some M channels are selected, switching the
    // box on selects the rest.
    setMonitorCheckBox();
    setwordClockTransitionSpeed();
    connect(form, &PropertiesDialog::closing, &m_core, &CorePropertiesDialogImplementation::dialogClosing);
    setMonitoringCheckboxEnablement();
}

// Ends the notifications before any member is destroyed, so no event can reach a half-destroyed
// object.
PropertiesDialogImplementation::~PropertiesDialogImplementation() {
    m_deviceObserver.reset();
    m_propertiesObserver.reset();
}

// If the map cannot be read, the box keeps its state and the binding goes on.
void PropertiesDialogImplementation::setMonitorCheckBox() {
    try {
        // Switching the box on runs monitorCheckBoxSelected: monitoring is all or nothing.
        m_form->enableMonitoring->setChecked(m_core.inputChannelMap().getSelChanCount(kMonitorType) != 0);
    } catch (ETarnCode) {
    } catch (const std::exception&) {
    }
}

void PropertiesDialogImplementation::monitorCheckBoxSelected(int state) {
    try {
        ChannelMap& map = m_core.inputChannelMap();
        map.setSelChanCount(kMonitorType, state == kChecked ? map.getMaxChanCount(kMonitorType) : 0);
    } catch (ETarnCode) {
    } catch (const std::exception&) {
    }
}

void PropertiesDialogImplementation::setMonitoringCheckboxEnablement() {
    // The same lock that disables the core's channel lists also applies to this box.
    m_form->enableMonitoring->setEnabled(!guiplugins::channelSelectionLocked(m_properties));
}

void PropertiesDialogImplementation::applicationPropertiesChange() {
    setMonitorCheckBox();
    setMonitoringCheckboxEnablement();
}

}  // namespace qd4

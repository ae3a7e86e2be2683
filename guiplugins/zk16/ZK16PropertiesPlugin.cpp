/*
 * Binds the ZK16 form to a device, with m_core running the channel lists in steps of 8. On top of
 * the core's work this class disables an input list with a single item and shows the device's
 * mode. Both device and property events end in applicationPropertiesChange, which must follow the
 * core's refresh.
 */
#include "ZK16PropertiesPlugin.h"

#include <exception>

#include "IApplicationProperties.h"
#include "ITarnDevice.h"
#include "MacTypes.h"

namespace zk16 {
namespace {

// The card's channels come in groups of 8.
constexpr unsigned kChannelStep = 8;

}  // namespace

PropertiesDialog::PropertiesDialog(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : GeneratedPropertiesForm(parent, name, modal, flags, "PropertiesDialog") {
    // The group is a child of buttonGroup1, so Qt deletes it along with that widget.
    modeButtons = new QButtonGroup(buttonGroup1);
    modeButtons->setExclusive(true);
    modeButtons->addButton(radioButtonZC2);
    modeButtons->addButton(radioButtonOthers);
}

PropertiesDialogImplementation::PropertiesDialogImplementation(PropertiesDialog* form,
                                                               VelmorTarn::ITarnDevice* device,
                                                               VelmorTarn::IApplicationProperties* properties)
    : WordClockTransitionControl(device, form->wordClockTransSpeedComboBox),
      m_device(device),
      m_form(form),
      m_properties(properties),
      m_core(form->outputChannels, form->inputChannels, form->deviceName, form->factoryReset, form->closeButton,
             form->identifyButton, device, properties, kChannelStep) {
    // The observers are created only after m_core is complete, since deviceStateChange calls into
    // it.
    m_deviceObserver = std::make_unique<DevStateChangeObserver>(this, device->getStateChageSubject());
    m_propertiesObserver = std::make_unique<AppPropertiesObserver>(
        this, properties != nullptr ? properties->getPropertyTableChangeSubject() : nullptr, true);
    connect(form, &PropertiesDialog::closing, &m_core, &CorePropertiesDialogImplementation::dialogClosing);
    // Applies the single-item rule and the mode once at the start, without waiting for an event.
    applicationPropertiesChange();
    setwordClockTransitionSpeed();
}

PropertiesDialogImplementation::~PropertiesDialogImplementation() {
    m_propertiesObserver.reset();
    m_deviceObserver.reset();
}

// Checking one button is enough, as the exclusive group unchecks the other. If the read throws one
// of the caught types, the buttons keep what they showed before.
void PropertiesDialogImplementation::setModeButton() {
    try {
        std::string mode;
        m_device->getHALProperty("CurrentMode", mode);
        (mode == "ZC2" ? m_form->radioButtonZC2 : m_form->radioButtonOthers)->setChecked(true);
    } catch (ETarnCode) {
    } catch (const std::exception&) {
    }
}

void PropertiesDialogImplementation::applicationPropertiesChange() {
    // A single item leaves nothing to choose.
    if (m_form->inputChannels->count() == 1) m_form->inputChannels->setEnabled(false);
    setModeButton();
}

// The core must go first: this class only ever disables the input list, so enabling it again after
// growth, say from 4 to 16 channels, is left to the core's rule.
void PropertiesDialogImplementation::deviceStateChange() {
    // A rebuilt input list may offer a choice again.
    m_core.applicationPropertiesChange();
    applicationPropertiesChange();
    setwordClockTransitionSpeed();
}

}  // namespace zk16

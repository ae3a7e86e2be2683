/*
 * Keeps the widgets of a property dialog in step with a device. A choice made in a channel list is
 * written to the device, then the channel map is read again and the list is set from it, so the
 * row shown comes from the device and not from the click. Changes from the other side arrive
 * through the two observers, which end in deviceStateChange and applicationPropertiesChange. A row
 * number in a list is also an index into that direction's configurations vector, so both are
 * filled together, and before a row is selected. Factory Set waits for the confirmation dialog,
 * then runs a fixed sequence of steps that ends the application.
 */
#include "CorePropertiesDialogImplementation.h"

#include <exception>
#include <functional>
#include <iostream>

#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>

#include "Answerer.h"
#include "IApplicationProperties.h"
#include "ITarnBusManager.h"
#include "ITarnDevice.h"
#include "ItCMS.h"
#include "MacTypes.h"
#include "NameThatFits.h"
#include "WarningDialog.h"

using VelmorTarn::IApplicationProperties;
using VelmorTarn::ITarnDevice;

namespace guiplugins {
namespace {

// Device reads and writes made from the widgets: a failure ends the step and the widgets show what the device
// reports afterwards. Qt cannot carry an exception out of a slot, so none leaves one.
void ignoringFailure(const std::function<void()>& step) {
    try {
        step();
    } catch (ETarnCode) {
    } catch (const std::exception&) {
    }
}

constexpr int kToggleOn = 2;
constexpr int kToggleOff = 0;

}  // namespace

// The comparison is exact: "1" counts as set, while "0" or "true" does not.
bool propertyIsSet(IApplicationProperties* properties, const std::string& key) {
    return properties != nullptr && properties->getValue(key) == "1";
}

// Without properties the value is traced as empty and the controls count as unlocked.
bool channelSelectionLocked(IApplicationProperties* properties) {
    const std::string key = "DisableChanSelectionControls";
    const std::string value = properties != nullptr ? properties->getValue(key) : std::string();
    std::cout << "PropertiesDialogImplementation::setMonitoringCheckboxEnablement(): value of " << key << " is "
              << value << '\n';
    return value == "1";
}

// Only the exact text "Off" selects row 0; every other value, "On" included, selects row 1. When
// the read throws, setCurrentIndex is skipped and the list keeps its row.
void showWordClockTransitionSpeed(ITarnDevice* device, QComboBox* list) {
    ignoringFailure([&] {
        std::string value;
        device->getHALProperty("DetectionFastFlag", value);
        list->setCurrentIndex(value == "Off" ? 0 : 1);
    });
}

// The reverse of showWordClockTransitionSpeed: row 0 writes "Off" and row 1 writes "On".
void writeWordClockTransitionSpeed(ITarnDevice* device, int index) {
    ignoringFailure([&] { device->setHALProperty("DetectionFastFlag", index != 0 ? "On" : "Off"); });
}

// The 0 for a map without analog channels is a usable maximum:
// generateChannelConfigurationsComboBox turns it into the single item "1 Channel".
unsigned analogMaximum(ChannelMap& map) {
    try {
        return map.getMaxChanCount(kAnalogType);
    } catch (const ChannelMap::EInvalidChanType&) {
        return 0;
    }
}

// A result of 0 matches no configuration, so setSelectedChannelConfiguration falls back to the
// last row.
unsigned analogSelected(ChannelMap& map) {
    try {
        return map.getSelChanCount(kAnalogType);
    } catch (const ChannelMap::EInvalidChanType&) {
        return 0;
    }
}

}  // namespace guiplugins

using namespace guiplugins;

// The device must not be null, because its state subject is fetched here. Properties may be null:
// the observer then gets a null subject and both lists stay enabled. The channel maps are read in
// the initializer list, so a failing read throws before an observer, a connection or the
// confirmation dialog has been made.
CorePropertiesDialogImplementation::CorePropertiesDialogImplementation(
    QComboBox* outputList, QComboBox* inputList, QLineEdit* nameField, QPushButton* factorySet,
    QPushButton* closeButton, QPushButton* identify, ITarnDevice* device, IApplicationProperties* properties,
    unsigned channelStep)
    : m_device(device),
      m_properties(properties),
      m_outputList(outputList),
      m_inputList(inputList),
      m_nameField(nameField),
      m_factorySet(factorySet),
      m_closeButton(closeButton),
      m_identify(identify),
      m_channelStep(channelStep),
      m_inputMap(true, device, "audioInputChanMask", "selInputChanMask", "inputConnectionOrder"),
      m_outputMap(false, device, "audioOutputChanMask", "selOutputChanMask", "outputConnectionOrder") {
    m_deviceObserver = std::make_unique<DevStateChangeObserver>(this, device->getStateChageSubject());
    m_propertiesObserver = std::make_unique<AppPropertiesObserver>(
        this, properties != nullptr ? properties->getPropertyTableChangeSubject() : nullptr);

    // QComboBox emits activated only when the person picks a row, not on setCurrentIndex.
    // Refreshing a list from the device therefore does not write the value back;
    // currentIndexChanged would do so.
    connect(m_inputList, qOverload<int>(&QComboBox::activated), this,
            &CorePropertiesDialogImplementation::inputChannelsSelected);
    connect(m_outputList, qOverload<int>(&QComboBox::activated), this,
            &CorePropertiesDialogImplementation::outputChannelsSelected);
    connect(m_factorySet, &QPushButton::clicked, this, &CorePropertiesDialogImplementation::resetFactoryDefault);
    // The form closes itself on Close; with a device, Close closes it only once the device can take the name, so
    // that a refused name is still there to be shortened (closeButtonClicked closes it then).
    disconnect(m_closeButton, &QPushButton::clicked, m_closeButton->window(), nullptr);
    connect(m_closeButton, &QPushButton::clicked, this, &CorePropertiesDialogImplementation::closeButtonClicked);
    if (m_identify != nullptr) {
        // A toggle button reports its state as a check box did: 2 on, 0 off.
        connect(m_identify, &QPushButton::toggled, this,
                [this](bool on) { identifyToggled(on ? kToggleOn : kToggleOff); });
    }

    // The maxima are kept so that deviceStateChange can tell whether a list has to be rebuilt.
    m_inputMaximum = analogMaximum(m_inputMap);
    m_outputMaximum = analogMaximum(m_outputMap);
    applicationPropertiesChange();
    // The lists are filled before the setSelected calls below, which look the device's count up in
    // the configurations and do nothing while these are empty.
    generateChannelConfigurationsComboBox(m_inputMaximum, m_inputConfigurations, m_inputList, 0, m_channelStep);
    generateChannelConfigurationsComboBox(m_outputMaximum, m_outputConfigurations, m_outputList, 0, m_channelStep);
    setSelectedOutputChanConfig();
    setSelectedInputChanConfig();
    setDeviceName();

    // The dialog has no parent, so Qt does not delete it with the form: the destructor does, and
    // dialogClosing closes it along with the form.
    m_confirmation = new WarningDialog(nullptr, nullptr, false, Qt::WindowFlags());
    m_confirmation->setWindowTitle(QStringLiteral("Factory Set warning"));
    // Quitting this way keeps nothing: the person is told before saying yes.
    m_confirmation->setText(QStringLiteral("Factory Set requires Coupla to quit.\nThe last configuration is deleted "
                                           "with it:\nthe next start restores no connections.\nContinue?"));
    connect(m_confirmation->buttonOk, &QPushButton::clicked, this,
            &CorePropertiesDialogImplementation::factoryResetOk);
}

// Both observers hold a plain pointer to this object, so they are released here, while the maps
// and lists that their events touch still exist.
CorePropertiesDialogImplementation::~CorePropertiesDialogImplementation() {
    delete m_confirmation;
    m_propertiesObserver.reset();
    m_deviceObserver.reset();
}

void CorePropertiesDialogImplementation::generateChannelConfigurationsComboBox(unsigned maximum,
                                                                             std::vector<unsigned>& configurations,
                                                                             QComboBox* list, unsigned reserved) {
    generateChannelConfigurationsComboBox(maximum, configurations, list, reserved, 2);
}

// Fills list and configurations in one pass, so that row i stands for configurations[i]. With
// channelStep 8, a maximum of 20 gives 8 and 16, and a maximum of 6 gives the single item "1
// Channel". channelStep must be above 0, or the loop would not advance.
void CorePropertiesDialogImplementation::generateChannelConfigurationsComboBox(unsigned maximum,
                                                                             std::vector<unsigned>& configurations,
                                                                             QComboBox* list, unsigned reserved,
                                                                             unsigned channelStep) {
    std::cout << "generateChannelConfigurationsComboBox - maxChannels " << maximum << '\n';
    list->clear();
    configurations.clear();
    // The subtraction is unsigned, so reserved must not exceed maximum; a larger one would wrap
    // round to a huge count.
    const unsigned available = maximum - reserved;
    if (available < channelStep) {
        configurations.push_back(1);
        list->addItem(QStringLiteral("1 Channel"));
        return;
    }
    for (unsigned n = channelStep; n <= available; n += channelStep) {
        configurations.push_back(n);
        list->addItem(QString::number(n) + QStringLiteral(" Channels"));
    }
}

void CorePropertiesDialogImplementation::setSelectedChannelConfiguration(std::vector<unsigned>& configurations,
                                                                        QComboBox* list, unsigned count) {
    if (configurations.empty()) return;
    // Starts from the last row, which stays when no count matches. With configurations 2, 4 and 6,
    // a count of 4 selects row 1, and a count of 5 selects row 2.
    int index = static_cast<int>(configurations.size()) - 1;
    for (std::size_t i = 0; i < configurations.size(); ++i) {
        if (configurations[i] == count) {
            index = static_cast<int>(i);
            break;
        }
    }
    list->setCurrentIndex(index);
}

void CorePropertiesDialogImplementation::setSelectedOutputChanConfig() {
    setSelectedChannelConfiguration(m_outputConfigurations, m_outputList, analogSelected(m_outputMap));
}

void CorePropertiesDialogImplementation::setSelectedInputChanConfig() {
    setSelectedChannelConfiguration(m_inputConfigurations, m_inputList, analogSelected(m_inputMap));
}

// The index is used unchecked: both callers have already compared it with the size of the same
// vector.
void CorePropertiesDialogImplementation::channelsSelected(ChannelMap& map,
                                                         const std::vector<unsigned>& configurations, int index) {
    ignoringFailure([&] { map.setSelChanCount(kAnalogType, configurations[static_cast<std::size_t>(index)]); });
}

// Writes the choice, then replaces the map with a fresh reading. If that reading throws, the
// assignment does not take place and the row is set from the map already held. An index outside
// the configurations, such as -1 for no row, is dropped before anything is written.
void CorePropertiesDialogImplementation::inputChannelsSelected(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= m_inputConfigurations.size()) return;
    channelsSelected(m_inputMap, m_inputConfigurations, index);
    // The device's own answer: a refused write shows the earlier choice again.
    ignoringFailure([&] { m_inputMap = ChannelMap(true, m_device, "audioInputChanMask", "selInputChanMask",
                                                  "inputConnectionOrder"); });
    setSelectedInputChanConfig();
}

// The output counterpart of inputChannelsSelected, with the same order of writing, reading again
// and selecting.
void CorePropertiesDialogImplementation::outputChannelsSelected(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= m_outputConfigurations.size()) return;
    channelsSelected(m_outputMap, m_outputConfigurations, index);
    ignoringFailure([&] { m_outputMap = ChannelMap(false, m_device, "audioOutputChanMask", "selOutputChanMask",
                                                   "outputConnectionOrder"); });
    setSelectedOutputChanConfig();
}

void CorePropertiesDialogImplementation::setDeviceName() {
    ignoringFailure([&] {
        const QString name = QString::fromStdString(m_device->getNameString(VelmorTarn::kNameStringNickName));
        // setText moves the cursor to the end and clears the selection and the undo history, so it
        // is called only when the text differs.
        if (m_nameField->text() != name) m_nameField->setText(name);
    });
}

// A name that is too long is reported by nameFitsTheDevice and not written; the field keeps the
// text.
void CorePropertiesDialogImplementation::deviceNameEditDone(const QString& text) {
    // The enabler keeps its texts in UTF-8: any other encoding would make the saved configuration unreadable.
    const std::string name = text.toStdString();
    if (nameFitsTheDevice(m_device, name)) writeName(name);
}

void CorePropertiesDialogImplementation::writeName(const std::string& name) {
    ignoringFailure([&] { m_device->setNameString(VelmorTarn::kNameStringNickName, name); });
}

// Only the value 2 switches Identify on; 0, and likewise 1, sends "Off".
void CorePropertiesDialogImplementation::identifyToggled(int state) {
    ignoringFailure([&] { m_device->setHALProperty("Identify", state == kToggleOn ? "On" : "Off"); });
}

void CorePropertiesDialogImplementation::switchIdentifyOff() {
    // Without the button, or with it already up, nothing is sent. This lets closeButtonClicked and
    // dialogClosing both call the method during one closing without a second "Off".
    if (m_identify == nullptr || !m_identify->isChecked()) return;
    // Switching the button off sends "Off" through identifyToggled, once.
    m_identify->setChecked(false);
}

void CorePropertiesDialogImplementation::closeButtonClicked() {
    // The name is copied before the window closes, so the text written afterwards is the very text
    // that was checked.
    const std::string name = m_nameField->text().toStdString();
    if (!nameFitsTheDevice(m_device, name)) {
        // The dialog stays, the name chosen in its field, for a shorter one; nothing is written.
        m_nameField->setFocus();
        m_nameField->selectAll();
        return;
    }
    // Closed first, as the form closed itself before: its closing switches Identify off.
    m_nameField->window()->close();
    writeName(name);
    switchIdentifyOff();
}

// The confirmation is a window of its own and would otherwise stay on screen after the form has
// gone, with its OK button still able to start Factory Set.
void CorePropertiesDialogImplementation::dialogClosing() {
    m_confirmation->close();
    switchIdentifyOff();
}

// show() returns at once; the reset itself starts only when the confirmation's OK button calls
// factoryResetOk.
void CorePropertiesDialogImplementation::resetFactoryDefault() { m_confirmation->show(); }

// Runs four steps in order and stops at the first that fails, so the application quits only after
// all of them have succeeded. Earlier steps are not undone: if disconnecting fails, the last
// configuration is already discarded and "InhibitAutoSave" is already "1".
void CorePropertiesDialogImplementation::factoryResetOk() {
    m_confirmation->accept();
    // Each step may fail after earlier ones have discarded or disconnected: the user is told which one did, and
    // the application keeps running.
    const auto step = [](const char* what, const std::function<void()>& body) {
        std::string detail;
        try {
            body();
            return true;
        } catch (ETarnCode code) {
            detail = "Error " + std::to_string(code);
        } catch (const std::exception& failure) {
            detail = failure.what();
        }
        platform::Question question;
        question.caption = "Factory Set";
        question.text = std::string("Factory Set failed while ") + what + ".";
        question.detail = detail;
        question.icon = platform::AlertIcon::Stop;
        question.choices = {{"OK"}};
        question.defaultChoice = 0;
        question.cancelChoice = 0;
        platform::Ask(question);
        return false;
    };
    if (!step("discarding the last configuration",
              [&] { m_device->getBusManager()->getItCMS()->discardLastConfiguration(); }))
        return;
    // This comes before disconnectAll, so that saving is already inhibited when the connections
    // go.
    if (!step("keeping the configuration from being saved",
              [&] { m_properties->setValue("InhibitAutoSave", "1"); }))
        return;
    std::cout << "Disconnecting all devices" << '\n';
    if (!step("disconnecting all devices", [&] { m_device->getBusManager()->getItCMS()->disconnectAll(); })) return;
    if (!step("restoring the default parameters", [&] { m_device->setHALProperty("RecoverDefParams", "On"); }))
        return;
    std::cout << "Restored default parameters" << '\n';
    // exit() only asks the event loop to end with code 0 and then returns, so this slot still
    // finishes normally.
    QCoreApplication::exit(0);
}

// The lock disables both lists, while the forced maximum disables only the output list. The
// constructor calls this once for the starting state, and the observer calls it after each change.
void CorePropertiesDialogImplementation::applicationPropertiesChange() {
    const bool locked = propertyIsSet(m_properties, "DisableChanSelectionControls");
    const bool outputForced = propertyIsSet(m_properties, "ForceMaxDeviceOutputChannels");
    m_inputList->setEnabled(!locked);
    m_outputList->setEnabled(!locked && !outputForced);
}

// Both maps are read anew first, since the maxima and the selected counts below come from them.
void CorePropertiesDialogImplementation::deviceStateChange() {
    std::cout << "CorePropertiesDialogImplementation::deviceStateChange() called" << '\n';
    m_inputMap = ChannelMap(true, m_device, "audioInputChanMask", "selInputChanMask", "inputConnectionOrder");
    m_outputMap = ChannelMap(false, m_device, "audioOutputChanMask", "selOutputChanMask", "outputConnectionOrder");
    const unsigned inputMaximum = analogMaximum(m_inputMap);
    const unsigned outputMaximum = analogMaximum(m_outputMap);
    // A list is rebuilt only when its maximum has changed. With a step of 2, going from 8 to 6
    // rebuilds it as 2, 4 and 6; with the maximum still 8, the items stay and only the selected
    // row is set again.
    if (inputMaximum != m_inputMaximum) {
        generateChannelConfigurationsComboBox(inputMaximum, m_inputConfigurations, m_inputList, 0, m_channelStep);
        m_inputMaximum = inputMaximum;
    }
    if (outputMaximum != m_outputMaximum) {
        generateChannelConfigurationsComboBox(outputMaximum, m_outputConfigurations, m_outputList, 0, m_channelStep);
        m_outputMaximum = outputMaximum;
    }
    setSelectedOutputChanConfig();
    setSelectedInputChanConfig();
    setDeviceName();
}

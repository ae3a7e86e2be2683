/*
 * Fills the RJ6 dialog's two channel lists and carries a picked item to the device. Beside each
 * list runs a vector of analog counts with the same indexes, and an item's distance from the end
 * tells whether digital and ADAT channels are added. A pick goes from the slot through choose to
 * the channel map, then the core re-reads the device and the list is set to what the map reports.
 * A device change ends the same way, after a list whose analog maximum moved has been rebuilt.
 */
#include "RJ6PropertiesPlugin.h"

#include <exception>
#include <iostream>

#include "ITarnBusManager.h"
#include "ITarnDevice.h"
#include "MacTypes.h"

namespace rj6 {
namespace {

constexpr char kDigitalType = 'S';
constexpr char kAdatType = 'D';

// A device without digital or ADAT channels has none selected.
unsigned selectedOf(ChannelMap& map, char type) {
    try {
        // The missing type has to be caught here: let out, it would end showSelection before any
        // item is set, even though the analog count is known.
        return map.getSelChanCount(type);
    } catch (const ChannelMap::EInvalidChanType&) {
        return 0;
    }
}

}  // namespace

PropertiesDialogImplementation::PropertiesDialogImplementation(PropertiesDialog* form,
                                                               VelmorTarn::ITarnDevice* device,
                                                               VelmorTarn::IApplicationProperties* properties)
    : WordClockTransitionControl(device, form->wordClockTransSpeedComboBox),
      m_device(device),
      m_form(form),
      m_core(form->outputChannels, form->inputChannels, form->deviceName, form->factoryReset, form->closeButton,
             form->identifyButton, device, properties) {
    // Created in the body, when m_core already exists. deviceStateChange needs the core to have
    // handled a change first, because it overwrites items the core has put in.
    m_deviceObserver = std::make_unique<DevStateChangeObserver>(this, device->getStateChageSubject());
    // A null signal and a null slot match everything, so each connection from this list to m_core
    // goes. Otherwise the core would act on the same pick as the slots connected below.
    disconnect(form->inputChannels, nullptr, &m_core, nullptr);
    disconnect(form->outputChannels, nullptr, &m_core, nullptr);
    connect(form, &PropertiesDialog::closing, &m_core, &CorePropertiesDialogImplementation::dialogClosing);
    // activated comes from the user's pick and not from setCurrentIndex, so showing the device's
    // selection does not call the slot again.
    connect(form->inputChannels, qOverload<int>(&QComboBox::activated), this,
            &PropertiesDialogImplementation::inputChannelsSelected);
    connect(form->outputChannels, qOverload<int>(&QComboBox::activated), this,
            &PropertiesDialogImplementation::outputChannelsSelected);
    m_inputMaximum = guiplugins::analogMaximum(m_core.inputChannelMap());
    m_outputMaximum = guiplugins::analogMaximum(m_core.outputChannelMap());
    const bool upTo48k = sampleRateUpTo48k();
    generateChannelConfigurationsComboBox(m_inputMaximum, m_inputConfigurations, form->inputChannels, 0, upTo48k);
    generateChannelConfigurationsComboBox(m_outputMaximum, m_outputConfigurations, form->outputChannels, 0, upTo48k);
    // Selections come after the lists are filled: with an empty vector
    // setSelectedChannelConfiguration returns without doing anything.
    setSelectedOutputChanConfig();
    setSelectedInputChanConfig();
    setwordClockTransitionSpeed();
}

PropertiesDialogImplementation::~PropertiesDialogImplementation() { m_deviceObserver.reset(); }

bool PropertiesDialogImplementation::sampleRateUpTo48k() {
    try {
        // Exactly 48000 still counts as up to 48 kHz, and so does a rate that cannot be read, so
        // the lists get built either way.
        return m_device->getBusManager()->getSampleRate() <= 48000;
    } catch (ETarnCode) {
    } catch (const std::exception&) {
    }
    return true;
}

void PropertiesDialogImplementation::generateChannelConfigurationsComboBox(unsigned maximum,
                                                                         std::vector<unsigned>& configurations,
                                                                         QComboBox* list, unsigned reserved, bool) {
    std::cout << "generateChannelConfigurationsComboBox - maxChannels " << maximum << '\n';
    // List and vector are emptied and filled together, since an index in one is used in the other.
    // Clearing also loses the selection, so callers set it again afterwards.
    list->clear();
    configurations.clear();
    // reserved must not exceed maximum, or the unsigned difference wraps to a huge count. The
    // calls here pass 0.
    const unsigned available = maximum - reserved;
    if (available < 2) {
        configurations.push_back(1);
        list->addItem(QStringLiteral("1 Ch. Analog"));
    } else {
        // A maximum of 6 gives the counts 2, 4, 6, 6, 6, the last two for the items with DIGITAL
        // and with ADAT. An odd maximum of 5 gives 2, 4, 5, 5, so 5 appears only in those two.
        for (unsigned n = 2; n <= available; n += 2) {
            configurations.push_back(n);
            list->addItem(QString::number(n) + QStringLiteral(" Ch. Analog"));
        }
    }
    configurations.push_back(available);
    list->addItem(QString::number(available) + QStringLiteral(" Ch. Analog + DIGITAL"));
    configurations.push_back(available);
    list->addItem(QString::number(available) + QStringLiteral(" Ch. Analog + DIGITAL + ADAT"));
}

void PropertiesDialogImplementation::setSelectedChannelConfiguration(std::vector<unsigned>& configurations,
                                                                    QComboBox* list, unsigned analog,
                                                                    bool adatSelected, bool digitalSelected, bool) {
    if (configurations.empty()) return;
    const int last = static_cast<int>(configurations.size()) - 1;
    // ADAT is tested first because the last item stands for both extras. With counts 2, 4, 6, 6,
    // 6, ADAT gives index 4, digital alone index 3.
    if (adatSelected) {
        list->setCurrentIndex(last);
        return;
    }
    if (digitalSelected) {
        list->setCurrentIndex(last > 0 ? last - 1 : 0);
        return;
    }
    CorePropertiesDialogImplementation::setSelectedChannelConfiguration(configurations, list, analog);
}

void PropertiesDialogImplementation::showSelection(ChannelMap& map, std::vector<unsigned>& configurations,
                                                   QComboBox* list) {
    // All three counts are read before the list is touched, so a failed read leaves it on its
    // current item.
    try {
        const unsigned analog = selectedOf(map, guiplugins::kAnalogType);
        const unsigned digital = selectedOf(map, kDigitalType);
        const unsigned adat = selectedOf(map, kAdatType);
        setSelectedChannelConfiguration(configurations, list, analog, adat != 0, digital != 0, true);
    } catch (ETarnCode) {
    } catch (const std::exception&) {
    }
}

void PropertiesDialogImplementation::setSelectedOutputChanConfig() {
    showSelection(m_core.outputChannelMap(), m_outputConfigurations, m_form->outputChannels);
}

void PropertiesDialogImplementation::setSelectedInputChanConfig() {
    showSelection(m_core.inputChannelMap(), m_inputConfigurations, m_form->inputChannels);
}

void PropertiesDialogImplementation::choose(ChannelMap& map, const std::vector<unsigned>& configurations,
                                            int index) {
    const std::size_t count = configurations.size();
    const auto at = static_cast<std::size_t>(index);
    try {
        // With five items, index 2 gives 4 >= 5 and stays analog, index 3 adds digital, index 4
        // adds digital and ADAT. Adding to the index instead of subtracting from count avoids
        // unsigned wrap in short lists. Both maxima are read before the first set, so a failure
        // here changes nothing in the map.
        const unsigned digital = at + 2 >= count ? map.getMaxChanCount(kDigitalType) : 0;
        const unsigned adat = at + 1 == count ? map.getMaxChanCount(kAdatType) : 0;
        map.setSelChanCount(guiplugins::kAnalogType, configurations[at]);
        map.setSelChanCount(kDigitalType, digital);
        map.setSelChanCount(kAdatType, adat);
    } catch (ETarnCode) {
    } catch (const std::exception&) {
    }
}

void PropertiesDialogImplementation::inputChannelsSelected(int index) {
    // choose indexes the vector unchecked, so the range is settled here, before the cast could
    // turn a negative index into a huge one.
    if (index < 0 || static_cast<std::size_t>(index) >= m_inputConfigurations.size()) return;
    choose(m_core.inputChannelMap(), m_inputConfigurations, index);
    // The device's own answer, as the core reads it.
    m_core.deviceStateChange();
    setSelectedInputChanConfig();
}

void PropertiesDialogImplementation::outputChannelsSelected(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= m_outputConfigurations.size()) return;
    choose(m_core.outputChannelMap(), m_outputConfigurations, index);
    m_core.deviceStateChange();
    setSelectedOutputChanConfig();
}

void PropertiesDialogImplementation::deviceStateChange() {
    const unsigned inputMaximum = guiplugins::analogMaximum(m_core.inputChannelMap());
    const unsigned outputMaximum = guiplugins::analogMaximum(m_core.outputChannelMap());
    // The core rebuilt a list whose maximum changed with its own items: this dialog's replace them.
    if (inputMaximum != m_inputMaximum) {
        generateChannelConfigurationsComboBox(inputMaximum, m_inputConfigurations, m_form->inputChannels, 0,
                                              sampleRateUpTo48k());
        m_inputMaximum = inputMaximum;
    }
    if (outputMaximum != m_outputMaximum) {
        generateChannelConfigurationsComboBox(outputMaximum, m_outputConfigurations, m_form->outputChannels, 0,
                                              sampleRateUpTo48k());
        m_outputMaximum = outputMaximum;
    }
    // Done even when no list was rebuilt, as the selected channels can change while the maximum
    // stays the same.
    setSelectedOutputChanConfig();
    setSelectedInputChanConfig();
    setwordClockTransitionSpeed();
}

}  // namespace rj6

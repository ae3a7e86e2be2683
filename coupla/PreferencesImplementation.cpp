/*
 * Keeps the two lists of the Preferences form in step with the bus container. populate() rebuilds
 * both from the container, at construction and on every bus change, while sampleRateActivated()
 * and clockSource() carry the person's choice the other way. A position in a list means something
 * only through m_rates or m_clockSources, so each of these has to be rebuilt together with its
 * list. The lock of the lists follows the container's preset state and can change without the
 * lists being filled again.
 */
#include "PreferencesImplementation.h"

#include <algorithm>
#include <exception>
#include <iostream>
#include <string>

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRect>

#include "CTarnBusContainer.h"
#include "ConnectionMenu.h"
#include "EventGuard.h"
#include "ITarnDevice.h"
#include "Preferences.h"
#include "WarningDialogImplementation.h"

namespace {

constexpr int kInternalClockIndex = 0;
constexpr int kExternalClockIndex = 1;
// The note under the lists, left of "Done": the form's free room below its group box.
constexpr QRect kPresetNoteGeometry(10, 122, 252, 56);

// Why the lists are locked: a preset sets the rate and the clock source, and which way leads out of it.
QString presetNoteText(const QString& presetName) {
    // An empty name makes the note begin "The template loaded sets the sample rate and clock
    // source."
    const QString by = presetName.isEmpty() ? PreferencesImplementation::tr("The template loaded")
                                            : PreferencesImplementation::tr("The preset \"%1\"").arg(presetName);
    return by + PreferencesImplementation::tr(" sets the sample rate and clock source. To change them, choose "
                                              "Devices > Disconnect all.");
}

}  // namespace

// The order here is the order of the list on the form. m_numSampleRates bounds the loop over this
// array, so the two have to change together.
const UInt32 PreferencesImplementation::m_sampleRates[] = {44100, 48000, 88200, 96000};
const int PreferencesImplementation::m_numSampleRates = 4;

void PreferencesImplementation::BusEventObserver::event() { m_owner->busChangeEvent(); }

PreferencesImplementation::PreferencesImplementation(Preferences* form, CTarnBusContainer* busContainer)
    : QObject(nullptr),
      m_form(form),
      m_busContainer(busContainer),
      m_presetNote(new QLabel(form)),
      m_busEventObserver(&busContainer->m_busChangeMux, this) {
    if (m_form->okButton->focusPolicy() != Qt::StrongFocus) m_form->okButton->setFocusPolicy(Qt::StrongFocus);
    m_presetNote->setObjectName(QStringLiteral("presetNote"));
    m_presetNote->setGeometry(kPresetNoteGeometry);
    m_presetNote->setWordWrap(true);
    m_presetNote->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_presetNote->hide();
    connect(m_busContainer, &CTarnBusContainer::presetStateChanged, this,
            [this] { runGuarded([this] { setUpControls(); }); });
    populate();
    // QComboBox emits activated only for a choice the person makes, so the setCurrentIndex calls
    // made while the lists are filled do not come back as changes to the network.
    connect(m_form->sampleRate, &QComboBox::activated, this,
            [this](int index) { runGuarded([this, index] { sampleRateActivated(index); }); });
    connect(m_form->clockSource, &QComboBox::activated, this,
            [this](int index) { runGuarded([this, index] { clockSource(index); }); });
}

void PreferencesImplementation::busChangeEvent() { populate(); }

// Index 0 stands for the computer and index 1 for "External", the first other device that is not
// hidden. Further devices get positions in m_clockSources but no entry in the list: with the
// computer and the devices A and B, the map holds 0, 1 and 2, while the list shows two entries and
// "External" means A.
void PreferencesImplementation::populate() {
    m_form->clockSource->clear();
    m_clockSources.clear();
    m_form->clockSource->addItem(tr("Internal (Mac)"));

    std::vector<VelmorTarn::ITarnDevice*> devices;
    m_busContainer->getAllDevices(devices);
    VelmorTarn::ITarnDevice* master = m_busContainer->getClockMaster();
    // "External" is assumed until the computer's streaming driver turns out to be the clock
    // master.
    int selected = kExternalClockIndex;
    int next = kExternalClockIndex;
    // The devices the Devices menu leaves out stand for no clock source either.
    for (VelmorTarn::ITarnDevice* device : devices) {
        if (device->isStreamingDriver()) {
            // Only the first streaming driver takes index 0; a further one is passed over.
            if (m_clockSources.count(kInternalClockIndex) != 0) continue;
            m_clockSources[kInternalClockIndex] = device;
            if (device == master) selected = kInternalClockIndex;
        } else if (device->getHALID().modelID != ConnectionMenu::c_hiddenModelID) {
            // next still has its starting value only at the first other device, so "External" is
            // added once.
            if (next == kExternalClockIndex) m_form->clockSource->insertItem(kExternalClockIndex, tr("External"));
            m_clockSources[next++] = device;
        }
    }
    // With the computer alone in the list, index 1 has no entry and the list stays on its first
    // one. m_selectedClock still records 1, so picking the computer is then carried out, if its
    // driver is in the map, and not taken for the choice already made.
    if (selected < m_form->clockSource->count()) m_form->clockSource->setCurrentIndex(selected);
    m_selectedClock = selected;

    std::vector<UInt32> rates;
    try {
        rates = m_busContainer->getSelectableSampleRates();
    } catch (...) {
        std::cout << "PreferencesImplementation::busChangeEvent(): error getting available sample rates." << std::endl;
        // An empty vector makes setAvailableSampleRates() offer all four rates, so a failed query
        // does not leave the list empty.
        rates.clear();
    }
    // The rates come first, because setSelectedSampleRate() looks the current rate up in m_rates.
    setAvailableSampleRates(rates);
    setSelectedSampleRate();
    setUpControls();
}

void PreferencesImplementation::setAvailableSampleRates(std::vector<UInt32> rates) {
    m_form->sampleRate->clear();
    m_rates.clear();
    for (int i = 0; i < m_numSampleRates; ++i) {
        const UInt32 rate = m_sampleRates[i];
        const bool offered = rates.empty() || std::find(rates.begin(), rates.end(), rate) != rates.end();
        std::cout << "PreferencesImplementation::setAvailableSampleRates - rate " << rate
                  << (offered ? " available" : " not available") << std::endl;
        if (!offered) continue;
        m_form->sampleRate->addItem(QString::number(rate));
        // Added in step with the list entry: if only 48000 and 96000 are selectable, index 1 of
        // both means 96000.
        m_rates.push_back(rate);
    }
}

void PreferencesImplementation::setSelectedSampleRate() {
    const UInt32 current = m_busContainer->getSampleRate();
    const auto found = std::find(m_rates.begin(), m_rates.end(), current);
    if (found == m_rates.end()) {
        sampleRateActivated(0);
        return;
    }
    m_selectedRate = static_cast<int>(found - m_rates.begin());
    m_form->sampleRate->setCurrentIndex(m_selectedRate);
}

void PreferencesImplementation::sampleRateActivated(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= m_rates.size() || index == m_selectedRate) return;
    m_busContainer->setSampleRate(m_rates[static_cast<std::size_t>(index)]);
    // Recorded only after setSampleRate() has returned; if that throws, the old index stays and
    // the same choice can be tried again.
    m_selectedRate = index;
}

void PreferencesImplementation::wordSizeActivated(int) {}

void PreferencesImplementation::setUpControls() {
    const bool enabled = !m_busContainer->isPresetLoaded();
    m_form->sampleRate->setEnabled(enabled);
    m_form->clockSource->setEnabled(enabled);
    m_presetNote->setText(enabled ? QString() : presetNoteText(m_busContainer->presetName()));
    m_presetNote->setVisible(!enabled);
}

void PreferencesImplementation::clockSource(int index) {
    // An index without a device behind it is ignored, which also keeps the at() below from
    // throwing.
    if (index == m_selectedClock || m_clockSources.count(index) == 0) return;
    const QString caption = tr("Failed to set clock source");
    const QString failed = tr("Failed to set the selected device as the clock source: ");
    try {
        m_busContainer->setClockMaster(m_clockSources.at(index));
        // Read after the new master is set, so that the list shows the rates selectable under it.
        // Unlike in populate(), a failure of this query is reported to the person, under the same
        // caption as a failure to set the master.
        setAvailableSampleRates(m_busContainer->getSelectableSampleRates());
        setSelectedSampleRate();
        setUpControls();
        // Set last, so a failure in any step above leaves the earlier selection on record.
        m_selectedClock = index;
    } catch (const std::exception& e) {
        const std::string text = e.what();
        WarningDialogImplementation::createWarningDialog(caption)->addMessage(
            failed + (text.empty() ? tr("unknown error.") : QString::fromStdString(text)));
    } catch (...) {
        WarningDialogImplementation::createWarningDialog(caption)->addMessage(failed + tr("unknown error."));
    }
}

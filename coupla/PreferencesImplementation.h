// What the Preferences form does: it offers the sample rates the network can run at and the word-clock sources
// (the computer, or the first other device as "External"), applies the person's choice through the bus container
// and fills itself again after every bus change.
#pragma once

#include <map>
#include <vector>

#include <QObject>

#include "MacTypes.h"
#include "Subject.h"

namespace VelmorTarn {
class ITarnDevice;
}

class CTarnBusContainer;
class Preferences;
class QLabel;

class PreferencesImplementation : public QObject {
    Q_OBJECT

public:
    // Registers for bus changes behind the container's other observers and fills the form.
    PreferencesImplementation(Preferences* form, CTarnBusContainer* busContainer);
    ~PreferencesImplementation() override = default;
    PreferencesImplementation(const PreferencesImplementation&) = delete;
    PreferencesImplementation& operator=(const PreferencesImplementation&) = delete;

    class BusEventObserver : public VelmorTarn::Observer {
    public:
        BusEventObserver(VelmorTarn::Subject* subject, PreferencesImplementation* owner)
            : Observer(subject, true), m_owner(owner) {}
        void event() override;

    private:
        PreferencesImplementation* m_owner;
    };

    static const UInt32 m_sampleRates[];
    static const int m_numSampleRates;

    void busChangeEvent();
    // Offers each of the four rates that rates holds, or all four when rates is empty.
    void setAvailableSampleRates(std::vector<UInt32> rates);
    // Selects the network's rate; a rate not offered is replaced by the first one offered.
    void setSelectedSampleRate();
    // Both lists are locked while a multi-device preset holds, and a note under them says why and how to change
    // them; the lock follows the preset as it holds or is withdrawn, also while the form is open.
    void setUpControls();

    const std::vector<UInt32>& offeredRates() const { return m_rates; }
    const std::map<int, VelmorTarn::ITarnDevice*>& clockSources() const { return m_clockSources; }

public slots:
    void sampleRateActivated(int index);
    void wordSizeActivated(int index);
    void clockSource(int index);
    void populate();

private:
    Preferences* m_form;
    CTarnBusContainer* m_busContainer;
    // The note that says why the lists are locked (a child of the form, "presetNote"); hidden otherwise.
    QLabel* m_presetNote;
    std::vector<UInt32> m_rates;
    std::map<int, VelmorTarn::ITarnDevice*> m_clockSources;
    BusEventObserver m_busEventObserver;
    int m_selectedRate = 0;
    int m_selectedClock = 0;
};

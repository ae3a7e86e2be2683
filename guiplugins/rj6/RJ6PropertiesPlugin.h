// The RJ6's property dialog: name, channel lists whose last two items add the digital ("S") and ADAT ("D")
// channels to the analog ones, word-clock transition speed, Identify and Factory Set.
#pragma once

#include <vector>

#include "CHALGUIPlugin.h"
#include "CorePropertiesDialogImplementation.h"
#include "PropertiesForm.h"
#include "WordClockTransitionControl.h"
#include "ui_RJ6PropertiesDialog.h"

namespace rj6 {

class PropertiesDialog : public guiplugins::GeneratedPropertiesForm<Ui::RJ6PropertiesDialog> {
    Q_OBJECT

public:
    PropertiesDialog(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                     Qt::WindowFlags flags = Qt::WindowFlags())
        : GeneratedPropertiesForm(parent, name, modal, flags, "PropertiesDialog") {}
};

// The core's name, Identify, Close, Factory Set and enablement, with this dialog's own lists: the core's list
// handling is replaced once the core is built, and this object's device observer runs after the core's.
class PropertiesDialogImplementation : public guiplugins::WordClockTransitionControl {
    Q_OBJECT

public:
    class DevStateChangeObserver : public VelmorTarn::Observer {
    public:
        DevStateChangeObserver(PropertiesDialogImplementation* owner, VelmorTarn::Subject* subject)
            : Observer(subject, true), m_owner(owner) {}
        void event() override { m_owner->deviceStateChange(); }

    private:
        PropertiesDialogImplementation* m_owner;
    };

    PropertiesDialogImplementation(PropertiesDialog* form, VelmorTarn::ITarnDevice* device,
                                   VelmorTarn::IApplicationProperties* properties);
    ~PropertiesDialogImplementation() override;

    // Analog items of 2, 4, 6... (one "1 Ch. Analog" below 2), then the analog count with DIGITAL and with
    // DIGITAL + ADAT. The sample rate does not change the items.
    static void generateChannelConfigurationsComboBox(unsigned maximum, std::vector<unsigned>& configurations,
                                                      QComboBox* list, unsigned reserved, bool upTo48k);
    // "D" selected: the last item; "S" selected: the second-to-last; else the analog count's item or the last.
    static void setSelectedChannelConfiguration(std::vector<unsigned>& configurations, QComboBox* list,
                                                unsigned analog, bool adatSelected, bool digitalSelected, bool);
    void setSelectedInputChanConfig();
    void setSelectedOutputChanConfig();
    void deviceStateChange();

public slots:
    void inputChannelsSelected(int index);
    void outputChannelsSelected(int index);

private:
    bool sampleRateUpTo48k();
    void showSelection(ChannelMap& map, std::vector<unsigned>& configurations, QComboBox* list);
    void choose(ChannelMap& map, const std::vector<unsigned>& configurations, int index);

    VelmorTarn::ITarnDevice* m_device;
    PropertiesDialog* m_form;
    CorePropertiesDialogImplementation m_core;
    std::vector<unsigned> m_inputConfigurations;
    std::vector<unsigned> m_outputConfigurations;
    unsigned m_inputMaximum = 0;
    unsigned m_outputMaximum = 0;
    std::unique_ptr<DevStateChangeObserver> m_deviceObserver;
};

using Traces = guiplugins::QD4Traces;

using CHALGUIPlugin = guiplugins::CHALGUIPlugin<PropertiesDialog, PropertiesDialogImplementation, Traces>;

}  // namespace rj6

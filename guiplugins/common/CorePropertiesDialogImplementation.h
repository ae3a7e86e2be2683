// What every property dialog shares: the device's name, the lists of analog channel configurations in both
// directions, Identify, Close and Factory Set with its confirmation. Close writes the name and closes the dialog; a
// name longer than the device keeps is refused with a message, and the dialog stays for a shorter one. It follows
// the device's state changes and the application properties for as long as it lives. The widgets belong to the
// form, which outlives the core.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <QObject>

#include "ChannelMap.h"
#include "Subject.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class WarningDialog;

namespace VelmorTarn {
class ITarnDevice;
class IApplicationProperties;
}  // namespace VelmorTarn

class CorePropertiesDialogImplementation : public QObject {
    Q_OBJECT

public:
    class DevStateChangeObserver : public VelmorTarn::Observer {
    public:
        DevStateChangeObserver(CorePropertiesDialogImplementation* owner, VelmorTarn::Subject* subject)
            : Observer(subject, true), m_owner(owner) {}
        void event() override { m_owner->deviceStateChange(); }

    private:
        CorePropertiesDialogImplementation* m_owner;
    };

    class AppPropertiesObserver : public VelmorTarn::Observer {
    public:
        AppPropertiesObserver(CorePropertiesDialogImplementation* owner, VelmorTarn::Subject* subject)
            : Observer(subject, false), m_owner(owner) {}
        void event() override { m_owner->applicationPropertiesChange(); }

    private:
        CorePropertiesDialogImplementation* m_owner;
    };

    // identify may be null. The lists offer multiples of channelStep (the ZK16 card works in eights). Throws when
    // a channel map cannot be read from the device.
    CorePropertiesDialogImplementation(QComboBox* outputList, QComboBox* inputList, QLineEdit* nameField,
                                       QPushButton* factorySet, QPushButton* closeButton, QPushButton* identify,
                                       VelmorTarn::ITarnDevice* device, VelmorTarn::IApplicationProperties* properties,
                                       unsigned channelStep = 2);
    ~CorePropertiesDialogImplementation() override;

    void applicationPropertiesChange();
    virtual void deviceStateChange();
    void setDeviceName();
    void setSelectedInputChanConfig();
    void setSelectedOutputChanConfig();
    // Items of 2, 4, 6... channels up to maximum - reserved (an odd last channel is left out); one item "1
    // Channel" when that is 0 or 1.
    static void generateChannelConfigurationsComboBox(unsigned maximum, std::vector<unsigned>& configurations,
                                                      QComboBox* list, unsigned reserved);
    // The same in steps of channelStep: one item "1 Channel" while fewer channels than a step remain.
    static void generateChannelConfigurationsComboBox(unsigned maximum, std::vector<unsigned>& configurations,
                                                      QComboBox* list, unsigned reserved, unsigned channelStep);
    // The first item of that count, else the last; nothing without configurations.
    static void setSelectedChannelConfiguration(std::vector<unsigned>& configurations, QComboBox* list,
                                                unsigned count);

    WarningDialog* confirmationDialog() const { return m_confirmation; }
    // The device's input channels as last read, for the dialogs that work on more types than the analog one.
    ChannelMap& inputChannelMap() { return m_inputMap; }
    ChannelMap& outputChannelMap() { return m_outputMap; }

public slots:
    void inputChannelsSelected(int index);
    void outputChannelsSelected(int index);
    void deviceNameEditDone(const QString& text);
    void resetFactoryDefault();
    void factoryResetOk();
    void dialogClosing();
    void identifyToggled(int state);
    void closeButtonClicked();

private:
    // Writes the name (UTF-8) to the device; a failure leaves the device's own.
    void writeName(const std::string& name);
    void channelsSelected(ChannelMap& map, const std::vector<unsigned>& configurations, int index);
    void switchIdentifyOff();

    VelmorTarn::ITarnDevice* m_device;
    VelmorTarn::IApplicationProperties* m_properties;
    std::vector<unsigned> m_inputConfigurations;
    std::vector<unsigned> m_outputConfigurations;
    unsigned m_inputMaximum = 0;
    unsigned m_outputMaximum = 0;
    QComboBox* m_outputList;
    QComboBox* m_inputList;
    QLineEdit* m_nameField;
    QPushButton* m_factorySet;
    QPushButton* m_closeButton;
    QPushButton* m_identify;
    unsigned m_channelStep;
    ChannelMap m_inputMap;
    ChannelMap m_outputMap;
    std::unique_ptr<DevStateChangeObserver> m_deviceObserver;
    std::unique_ptr<AppPropertiesObserver> m_propertiesObserver;
    WarningDialog* m_confirmation = nullptr;
};

namespace guiplugins {

// The analog channel type the lists work on.
inline constexpr char kAnalogType = 'A';

// True when the application property is set: exactly "1". No properties: not set.
bool propertyIsSet(VelmorTarn::IApplicationProperties* properties, const std::string& key);
// Whether a multi-device preset locks the channel controls ("DisableChanSelectionControls" "1"), with the value
// traced as the monitoring switch's enablement reads it.
bool channelSelectionLocked(VelmorTarn::IApplicationProperties* properties);
// The word-clock transition speed list ("Slow" 0, "Fast" 1) over "DetectionFastFlag".
void showWordClockTransitionSpeed(VelmorTarn::ITarnDevice* device, QComboBox* list);
void writeWordClockTransitionSpeed(VelmorTarn::ITarnDevice* device, int index);
// The map's analog channel count, or its selected count; a map without the type counts 0.
unsigned analogMaximum(ChannelMap& map);
unsigned analogSelected(ChannelMap& map);

}  // namespace guiplugins

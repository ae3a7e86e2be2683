// The ZK16 card's property dialog: name, the card's mode (shown only), channel lists in steps of 8, word-clock
// transition speed, Identify and Factory Set.
#pragma once

#include <QButtonGroup>

#include "CHALGUIPlugin.h"
#include "CorePropertiesDialogImplementation.h"
#include "PropertiesForm.h"
#include "WordClockTransitionControl.h"
#include "ui_ZK16PropertiesDialog.h"

namespace zk16 {

class PropertiesDialog : public guiplugins::GeneratedPropertiesForm<Ui::ZK16PropertiesDialog> {
    Q_OBJECT

public:
    PropertiesDialog(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                     Qt::WindowFlags flags = Qt::WindowFlags());

    // Keeps exactly one of the two mode buttons checked.
    QButtonGroup* modeButtons;
};

class PropertiesDialogImplementation : public guiplugins::WordClockTransitionControl {
    Q_OBJECT

public:
    // Both run after the core's own refresh of the same event.
    class DevStateChangeObserver : public VelmorTarn::Observer {
    public:
        DevStateChangeObserver(PropertiesDialogImplementation* owner, VelmorTarn::Subject* subject)
            : Observer(subject, true), m_owner(owner) {}
        void event() override { m_owner->deviceStateChange(); }

    private:
        PropertiesDialogImplementation* m_owner;
    };
    using AppPropertiesObserver = guiplugins::RefreshObserver<PropertiesDialogImplementation>;

    PropertiesDialogImplementation(PropertiesDialog* form, VelmorTarn::ITarnDevice* device,
                                   VelmorTarn::IApplicationProperties* properties);
    ~PropertiesDialogImplementation() override;

    void setModeButton();
    // The core's rule, then: an input list of one item is disabled; the mode is read again.
    void applicationPropertiesChange();
    void deviceStateChange();

private:
    VelmorTarn::ITarnDevice* m_device;
    PropertiesDialog* m_form;
    VelmorTarn::IApplicationProperties* m_properties;
    CorePropertiesDialogImplementation m_core;
    std::unique_ptr<DevStateChangeObserver> m_deviceObserver;
    std::unique_ptr<AppPropertiesObserver> m_propertiesObserver;
};

struct Traces {
    static constexpr const char* factoryCalled = "MyFactory Function (CHALGUIPlugin (qd4)) called";
    static constexpr const char* objectCreated =
        "MyFactory Function (CHALGUIPlugin (qd4)) Interface found - object created";
    static constexpr const char* noMatch = "MyFactory Function (ZK16TarnTransporter No match found";
};

using CHALGUIPlugin = guiplugins::CHALGUIPlugin<PropertiesDialog, PropertiesDialogImplementation, Traces>;

}  // namespace zk16

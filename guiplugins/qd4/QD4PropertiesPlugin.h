// The QD4's property dialog: name, channel lists with the monitoring switch, word-clock transition speed,
// Identify and Factory Set.
#pragma once

#include "CHALGUIPlugin.h"
#include "CorePropertiesDialogImplementation.h"
#include "PropertiesForm.h"
#include "WordClockTransitionControl.h"
#include "ui_QD4PropertiesDialog.h"

namespace qd4 {

// Built with the defaults the form has no parent and is not modal, the state in which
// DialogFormsTest creates it.
class PropertiesDialog : public guiplugins::GeneratedPropertiesForm<Ui::QD4PropertiesDialog> {
    Q_OBJECT

public:
    PropertiesDialog(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                     Qt::WindowFlags flags = Qt::WindowFlags())
        : GeneratedPropertiesForm(parent, name, modal, flags, "PropertiesDialog") {}
};

class PropertiesDialogImplementation : public guiplugins::WordClockTransitionControl {
    Q_OBJECT

public:
    using AppPropertiesObserver = guiplugins::RefreshObserver<PropertiesDialogImplementation>;
    using DevStateChangeObserver = guiplugins::RefreshObserver<PropertiesDialogImplementation>;

    // The WordClockTransitionControl base is built before any member, so the base cannot rely on
    // m_form or m_core yet.
    PropertiesDialogImplementation(PropertiesDialog* form, VelmorTarn::ITarnDevice* device,
                                   VelmorTarn::IApplicationProperties* properties);
    ~PropertiesDialogImplementation() override;

    void setMonitorCheckBox();
    void setMonitoringCheckboxEnablement();
    // Re-reads the monitoring selection and the enablement; both observers call it.
    void applicationPropertiesChange();

public slots:
    void monitorCheckBoxSelected(int state);

private:
    // m_form and m_properties stand before m_core because members are initialised in the order
    // they are declared.
    PropertiesDialog* m_form;
    VelmorTarn::IApplicationProperties* m_properties;
    CorePropertiesDialogImplementation m_core;
    // Both observers are declared after m_core, so without further steps they are destroyed before
    // it and no callback can find the core already gone. AppPropertiesObserver and
    // DevStateChangeObserver name one and the same type: the field, not the type, tells which
    // change is watched.
    std::unique_ptr<AppPropertiesObserver> m_propertiesObserver;
    std::unique_ptr<DevStateChangeObserver> m_deviceObserver;
};

using Traces = guiplugins::QD4Traces;

using CHALGUIPlugin = guiplugins::CHALGUIPlugin<PropertiesDialog, PropertiesDialogImplementation, Traces>;

}  // namespace qd4

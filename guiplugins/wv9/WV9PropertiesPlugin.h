// The WV9 expansion board's property dialog: name, channel lists, word-clock transition speed, Identify and
// Factory Set. The transition-speed list follows the channel lock only when a property changes.
#pragma once

#include "CHALGUIPlugin.h"
#include "CorePropertiesDialogImplementation.h"
#include "PropertiesForm.h"
#include "WordClockTransitionControl.h"
#include "ui_WV9PropertiesDialog.h"

namespace wv9 {

class PropertiesDialog : public guiplugins::GeneratedPropertiesForm<Ui::WV9PropertiesDialog> {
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

    PropertiesDialogImplementation(PropertiesDialog* form, VelmorTarn::ITarnDevice* device,
                                   VelmorTarn::IApplicationProperties* properties);
    ~PropertiesDialogImplementation() override;

    void applicationPropertiesChange();

private:
    PropertiesDialog* m_form;
    VelmorTarn::IApplicationProperties* m_properties;
    CorePropertiesDialogImplementation m_core;
    std::unique_ptr<AppPropertiesObserver> m_propertiesObserver;
};

using Traces = guiplugins::QD4Traces;

using CHALGUIPlugin = guiplugins::CHALGUIPlugin<PropertiesDialog, PropertiesDialogImplementation, Traces>;

}  // namespace wv9

// The WV9 expansion board's property dialog: name, channel lists, word-clock transition speed, Identify and
// Factory Set. The transition-speed list follows the channel lock only when a property changes.
#pragma once

#include "CHALGUIPlugin.h"
#include "CorePropertiesDialogImplementation.h"
#include "PropertiesForm.h"
#include "ui_WV9PropertiesDialog.h"

namespace wv9 {

class PropertiesDialog : public guiplugins::PropertiesForm, public Ui::WV9PropertiesDialog {
    Q_OBJECT

public:
    PropertiesDialog(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                     Qt::WindowFlags flags = Qt::WindowFlags());
    void languageChange() { retranslateUi(this); }
};

class PropertiesDialogImplementation : public QObject {
    Q_OBJECT

public:
    using AppPropertiesObserver = guiplugins::RefreshObserver<PropertiesDialogImplementation>;

    PropertiesDialogImplementation(PropertiesDialog* form, VelmorTarn::ITarnDevice* device,
                                   VelmorTarn::IApplicationProperties* properties);
    ~PropertiesDialogImplementation() override;

    void applicationPropertiesChange();
    void setwordClockTransitionSpeed();

public slots:
    void wordClockTransitionSpeedSelected(int index);

private:
    VelmorTarn::ITarnDevice* m_device;
    PropertiesDialog* m_form;
    VelmorTarn::IApplicationProperties* m_properties;
    CorePropertiesDialogImplementation m_core;
    std::unique_ptr<AppPropertiesObserver> m_propertiesObserver;
};

struct Traces {
    static constexpr const char* factoryCalled = "MyFactory Function (CHALGUIPlugin (qd4)) called";
    static constexpr const char* objectCreated =
        "MyFactory Function (CHALGUIPlugin (qd4)) Interface found - object created";
    static constexpr const char* noMatch = "MyFactory Function (QD4Transporter No match found";
};

using CHALGUIPlugin = guiplugins::CHALGUIPlugin<PropertiesDialog, PropertiesDialogImplementation, Traces>;

}  // namespace wv9

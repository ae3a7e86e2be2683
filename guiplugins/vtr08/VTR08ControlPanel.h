// The control panel of devices built on the VTR08 node controller: name, channel lists and Factory Set; no
// Identify and no word-clock settings.
#pragma once

#include "CHALGUIPlugin.h"
#include "CorePropertiesDialogImplementation.h"
#include "PropertiesForm.h"
#include "ui_VTR08ControlPanel.h"

namespace vtr08 {

// The closing signal that the implementation connects to is inherited, since nothing here declares
// it. Every constructor argument has a default, so a panel can be made without arguments.
class ControlPanel : public guiplugins::GeneratedPropertiesForm<Ui::VTR08ControlPanelForm> {
    Q_OBJECT

public:
    ControlPanel(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                 Qt::WindowFlags flags = Qt::WindowFlags())
        : GeneratedPropertiesForm(parent, name, modal, flags, "ControlPanel") {}
};

// Joins one panel to one device. All behaviour sits in m_core, which lives exactly as long as this
// object.
class ControlPanelImplementation : public QObject {
    Q_OBJECT

public:
    ControlPanelImplementation(ControlPanel* panel, VelmorTarn::ITarnDevice* device,
                               VelmorTarn::IApplicationProperties* properties);

private:
    // Neither pointer is owned: this class deletes nothing, so the panel and device must outlive
    // it.
    VelmorTarn::ITarnDevice* m_device;
    ControlPanel* m_panel;
    CorePropertiesDialogImplementation m_core;
};

// Passed to the CHALGUIPlugin template as a type; the members are static, so the texts are reached
// without an object.
struct Traces {
    static constexpr const char* factoryCalled = "MyFactory Function (CHALGUIPlugin (VTR08ControlPanelPlugin)) called";
    static constexpr const char* objectCreated =
        "MyFactory Function (CHALGUIPlugin (VTR08ControlPanelPlugin)) Interface found - object created";
    static constexpr const char* noMatch = "MyFactory Function (VTR08ControlPanelPlugin) No match found";
};

using VTR08ControlPanelPlugin = guiplugins::CHALGUIPlugin<ControlPanel, ControlPanelImplementation, Traces>;

}  // namespace vtr08

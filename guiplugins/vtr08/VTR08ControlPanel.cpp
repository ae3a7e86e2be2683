/*
 * Hands the panel's widgets to the shared CorePropertiesDialogImplementation, which does the work,
 * and passes the panel's closing signal on to it. The null pointer fills the Identify button's
 * place.
 */
#include "VTR08ControlPanel.h"

namespace vtr08 {

ControlPanelImplementation::ControlPanelImplementation(ControlPanel* panel, VelmorTarn::ITarnDevice* device,
                                                       VelmorTarn::IApplicationProperties* properties)
    : m_device(device),
      m_panel(panel),
      m_core(panel->outputChannels, panel->inputChannels, panel->deviceName, panel->factoryReset,
             panel->closeButton, nullptr, device, properties) {
    connect(panel, &ControlPanel::closing, &m_core, &CorePropertiesDialogImplementation::dialogClosing);
}

}  // namespace vtr08

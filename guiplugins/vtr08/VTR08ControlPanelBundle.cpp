// The bundle's one export.
#include "VTR08ControlPanel.h"

TARN_GUI_PLUGIN_FACTORY(vtr08::VTR08ControlPanelPlugin)

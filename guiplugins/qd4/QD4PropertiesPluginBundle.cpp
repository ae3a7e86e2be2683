// The bundle's one export.
#include "QD4PropertiesPlugin.h"

TARN_GUI_PLUGIN_FACTORY(qd4::CHALGUIPlugin)

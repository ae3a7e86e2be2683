// The bundle's one export.
#include "RJ6PropertiesPlugin.h"

TARN_GUI_PLUGIN_FACTORY(rj6::CHALGUIPlugin)

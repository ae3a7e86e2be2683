// The bundle's one export.
#include "WV9PropertiesPlugin.h"

TARN_GUI_PLUGIN_FACTORY(wv9::CHALGUIPlugin)

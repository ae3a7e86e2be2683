// The bundle's one export.
#include "ZK16PropertiesPlugin.h"

TARN_GUI_PLUGIN_FACTORY(zk16::CHALGUIPlugin)

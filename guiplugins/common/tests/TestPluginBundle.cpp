// The test bundle's one export.
#include "TestPlugin.h"

TARN_GUI_PLUGIN_FACTORY(testgui::Plugin)

// The graphic panels' resources: the layout records of a panel with its four strip panes, the removal menu of
// a cable, and the class registrations of the three panels.
#pragma once

#include "PPTypes.h"

class PPobLayout;

// Writes a graphic panel of the class (audio 'GAvw', MIDI 'GMvw', word clock 'GWvw') with its strip panes 10
// (left), 11 (top), 12 (bottom), 13 (right); the main window places the strips with SetAreaInfo, so they start
// empty at the panel's corner.
void WriteGraphicPanel(PPobLayout& layout, ClassIDT classID, const SPaneInfo& pane, const SViewInfo& view);

// Registers the cable removal menu (MENU 501).
bool RegisterGraphicPanelResources();

// One window built from the widgets: a node box (shadow, painted bevel, sunken border, keyed picture, icon
// button, caption) and a pane table of rows, and a tool tip over the node box. The golden test, the screenshots
// and the sample program all show it.
#pragma once

#include "LWindow.h"

namespace widgetsample {

enum : PaneIDT { kNodeBox = 10, kPicture = 11, kIdentify = 12, kName = 13, kTable = 20 };

// Registers the sample's artwork (a picture keyed on red and an icon).
void RegisterArtwork();
// The window, shown, with its panes drawn.
LWindow* MakeSampleWindow(LCommander* super);
// Opens the tool tip of the node box as if the mouse had rested on it (at the box's centre).
void OpenNodeTip(LWindow* window);

}  // namespace widgetsample

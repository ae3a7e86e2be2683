// A second sample window: a list of studio devices in a scroller (an outline table that takes keys), and a node
// box that can be dragged between two rooms. The screenshots, its test and the sample program show it.
#pragma once

#include "LWindow.h"

namespace ppsample {

constexpr ResIDT kSampleListWindow = 4001;
constexpr PaneIDT kListScroller = 20;
constexpr PaneIDT kList = 21;
constexpr PaneIDT kRoomA = 30;
constexpr PaneIDT kRoomB = 31;
constexpr PaneIDT kNodeBox = 32;
constexpr int kListRows = 24;

// Registers the classes and the layout of the window.
void RegisterSampleList();
// Makes the window (shown, in front) with its list filled and its content drawn into its port.
LWindow* MakeSampleListWindow(LCommander* super);

}  // namespace ppsample

// A small window made of the framework's pieces: a view holding a caption, an edit field, a popup and a button.
// The golden test, the screenshots and the sample program all show this one window.
#pragma once

#include "LWindow.h"

namespace ppsample {

constexpr ResIDT kSampleWindow = 4000;
constexpr PaneIDT kView = 10;
constexpr PaneIDT kCaption = 11;
constexpr PaneIDT kEdit = 12;
constexpr PaneIDT kPopup = 13;
constexpr PaneIDT kButton = 14;
constexpr PaneIDT kProgress = 15;

// Registers the framework's classes and the window's layout.
void RegisterSample();
// Makes the window (shown, in front) with its content drawn into its port.
LWindow* MakeSampleWindow(LCommander* super);

}  // namespace ppsample

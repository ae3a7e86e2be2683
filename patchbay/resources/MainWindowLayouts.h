// The main window's layout, its panels and its RidL, and the progress window's layout.
#pragma once

#include "PPTypes.h"

// The layouts of the multi-panel view's panels: audio, MIDI, word clock.
inline constexpr ResIDT PPob_AudioPanel = 1010;
inline constexpr ResIDT PPob_MIDIPanel = 1020;
inline constexpr ResIDT PPob_WordClockPanel = 1030;
// The classes of the panels' connection views.
inline constexpr ClassIDT kAudioPanelClass = FOUR_CHAR_CODE("GAvw");
inline constexpr ClassIDT kMIDIPanelClass = FOUR_CHAR_CODE("GMvw");
inline constexpr ClassIDT kWordClockPanelClass = FOUR_CHAR_CODE("GWvw");

void RegisterMainWindowLayouts();

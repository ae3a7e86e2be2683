// The main window's layout, its panels and its RidL, and the progress window's layout.
//
// Above the panels runs one bar: the panel selectors 1015-1017 (command buttons posting 'SAdo', 'SMid', 'SWcl'),
// control 1018, a "Lists" check box that switches the audio and MIDI panels between their graphic and list
// presentations (no list exists for word clock: 'SWcl' and its selector are disabled while the switch is on, and
// the switch is disabled while the word-clock panel shows), the window's title
// (caption 1026) and command button 1012, "Apply". Each panel is a layout of its own: a scroller holding the
// panel's connection view, whose pane id is the panel's number.
#pragma once

#include "PPTypes.h"

// The layouts of the multi-panel view's panels: audio, MIDI, word clock.
inline constexpr ResIDT PPob_AudioPanel = 1010;
inline constexpr ResIDT PPob_MIDIPanel = 1020;
inline constexpr ResIDT PPob_WordClockPanel = 1030;
// The scroller around a graphic panel's connection view: this id plus the panel's number.
inline constexpr PaneIDT kPanelScrollerBase = 1030;
// The classes of the panels' connection views.
inline constexpr ClassIDT kAudioPanelClass = FOUR_CHAR_CODE("GAvw");
inline constexpr ClassIDT kMIDIPanelClass = FOUR_CHAR_CODE("GMvw");
inline constexpr ClassIDT kWordClockPanelClass = FOUR_CHAR_CODE("GWvw");

void RegisterMainWindowLayouts();

// The patchbay's dialog layouts, registered with the framework's reanimator when the program starts.
#pragma once

#include "PPTypes.h"

// Panes of the two-string dialog: the OK button, then the texts that show ^0 and ^1.
inline constexpr PaneIDT kTwoStringOKButton = 1;
inline constexpr PaneIDT kTwoStringFirstText = 2;
inline constexpr PaneIDT kTwoStringSecondText = 3;

void RegisterPatchbayDialogs();

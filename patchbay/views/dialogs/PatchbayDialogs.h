// The patchbay's dialog layouts, registered with the framework's reanimator when the program starts.
#pragma once

#include "PPTypes.h"

// Panes of the about box: its OK button (the default), the version line (^0) and the build line (^1).
inline constexpr PaneIDT kAboutOKButton = 1;
inline constexpr PaneIDT kAboutNameText = 2;
inline constexpr PaneIDT kAboutVersionText = 4;
inline constexpr PaneIDT kAboutBuildText = 5;
// The confirm box's question takes two lines; its buttons are OK (900) and Cancel (901).
inline constexpr PaneIDT kConfirmQuestionText = 2;

// The message box, the two-string box (its panes are in PatchbayResourceIds.h), the confirm box and the about box.
void RegisterPatchbayDialogs();

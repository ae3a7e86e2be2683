// Keys and clicks as the event loop hands them out.
#pragma once

#include "PPTypes.h"

class LWindow;

namespace detail {

// A key goes to the target commander and up its chain; without a target, to the window it was typed in. Escape
// that the chain leaves closes the front floating window when it has a close box.
bool DispatchKey(const EventRecord& keyEvent, LWindow* window);
// Counts presses that follow each other closely in time and place (LPane::sClickCount).
void NoteClick(const EventRecord& mouseDownEvent);

}  // namespace detail

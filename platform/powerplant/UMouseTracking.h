// The mouse while a click is tracked: StillDown runs a nested pass over the window events, so that a control can
// follow the mouse until it is released. As the Mac's tracking takes one mouse event at a time from its queue,
// each call takes one mouse state: the window events a pass brings in (moves, the release) are kept in order and
// taken one by one, so a press, moves and a release that reach a busy program together are still a drag. Tests
// queue synthetic mouse states beforehand; each call then takes the next one instead of waiting for the screen.
#pragma once

#include "PPTypes.h"

// True while the button is down; each call takes the next mouse state, after a pass over the pending events when
// none is waiting.
Boolean StillDown();
Boolean Button();
// The mouse in the current port's local coordinates.
void GetMouse(Point* mouseLocal);
// The mouse in global coordinates.
void GetGlobalMouse(Point* mouseGlobal);
// Ticks within which a second press counts as a double click.
UInt32 GetDblTime();

// The stand-in's own: the windows report the screen's mouse here; tests queue states (global coordinates).
void TarnPPMouseMoved(Point global, bool buttonDown);
// A press a window takes in: true when the window handles it now. False while a tracking pass takes the window
// events in: the press then waits in the queue behind the states before it (the press being tracked ends at its
// release first), and the window asks again later, askedBefore, until the pass is over.
bool TarnPPMousePressed(Point global, bool askedBefore = false);
void TarnPPQueueMouse(Point global, bool buttonDown);
void TarnPPForgetQueuedMouse();

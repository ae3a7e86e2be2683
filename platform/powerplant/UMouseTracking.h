// The mouse while a click is tracked: StillDown and GetMouse run a nested pass over the window events, so that a
// control can follow the mouse until it is released. Tests queue synthetic mouse states beforehand; each call
// then takes the next one instead of waiting for the screen.
#pragma once

#include "PPTypes.h"

// True while the button is down; each call first takes the next queued state or processes pending events.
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
void TarnPPQueueMouse(Point global, bool buttonDown);
void TarnPPForgetQueuedMouse();

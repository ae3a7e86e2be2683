// What the windows hand to the program (presses, releases and moves of the mouse, the wheel, keys, menu choices,
// requests to close, changes of size, the drawing of their panes) while a draw waits for its window to come on
// screen, or while a click is followed. Waiting takes the window system's events, and with them whatever Qt has
// queued; on the Mac nothing else runs inside a draw, and a click's tracking takes only the mouse from the queue.
// So the work is kept, in the order it came, and handed to the program from the event loop once the last wait is
// over.
#pragma once

#include <functional>

class QObject;

namespace detail {

// While one of these lives (they nest), window events are held.
class StWindowEventsHeld {
public:
    StWindowEventsHeld();
    ~StWindowEventsHeld();
    StWindowEventsHeld(const StWindowEventsHeld&) = delete;
    StWindowEventsHeld& operator=(const StWindowEventsHeld&) = delete;
};

// While one of these lives (a pass of a click's tracking over the window events; they nest), the events other than
// the mouse's are held: a key or a command key that closes the window being clicked runs after the click.
class StCommandsHeld {
public:
    StCommandsHeld();
    ~StCommandsHeld();
    StCommandsHeld(const StCommandsHeld&) = delete;
    StCommandsHeld& operator=(const StCommandsHeld&) = delete;
};

// True when window events are held: the work is kept, to run as a queued call to the receiver (dropped when the
// receiver goes first) after the last hold ends, and the caller does nothing now. False: the caller goes on now.
// The mouse's events and the drawing wait for draws only; keys, menu choices and requests to close for clicks too.
bool HeldForADraw(QObject* receiver, std::function<void()> work);
bool HeldForLater(QObject* receiver, std::function<void()> work);

}  // namespace detail

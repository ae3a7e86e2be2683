// Small services of the desktop: cursors, activating the windows around a modal alert, the modal alert filter,
// environment features, the colour ramp of the gray appearance, and the screen's port.
#pragma once

#include "Alerts.h"
#include "PPTypes.h"

class UCursor {
public:
    static void SetArrow();
    static void SetWatch();
    static void SetCross();
    // A cursor by id (system ids 1-4 or the program's); the arrow when there is none.
    static void SetCursorID(SInt16 id);
    static void Set(SInt16 id) { SetCursorID(id); }
};

class UDesktop {
public:
    // Before a modal alert the front window is deactivated; after it, activated again. Keys the person typed to a
    // window the alert blocks (pressed while the program was busy, Ctrl+Q while Apply waited on the network) are kept
    // meanwhile and given to their windows after it, as the Mac takes them from its queue then: Qt drops what a
    // blocked window is given (detail/KeysForBlockedWindows.h).
    static void Deactivate();
    static void Activate();
};

class UModalAlerts {
public:
    // A filter that lets the windows behind an alert update; alerts here never need one, so it passes every event.
    static ModalFilterUPP GetModalEventFilter();
};

// Features of the running system: every one asked for (appearance 0x1000 and the others) is present.
class UEnvironment {
public:
    static bool HasFeature(UInt32 feature);
};

// The gray appearance's ramp: 0 white, 1 to 12 lighter to darker grays, 13 black; other indices black.
class UGAColorRamp {
public:
    static RGBColor GetColor(SInt16 index);
};

class UScreenPort {
public:
    // A port with the main screen's bounds (global coordinates) that drawing code may measure and draw into.
    static GrafPtr GetScreenPort();
};

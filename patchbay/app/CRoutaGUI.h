// What every window of the patchbay needs once per process: the registration of the classes its layouts name,
// the hint tracker, and the standard dialogs (about, confirm, message box, error alerts). One instance, made by
// the first Initialize and deleted at exit.
#pragma once

#include <cstddef>

#include "LCommander.h"
#include "LPeriodical.h"
#include "StDeleter.h"
#include "URegistrar.h"

// One row of the class registry: a class id and its creator, or a function that registers a family of classes.
// Rows whose classes are not built yet have neither and are skipped.
struct RoutaClassRow {
    ClassIDT classID;
    ClassCreatorFunc creator;
    void (*registerFamily)();
};

inline constexpr std::size_t kRoutaClassRowCount = 47;
// The registry in registration order.
const RoutaClassRow (&RoutaClassTable())[kRoutaClassRowCount];

class CRoutaGUI {
public:
    CRoutaGUI();
    ~CRoutaGUI();
    CRoutaGUI(const CRoutaGUI&) = delete;
    CRoutaGUI& operator=(const CRoutaGUI&) = delete;

    // Makes the one instance (registering the classes) unless it exists.
    static void Initialize();
    static void RegisterClasses();

    // Runs the confirm dialog: true for OK (900), false for Cancel (901).
    static bool ShowConfirmBox(LCommander* super);
    // Runs the message dialog with the text until OK.
    static void ShowMessageBox(LCommander* super, Str255 text);
    static void ShowMessageBox(LCommander* super, char* text);
    // Runs the about dialog: the version and, with the Option key alone held, the build.
    static void ShowAboutBox(LCommander* super);
    // A stop alert with a fixed text; the code is not shown.
    static void ErrorAlert(long code);
    static void ErrorAlert(unsigned long code);

private:
    // The one mouse tracker that tells panes (and their tool tips) of the mouse, for the program's whole life.
    LPeriodical* m_hintTracker = nullptr;

    static StDeleter<CRoutaGUI> sAutoDel;
};

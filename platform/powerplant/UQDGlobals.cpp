/*
 * Makes a Qt application only if none exists, then connects the run loop and sets the cursor.
 */
#include "UQDGlobals.h"

#include <QApplication>

#include "QDCursors.h"
#include "TarnRunLoopQtBridge.h"

void UQDGlobals::InitializeToolbox() {
    if (QCoreApplication::instance() == nullptr) {
        // QApplication keeps references to argc and argv, so they are static to outlast this call.
        static int argc = 1;
        static char name[] = "tarn";
        static char* argv[] = {name, nullptr};
        new QApplication(argc, argv);  // lives as long as the program
    }
    TarnCFRunLoopServiceFromQt();
    InitCursor();
}

// The menu application's life once its QApplication exists: it takes the process's service reference, builds its
// long-lived parts, runs the event loop until the person quits, and takes everything down in order. A failure
// while building, inside the event loop or while taking down ends it after the start-up warning, which names the
// cause where the enabler can tell it (another program holds the network, the studio's file could not be read).
#pragma once

#include "ItCMS.h"
#include "NetworkTrouble.h"

class QApplication;

// How the application takes and gives back its service reference; tests put a recording service in.
struct ServiceReference {
    VelmorTarn::ItCMS* (*take)() = VelmorTarn::createtCMS;
    void (*giveBack)() = VelmorTarn::releaseCMS;
};

// The exit status: exec()'s result, or the start-up warning's after a failure; 1 when the service could not be
// made at all.
int couplaMain(QApplication& application, ServiceReference service = {});

// The start-up warning: "Device Configuration Warning", asked modally through the answerer; its result. `failure`:
// what the service threw while it made the bus managers, which tells the cause.
int showStartUpWarning(ETarnCode failure = VelmorTarn::kNoFailure);

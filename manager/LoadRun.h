// The load a loading worker makes (or the main thread, when no worker could be made): the preset applied through
// the bus container, the preferences and the hand-off file written once it is; where it fails, why, in the words the
// person reads, the network put back as it was, and the alert left for the core.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "CTarnCMApp.h"

class CTarnCMBusContainer;

// What the worker needs, copied before it starts; the state block outlives the core when it must.
struct LoadJob {
    std::shared_ptr<CTarnCMApp::LoadState> state;
    CTarnCMBusContainer* container = nullptr;
    std::string configPath;
    unsigned long sampleRate = 0;
    std::string restoreGUID;
    bool rateWindowOpen = false;
    bool onMainThread = false;
    bool nameElsewhere = false;  // a failure names the devices on the computer's other interfaces
    // Whether the computer still has its FireWire network (the core's way of asking).
    std::function<bool()> networkPresent;
};

// How the hand-off file is written (the core's own way).
using SaveHandOff = void (*)(CTarnCMBusContainer*, CTarnCMApp::LoadState&);

// The load itself, on the worker or (when no thread could be made) on the main thread.
void runLoad(LoadJob& job, SaveHandOff saveHandOff);

// A core whose bus container is a CoreFakeContainer and whose matcher answers as a test says, on virtual time:
// for tests of the windows and the application controller, which drive the core only through what it shows.
#pragma once

#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>

#include "CFRunLoop.h"
#include "CTarnCMApp.h"
#include "CoreFakeContainer.h"
#include "TarnCMExceptions.h"
#include "PlatformClock.h"

struct SeamCore {
    // Runs the main run loop for that many virtual seconds.
    static void run(double seconds) { CFRunLoopRunInMode(kCFRunLoopDefaultMode, seconds, false); }

    std::unique_ptr<CTarnCMApp> make() {
        CTarnCMApp::Seams seams;
        seams.makeBusContainer = [this]() -> CTarnCMBusContainer* {
            if (networkGone) throw ETarnNetworkGoneException();
            if (failCreation) throw std::runtime_error("no service");
            container = new CoreFakeContainer();
            container->connected = connected;
            container->holdLoads = holdLoads;
            return container;
        };
        seams.chooseConfiguration = [this](CTarnCMApp& app, bool, bool& showProgress) {
            ++chosen;
            if (!fits) return false;
            app.m_configPath = "/presets/Studio.tnx";
            app.m_presetName = "Studio";
            if (!restoreGUID.empty()) app.m_restoreGUID = restoreGUID;
            showProgress = showWindow;
            return true;
        };
        seams.networkPresent = [] { return true; };  // the fake containers' network never goes
        return std::make_unique<CTarnCMApp>(seams);
    }
    // Lets a held load end and waits for the worker.
    bool endWorker(CTarnCMApp& core) {
        if (container != nullptr) container->release();
        return core.waitForWorker();
    }
    // An alert of that kind and code waits to be shown, as the worker or the core raises one.
    static void raiseAlert(CTarnCMApp& core, int kind, int code) {
        {
            std::lock_guard<std::mutex> lock(core.loadState().mutex);
            core.loadState().alertKind = kind;
            core.loadState().alertCode = code;
        }
        core.loadState().alertPending = true;
    }
    // A container still held by a test's core is let go before the core goes.
    void releaseHeld() {
        if (container != nullptr && CoreFakeContainer::s_alive > 0) container->release();
    }

    platform::VirtualTimeScope virtualTime;
    bool failCreation = false;
    bool networkGone = false;  // a container cannot be made: the computer has no network any more
    bool connected = false;
    bool holdLoads = false;
    bool fits = true;
    bool showWindow = true;
    std::string restoreGUID;  // what a fitting preset's record names, when set
    int chosen = 0;
    CoreFakeContainer* container = nullptr;
};

// A bus container that holds nothing, for the core's tests: it answers whether the streaming driver is connected
// as told, logs loads and saves, and can hold a load until the test lets it go or make it fail.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "CTarnCMBusContainer.h"

class CoreFakeContainer : public CTarnCMBusContainer {
public:
    CoreFakeContainer() : CTarnCMBusContainer(Unattached{}) {
        ++s_alive;
        ++s_made;
    }
    ~CoreFakeContainer() override { --s_alive; }
    inline static int s_alive = 0;
    inline static int s_made = 0;

    bool isConnected() override { return connected; }
    void getAllDevices(std::vector<VelmorTarn::ITarnDevice*>&) override { ++populates; }
    void loadConfiguration(const std::string& path, bool) override {
        std::unique_lock<std::mutex> lock(mutex);
        loads.push_back(path);
        events.push_back("start");
        ++loadsStarted;
        changed.notify_all();
        changed.wait(lock, [this] { return !holdLoads; });
        ++loadsEnded;
        events.push_back("end");
        changed.notify_all();
        lock.unlock();
        if (failure) failure();
    }
    bool saveConfiguration(const std::string& path) override {
        std::lock_guard<std::mutex> lock(mutex);
        saves.push_back(path);
        return true;
    }
    void disconnectAll() override { ++disconnects; }
    // What the next put-back after a failed load answers, once.
    std::optional<VelmorTarn::PutBack> putNetworkBack() override { return std::exchange(putBack, std::nullopt); }

    // Lets held loads go on.
    void release() {
        std::lock_guard<std::mutex> lock(mutex);
        holdLoads = false;
        changed.notify_all();
    }
    // Blocks (a synchronisation, not a sleep) until n loads have started.
    void waitForLoadsStarted(int n) {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [this, n] { return loadsStarted >= n; });
    }

    bool connected = false;
    int populates = 0;
    int disconnects = 0;
    std::function<void()> failure;  // thrown from a load after it is let go
    std::optional<VelmorTarn::PutBack> putBack;

    std::mutex mutex;
    std::condition_variable changed;
    bool holdLoads = false;
    int loadsStarted = 0;
    int loadsEnded = 0;
    std::vector<std::string> loads;
    std::vector<std::string> events;
    std::vector<std::string> saves;
};

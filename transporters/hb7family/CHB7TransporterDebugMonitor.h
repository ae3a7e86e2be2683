// A diagnostic thread of the family: once per millisecond of the platform clock it reads the device's TX control
// state and LQ6 0's receive state register and prints a line to standard output when either changed. It only
// reads the device. A pass holds the transporter's model lock, so it never meets a model being built or dropped.
// A standard thread rather than a QThread: Qt's own thread bookkeeping is invisible to the thread sanitizer, whose
// runs must show this class clean.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "CHB7Transporter.h"

// The name of a TX control state, "UNKNOWN" for a value the firmware does not define.
const char* decodeTarnTXControlState(unsigned char state);

class CHB7Transporter::DebugMonitor {
public:
    // Takes the first snapshot; the thread is not started.
    explicit DebugMonitor(CHB7Transporter* owner);
    // Asks the thread to stop and waits for it, however long its pass takes.
    ~DebugMonitor();
    DebugMonitor(const DebugMonitor&) = delete;
    DebugMonitor& operator=(const DebugMonitor&) = delete;

    // Starts the thread; once only.
    void start();
    bool isRunning() const { return m_thread.joinable(); }

    // One pass: a new snapshot, and a line for each byte that changed since the last one.
    void reportRegisterChanges();
    void updateCachedTrnaTXControl();
    // Passes completed by the thread so far.
    UInt64 passes() const { return m_passes.load(); }

private:
    void run();

    UInt8 m_lastTxControl = 0;
    UInt8 m_lastLQ6RxState = 0;
    std::atomic<bool> m_stop{false};
    CHB7Transporter* m_owner;
    std::mutex m_wakeMutex;
    std::condition_variable m_wake;
    std::atomic<UInt64> m_passes{0};
    std::thread m_thread;  // last: it starts after every field it uses
};

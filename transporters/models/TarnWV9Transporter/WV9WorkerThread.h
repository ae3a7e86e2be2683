// The two threads of the WV9 transporter (the polling thread and the serial-receive thread) in the shape the
// transporter drives them: start, ask whether it runs, tell it to quit, wait for it to end. A standard thread
// rather than a QThread, as the family's monitor thread: Qt's own thread bookkeeping is invisible to the thread
// sanitizer.
#pragma once

#include <atomic>
#include <thread>

class WV9WorkerThread {
public:
    WV9WorkerThread() = default;
    // The owner waits for the thread (wait()) before a derived part goes; this only joins what is left.
    virtual ~WV9WorkerThread();
    WV9WorkerThread(const WV9WorkerThread&) = delete;
    WV9WorkerThread& operator=(const WV9WorkerThread&) = delete;

    // Starts run() on a new thread unless one runs already; a run that has ended is joined first. A thread told
    // to quit earlier can be started again: the transporter stops its threads whenever it gives the board up
    // and starts them at the next claim.
    void start();
    bool isRunning() const { return m_running.load(); }
    // Asks the run to end; a derived thread wakes whatever it waits on.
    virtual void quit() { m_quit.store(true); }
    // Waits, without a time limit, for the current run to end.
    void wait();

protected:
    virtual void run() = 0;
    bool quitRequested() const { return m_quit.load(); }

private:
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_quit{false};
    std::thread m_thread;
};

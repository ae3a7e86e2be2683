/*
 * Runs a derived class's run() on its own thread; m_running tells start() whether that run has
 * ended.
 */
#include "WV9WorkerThread.h"

WV9WorkerThread::~WV9WorkerThread() { wait(); }

void WV9WorkerThread::start() {
    if (m_running.load()) return;
    if (m_thread.joinable()) m_thread.join();
    m_quit.store(false);
    m_running.store(true);
    m_thread = std::thread([this] {
        run();
        m_running.store(false);
    });
}

void WV9WorkerThread::wait() {
    // A thread cannot join itself, so a call from inside run() returns at once.
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id()) m_thread.join();
}

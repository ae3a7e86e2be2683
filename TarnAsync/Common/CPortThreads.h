// The worker threads of a port: the bus-reset worker, which queues the port once per reset of its bus (stamping
// the port's reset time as it does) and reconnects it, and the send, read and delivery threads, each woken by an
// event to run one piece of the port's work until it is stopped.
#pragma once

#include "CQueueWorkerThread.h"

namespace tarnasync {

class CTarnAsyncPort;

class CBusResetThreadForPort : public CQueueWorkerThread<CTarnAsyncPort*> {
public:
    CBusResetThreadForPort() : CQueueWorkerThread(kPriorityInherit) {}
    ~CBusResetThreadForPort() override { StopThread(); }

    void StartBusReset(CTarnAsyncPort* port) {
        if (port != nullptr) Enqueue(port);
    }

protected:
    void OnQueued(CTarnAsyncPort* const& port) override;
    void Process(CTarnAsyncPort* port) override;
};

// A thread that runs one piece of the port's work (send, read or deliver) each time it is woken. Wakes that come while the work runs make it run once
// more afterwards. StopThread asks for the stop, wakes the thread and joins it.
class CPortWorkThread : public CThread {
public:
    enum class Work { Send, Read, Deliver };

    explicit CPortWorkThread(Work work) : CThread(kPriorityInherit), m_work(work) { m_function = &ThreadProc; }
    ~CPortWorkThread() override { CPortWorkThread::StopThread(); }

    void SetTARNAsyncPort(CTarnAsyncPort* port) { m_port = port; }
    void Wake() { m_wake.SetEvent(); }
    SInt32 StopThread() override {
        if (!m_running) return S_OK;
        m_release = true;
        m_wake.SetEvent();
        if (pthread_join(m_thread, nullptr) != 0) return E_FAIL;
        m_running = false;
        return S_OK;
    }

private:
    static void* ThreadProc(void* argument);

    Work m_work;
    CTarnAsyncPort* m_port = nullptr;
    CComSingleEvent m_wake;
};

}  // namespace tarnasync

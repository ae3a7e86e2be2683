// A program's side of the studio benchmark: a child process of the benchmark that runs the service on a studio,
// on a network of its own or (TARN_SIM_SOCKET set) on the simulator daemon's, since a process chooses the shared
// studio once, before its first IOKit call. The benchmark sends it one command per line and reads one answer per
// line on a socket of its own (the service may send the standard streams to /dev/null). The timed steps:
//
//   enumerate   a fresh service enumerates the bus and makes its bus manager
//   apply       the configuration kept by the last patch applied (setConfiguration)
//
// each answered "done <wall s> <cpu s> <devices> <transactions>", and the untimed ones that prepare them, answered
// "done 0 0 0 0": release (everything disconnected, the service given back), patch (the studio connected as the
// scenario's patch section says, its configuration kept), disconnect. A command that fails is answered
// "error <why>". The worker says "ready <devices>" once it has enumerated and patched the studio. The CPU time is
// the whole worker process's (its link's reader thread included); the transactions are those the nodes of the
// worker's own network logged in the timed part (0 on the daemon's, whose nodes the benchmark reads itself).
#pragma once

#include <string>

namespace studiobench {

// The worker's command line: the benchmark program, then these two words, the socket's descriptor and the
// scenario file (whose patch section the worker makes and applies).
constexpr char kWorkerFlag[] = "--studio-worker";

// Runs the worker in this process until the benchmark closes the socket; the exit code.
int runStudioWorker(int socket, const std::string& scenarioFile);

// One answer: what the command cost the worker.
struct WorkerFigures {
    double wallSeconds = 0;
    double cpuSeconds = 0;
    int devices = 0;
    long transactions = 0;
};

// The benchmark's side: a worker started as a child of this process, on the daemon at `daemonSocket` (or on a
// network of its own when it is empty), stopped when the object goes.
class StudioWorker {
public:
    StudioWorker(const std::string& scenarioFile, const std::string& daemonSocket);
    ~StudioWorker();
    StudioWorker(const StudioWorker&) = delete;
    StudioWorker& operator=(const StudioWorker&) = delete;

    // The devices the first enumeration found; 0 with why() saying why when the worker did not start.
    int devices() const { return m_devices; }
    const std::string& why() const { return m_why; }

    // Runs a command; false (why() says) when the worker failed it or is gone.
    bool run(const std::string& command, WorkerFigures& figures);

private:
    bool readLine(std::string& line);

    int m_socket = -1;
    int m_pid = -1;
    int m_devices = 0;
    std::string m_why;
    std::string m_pending;
};

}  // namespace studiobench

#include "EndSignals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <utility>

#include <QCoreApplication>
#include <QPointer>
#include <QSocketNotifier>

namespace platform {

namespace {

constexpr int kEndSignals[] = {SIGTERM, SIGINT, SIGHUP};

// The pipe the handler writes to and the loop reads: made once, kept for the process's life (the handlers may fire
// until it ends). Both ends close on exec, so a program launched by this one inherits neither.
int g_pipe[2] = {-1, -1};

std::function<void()>& heardCall() {
    static std::function<void()> heard;
    return heard;
}

// The loop's side of the pipe, and how many waits hold it.
QPointer<QSocketNotifier> g_notifier;
int g_waits = 0;

extern "C" void onEndSignal(int) {
    // Only what a signal handler may do: one write, errno as it was. A full pipe already says a signal came.
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &byte, 1);
    errno = saved;
}

// Reads every byte the handler wrote: one call for them all.
void drain(int fd) {
    char bytes[64];
    while (::read(fd, bytes, sizeof bytes) > 0) {
    }
}

}  // namespace

void HearEndSignals(std::function<void()> heard) {
    heardCall() = std::move(heard);
    if (g_pipe[0] >= 0) return;
    if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return;  // no pipe: the signals keep the system's default
    auto* notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    g_notifier = notifier;
    notifier->setEnabled(g_waits == 0);
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
        drain(g_pipe[0]);
        if (heardCall()) heardCall()();
    });
    struct sigaction action {};
    action.sa_handler = onEndSignal;
    sigemptyset(&action.sa_mask);
    // A system call the signal interrupts goes on: the program's own code never sees EINTR for it.
    action.sa_flags = SA_RESTART;
    for (const int signal : kEndSignals) {
        // A signal the program was started ignoring stays ignored (`nohup`, a shell's background job): whoever
        // started it chose so.
        struct sigaction before {};
        if (sigaction(signal, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
        sigaction(signal, &action, nullptr);
    }
}

StEndSignalsWait::StEndSignalsWait() {
    if (++g_waits == 1 && g_notifier) g_notifier->setEnabled(false);
}

StEndSignalsWait::~StEndSignalsWait() {
    if (--g_waits == 0 && g_notifier) g_notifier->setEnabled(true);
}

}  // namespace platform

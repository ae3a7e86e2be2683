/*
 * Answers which process is current and which is in front, and launches applications. Process
 * numbers are built from the host's process id, and one atomic flag decides whether this process
 * or the system's counts as front. A launch turns the file record into a path, appends it to a
 * mutex-guarded list, and starts a program only in a person's run.
 */
#include "Processes.h"

#include <QProcess>
#include <QString>
#include <atomic>
#include <filesystem>
#include <mutex>
#include <unistd.h>

#include "Answerer.h"
#include "StartupStandardError.h"

namespace {

std::atomic<bool> g_front{true};
std::mutex g_mutex;
std::vector<TarnLaunch> g_launches;

constexpr ProcessSerialNumber kSystemPSN{0, kSystemProcess};

ProcessSerialNumber currentPSN() { return ProcessSerialNumber{0, static_cast<UInt32>(::getpid())}; }

// The program that starts an application: an ".app" folder's Contents/MacOS/<name>, or the file itself.
std::string programOf(const std::string& path) {
    namespace fs = std::filesystem;
    const fs::path p(path);
    // "/Apps/Foo.app" gives "/Apps/Foo.app/Contents/MacOS/Foo", as stem() drops the extension.
    if (p.extension() == ".app") return (p / "Contents" / "MacOS" / p.stem()).string();
    return path;
}

}  // namespace

OSErr GetCurrentProcess(ProcessSerialNumber* psn) {
    if (psn == nullptr) return static_cast<OSErr>(paramErr);
    *psn = currentPSN();
    return noErr;
}

OSErr GetFrontProcess(ProcessSerialNumber* psn) {
    if (psn == nullptr) return static_cast<OSErr>(paramErr);
    *psn = g_front.load() ? currentPSN() : kSystemPSN;
    return noErr;
}

OSErr SameProcess(const ProcessSerialNumber* psn1, const ProcessSerialNumber* psn2, Boolean* result) {
    if (psn1 == nullptr || psn2 == nullptr || result == nullptr) return static_cast<OSErr>(paramErr);
    // kCurrentProcess is an alias, so it is replaced by the real number before comparing: in
    // process 4321, {0, 2} and {0, 4321} are the same.
    auto resolved = [](const ProcessSerialNumber& p) {
        return p.highLongOfPSN == 0 && p.lowLongOfPSN == kCurrentProcess ? currentPSN() : p;
    };
    const ProcessSerialNumber a = resolved(*psn1);
    const ProcessSerialNumber b = resolved(*psn2);
    *result = a.highLongOfPSN == b.highLongOfPSN && a.lowLongOfPSN == b.lowLongOfPSN;
    return noErr;
}

OSErr LaunchApplication(LaunchPBPtr launchParams) {
    if (launchParams == nullptr || launchParams->launchAppSpec == nullptr) return static_cast<OSErr>(paramErr);
    FSRef ref;
    if (OSErr err = FSpMakeFSRef(launchParams->launchAppSpec, &ref); err != noErr) return err;
    UInt8 path[1024];
    if (FSRefMakePath(&ref, path, sizeof path) != noErr) return static_cast<OSErr>(fnfErr);
    const std::string application(reinterpret_cast<const char*>(path));
    {
        // Recorded before the start is tried, so a launch that then fails with fnfErr is still in
        // the list. The lock ends with this block and is not held while the program starts.
        std::lock_guard<std::mutex> lock(g_mutex);
        g_launches.push_back(TarnLaunch{application, launchParams->launchControlFlags});
    }
    if (platform::answerer::mode() == platform::answerer::Mode::Person) {
        if (!TarnStartDetached(programOf(application))) return static_cast<OSErr>(fnfErr);
    }
    // The started program's id is not obtained, so the caller gets {0, kNoProcess}.
    launchParams->launchProcessSN = ProcessSerialNumber{0, 0};
    return noErr;
}

void TarnSetFrontProcessIsCurrent(bool front) { g_front.store(front); }

std::vector<TarnLaunch> TarnLaunchedApplications() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_launches;
}

void TarnForgetLaunchedApplications() {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_launches.clear();
}

bool TarnStartDetached(const std::string& program) {
    QProcess process;
    process.setProgram(QString::fromStdString(program));
    // Append keeps what a file behind the descriptor already holds. If this start fails, the last
    // line tries again without the redirection.
    process.setStandardErrorFile(QStringLiteral("/proc/self/fd/%1").arg(platform::StartupStandardError()),
                                 QIODevice::Append);
    if (process.startDetached()) return true;
    return QProcess::startDetached(QString::fromStdString(program), {});
}

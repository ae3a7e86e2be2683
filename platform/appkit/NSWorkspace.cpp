#include "NSWorkspace.h"

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>

#include "AppKitStrings.h"
#include "CFBundle.h"
#include "HostPath.h"
#include "NSBundle.h"
#include "NSWorkspaceActivation.h"
#include "NSWorkspaceSession.h"
#include "Processes.h"

namespace {

namespace fs = std::filesystem;

// The Mac path of the ".app" whose executable this is, or "" when it is none under the system root.
std::string bundleOfExecutable(const fs::path& exe) {
    CFStringRef path = TarnCFBundleCopyApplicationPathOfExecutable(exe.c_str());
    std::string result = appkit::stringOf(path).value_or(std::string());
    if (path != nullptr) CFRelease(path);
    return result;
}

class ProcessLauncher : public NSWorkspaceLauncher {
public:
    // Every process of this session (Mac: the person's own applications) whose executable lies in an application
    // bundle under the system root. Another user's programs, or those on another display or another studio, are
    // no running applications here: they neither stand in the way of a launch nor count as running.
    std::vector<NSRunningApplicationInfo> launchedApplications() override {
        std::vector<NSRunningApplicationInfo> running;
        const TarnWorkspaceSession session = TarnWorkspaceSession::current();
        std::error_code ec;
        for (const fs::directory_entry& entry : fs::directory_iterator("/proc", ec)) {
            const std::string pid = entry.path().filename().string();
            if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
            std::error_code linkError;
            const fs::path exe = fs::read_symlink(entry.path() / "exe", linkError);
            if (linkError) continue;
            const std::string app = bundleOfExecutable(exe);
            if (app.empty()) continue;
            const std::optional<TarnWorkspaceSession> theirs = TarnWorkspaceSession::ofProcess(std::stoi(pid));
            if (!theirs || !TarnSameWorkspaceSession(session, *theirs)) continue;
            std::string name = fs::path(app).stem().string();
            if (NSBundle* bundle = NSBundle::bundleWithPath(app)) {
                if (auto bundleName = bundle->objectForInfoDictionaryKey("CFBundleName"); bundleName && !bundleName->empty())
                    name = *bundleName;
            }
            running.push_back(
                {{"NSApplicationName", name}, {"NSApplicationPath", app}, {"NSApplicationProcessIdentifier", pid}});
        }
        return running;
    }

    bool launchApplication(const std::string& macPath) override {
        for (const NSRunningApplicationInfo& app : launchedApplications()) {
            if (app.at("NSApplicationPath") != macPath) continue;
            // Launched already: it comes to the front, as the Mac activates an application that runs.
            TarnActivateApplicationWindows(std::stoi(app.at("NSApplicationProcessIdentifier")));
            return true;
        }
        NSBundle* bundle = NSBundle::bundleWithPath(macPath);
        if (bundle == nullptr) return false;
        const std::optional<std::string> executable = bundle->objectForInfoDictionaryKey("CFBundleExecutable");
        if (!executable || executable->empty() || executable->find('/') != std::string::npos) return false;
        const std::string program = platform::HostPath(macPath) + "/Contents/MacOS/" + *executable;
        return TarnStartDetached(program);
    }
};

std::mutex g_launcherMutex;
NSWorkspaceLauncher* g_launcher = nullptr;

NSWorkspaceLauncher* launcher() {
    static ProcessLauncher processes;
    std::lock_guard lock(g_launcherMutex);
    return g_launcher != nullptr ? g_launcher : &processes;
}

}  // namespace

NSWorkspace* NSWorkspace::sharedWorkspace() {
    static NSWorkspace workspace;
    return &workspace;
}

std::vector<NSRunningApplicationInfo> NSWorkspace::launchedApplications() { return launcher()->launchedApplications(); }

bool NSWorkspace::launchApplication(const std::string& macPath) { return launcher()->launchApplication(macPath); }

void NSWorkspace::setLauncher(NSWorkspaceLauncher* replacement) {
    std::lock_guard lock(g_launcherMutex);
    g_launcher = replacement;
}

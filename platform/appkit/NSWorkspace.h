// Launching applications and listing the running ones. An application is a ".app" bundle under the system root;
// launching starts its executable ("Contents/MacOS/<CFBundleExecutable>") detached, its standard error where this
// program's went when it started (StartupStandardError.h). The running applications are
// those of this process's session (NSWorkspaceSession.h): the same user, display and studio. Tests put a fake
// launcher in place, so no test starts one of the system's programs.
#pragma once

#include <map>
#include <string>
#include <vector>

// One running application: "NSApplicationName" (the bundle's CFBundleName, else the folder's name without ".app"),
// "NSApplicationPath" (the Mac path of its bundle) and "NSApplicationProcessIdentifier" (its process id, in
// decimal).
using NSRunningApplicationInfo = std::map<std::string, std::string>;

class NSWorkspaceLauncher {
public:
    virtual ~NSWorkspaceLauncher() = default;
    virtual std::vector<NSRunningApplicationInfo> launchedApplications() = 0;
    virtual bool launchApplication(const std::string& macPath) = 0;
};

class NSWorkspace {
public:
    static NSWorkspace* sharedWorkspace();

    std::vector<NSRunningApplicationInfo> launchedApplications();
    // Starts the application, or brings it to the front when it runs already in this session (its windows come
    // forward and the front one takes the keyboard: NSWorkspaceActivation.h); false when it cannot be started.
    bool launchApplication(const std::string& macPath);

    // Tests: the launcher used from now on (borrowed); null puts the real one back.
    static void setLauncher(NSWorkspaceLauncher* launcher);
};

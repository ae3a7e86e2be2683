// A program the workspace launches says what it says where the launching program's standard error went when it
// started, even once the launching program's own standard error has been sent to /dev/null (as the enabler's
// service does). The launched application is a staged script that writes one line on standard error and ends.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "NSWorkspace.h"
#include "StartupStandardError.h"
#include "TarnTestEnvironment.h"

namespace {

constexpr const char* kApp = "/Applications/Tarn Tools/Talker.app";
constexpr const char* kLine = "Talker: said on standard error";
constexpr int kWaitMs = 10000;

class WorkspaceLaunch : public TarnTestEnvironment {
protected:
    WorkspaceLaunch() {
        writeFile(std::string(kApp) + "/Contents/Info.plist",
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                  "<key>CFBundleExecutable</key><string>Talker</string>"
                  "<key>CFBundleName</key><string>Talker</string></dict></plist>\n");
        const std::string executable = hostPath(std::string(kApp) + "/Contents/MacOS/Talker");
        std::filesystem::create_directories(std::filesystem::path(executable).parent_path());
        std::ofstream(executable) << "#!/bin/sh\necho '" << kLine << "' >&2\n";
        chmod(executable.c_str(), 0755);
    }
    ~WorkspaceLaunch() override { platform::SetStartupStandardErrorForTests(-1); }

    // Everything written on the pipe until its last writer closes it (or the bound passes).
    static std::string readToEnd(int fd) {
        std::string text;
        char buffer[256];
        pollfd ready{fd, POLLIN, 0};
        while (poll(&ready, 1, kWaitMs) > 0) {
            const ssize_t n = read(fd, buffer, sizeof buffer);
            if (n <= 0) break;
            text.append(buffer, static_cast<std::size_t>(n));
        }
        return text;
    }
};

TEST_F(WorkspaceLaunch, ALaunchedProgramWritesWhereTheLaunchersStandardErrorWentAtStart) {
    int started[2];
    ASSERT_EQ(pipe2(started, O_CLOEXEC), 0);
    platform::SetStartupStandardErrorForTests(started[1]);
    // This program's own standard error is /dev/null by now, as the service leaves it.
    const int saved = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(saved, 0);
    ASSERT_GE(null, 0);
    dup2(null, STDERR_FILENO);
    const bool launched = NSWorkspace::sharedWorkspace()->launchApplication(kApp);
    dup2(saved, STDERR_FILENO);
    close(saved);
    close(null);
    platform::SetStartupStandardErrorForTests(-1);
    close(started[1]);
    ASSERT_TRUE(launched);
    EXPECT_EQ(readToEnd(started[0]), std::string(kLine) + "\n");
    close(started[0]);
}

}  // namespace

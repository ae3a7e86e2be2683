// A program the workspace launches says what it says where the launching program's standard error went when it
// started, even once the launching program's own standard error has been sent to /dev/null (as the enabler's
// service does). The launched application is a staged script that writes one line on standard error and ends.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "LaunchedStandardError.h"
#include "NSWorkspace.h"
#include "TarnTestEnvironment.h"

namespace {

constexpr const char* kApp = "/Applications/Tarn Tools/Talker.app";
constexpr const char* kLine = "Talker: said on standard error";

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
};

TEST_F(WorkspaceLaunch, ALaunchedProgramWritesWhereTheLaunchersStandardErrorWentAtStart) {
    const LaunchedSaid talker =
        SaidByLaunchedPrograms([] { return NSWorkspace::sharedWorkspace()->launchApplication(kApp); });
    ASSERT_TRUE(talker.launched);
    EXPECT_EQ(talker.said, std::string(kLine) + "\n");
}

}  // namespace

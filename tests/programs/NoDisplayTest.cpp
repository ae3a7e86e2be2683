// The staged programs with windows, started as a person starts them with nowhere to open their windows: each
// says so in one line and ends with 2, before it touches anything.
#include <cstdio>
#include <string>
#include <sys/wait.h>

#include <gtest/gtest.h>

namespace {

struct Program {
    const char* name;
    const char* path;
};

class WithoutADisplay : public ::testing::TestWithParam<Program> {};

TEST_P(WithoutADisplay, TheProgramSaysSoAndExitsWithTwo) {
    const Program& program = GetParam();
    const std::string command =
        std::string("env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM '") + program.path + "' 2>&1";
    FILE* output = popen(command.c_str(), "r");
    ASSERT_NE(output, nullptr);
    std::string said;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, output) != nullptr) said += buffer;
    const int status = pclose(output);
    ASSERT_TRUE(WIFEXITED(status)) << said;
    EXPECT_EQ(WEXITSTATUS(status), 2);
    EXPECT_EQ(said, std::string(program.name) + ": no display (set DISPLAY or WAYLAND_DISPLAY, or QT_QPA_PLATFORM)\n");
}

INSTANTIATE_TEST_SUITE_P(Programs, WithoutADisplay,
                         ::testing::Values(Program{"TarnCoupla", TARN_COUPLA_PROGRAM},
                                           Program{"TarnRouta", TARN_ROUTA_PROGRAM},
                                           Program{"TarnManager", TARN_MANAGER_PROGRAM}),
                         [](const ::testing::TestParamInfo<Program>& p) { return std::string(p.param.name); });

}  // namespace

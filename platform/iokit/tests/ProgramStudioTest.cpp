// A program started by hand, as the GUI programs are (StudioProbe.cpp): it includes no simulator header, links
// no simulator library and builds no network, yet its first IOKit call finds a studio, from the scenario file
// that TARN_SIM_SCENARIO names or from the built-in studio staged under the system root (ctest sets
// TARN_SYSTEM_ROOT to the build's stage folder). Each case starts the program anew, as a person would.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

struct ProgramRun {
    std::string seen;  // one line per FireWire device: its GUID in hexadecimal
    std::string err;
};

class ProgramStudio : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "tarn-program-studio-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
    }
    void TearDown() override { fs::remove_all(m_folder); }

    std::string file(const std::string& name, const std::string& text) const {
        const std::string path = m_folder + "/" + name;
        std::ofstream(path) << text;
        return path;
    }

    // Starts the probe program with TARN_SIM_SCENARIO set to the value (unset for nullopt).
    ProgramRun run(const std::optional<std::string>& scenario) const {
        const std::string seenPath = m_folder + "/seen";
        const std::string errPath = m_folder + "/err";
        const pid_t child = fork();
        if (child == 0) {
            if (scenario) {
                setenv("TARN_SIM_SCENARIO", scenario->c_str(), 1);
            } else {
                unsetenv("TARN_SIM_SCENARIO");
            }
            const int out = open(seenPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) _exit(127);
            execl(TARN_STUDIO_PROBE, TARN_STUDIO_PROBE, static_cast<char*>(nullptr));
            _exit(127);
        }
        int status = 0;
        EXPECT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        return {read(seenPath), read(errPath)};
    }

    static std::string read(const std::string& path) {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::string m_folder;
};

TEST_F(ProgramStudio, TheScenarioNamedByTheVariableIsTheNetworkTheProgramSees) {
    const std::string scenario = file("two.json", R"({ "name": "Two",
      "controllers": [ { "computer": { "guid": "0x000A2700000000AA" },
        "nodes": [ { "model": "testnode", "guid": "0x4C7E1500000000B1" },
                   { "model": "ksv", "guid": "0x4C7E15F0000700B2" } ] } ] })");
    const ProgramRun program = run(scenario);
    EXPECT_EQ(program.seen, "4c7e1500000000b1\n4c7e15f0000700b2\n");
    EXPECT_EQ(program.err, "");
}

// Unset or empty, the variable leaves the program on the built-in studio: eight devices besides the computer.
TEST_F(ProgramStudio, WithoutTheVariableTheProgramSeesTheBuiltInStudio) {
    for (const std::optional<std::string>& value : {std::optional<std::string>{}, std::optional<std::string>{""}}) {
        const ProgramRun program = run(value);
        EXPECT_EQ(program.seen,
                  "4c7e150000000001\n4c7e150000000002\n4c7e15f000070001\n4c7e1500000000d4\n"
                  "4c7e150000120001\n4c7e1500000000e6\n4c7e1500000000f9\n7a30080000000001\n");
        EXPECT_EQ(program.err, "");
    }
}

TEST_F(ProgramStudio, ABadScenarioFileIsNamedWithItsFaultAndLeavesNoNetwork) {
    struct Case {
        std::string path;
        std::string fault;
    };
    const Case cases[] = {
        {file("broken.json", "{ \"controllers\": [ "),
         "not valid JSON at line 1, column 19: expected a value or ']', found the end of the file"},
        {file("unknown.json", R"({ "controllers": [ { "computer": { "guid": "0x1" },
            "nodes": [ { "model": "harp", "guid": "0x2" } ] } ] })"),
         "controllers[0].nodes[0].model: unknown device model \"harp\""},
        {m_folder + "/missing.json", "cannot be read"},
    };
    const std::string refused = "IOKit: no simulated FireWire network: the scenario named by TARN_SIM_SCENARIO was "
                                "refused: ";
    for (const Case& c : cases) {
        const ProgramRun program = run(c.path);
        EXPECT_EQ(program.err.find(refused + c.path + ": "), 0u) << program.err;
        EXPECT_NE(program.err.find(c.fault), std::string::npos) << program.err;
        // No device, and the fault the program's window would say is the one the standard-error line names.
        const std::string fault = program.err.substr(refused.size(), program.err.find('\n') - refused.size());
        EXPECT_EQ(program.seen, "studio fault: " + fault + "\n") << c.path;
    }
}

}  // namespace

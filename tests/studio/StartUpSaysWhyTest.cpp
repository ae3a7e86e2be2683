// The three programs started by hand as a person starts them, each on a setting that cannot be used: what each says
// of it on its standard error (a TARN_SIM_PATIENCE it ignores or rounds, before the enabler's service sends the
// standard streams to /dev/null) and in its window (a studio whose file could not be read, as the standard-error
// line names the file and the fault). Qt draws offscreen: no person answers, and each program is stopped once it
// has said what the case looks for. The programs of a table run side by side.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "StudioProcesses.h"

namespace fs = std::filesystem;
using namespace studiotest;

namespace {

const std::string kStage = TARN_STUDIO_STAGE_DIR;
const std::string kTools = kStage + "/Applications/Tarn Tools";

struct Program {
    const char* name;
    std::string path;
};
const Program kPrograms[] = {
    {"TarnManager", kTools + "/TarnManager.app/Contents/MacOS/TarnManager"},
    {"TarnCoupla", kTools + "/TarnCoupla.app/Contents/MacOS/TarnCoupla"},
    {"TarnRouta", kTools + "/TarnRouta.app/Contents/MacOS/TarnRouta"},
};

// A start and what a program says take a second or two; a loaded machine takes longer.
constexpr int kSayMs = 30000;
constexpr int kStopMs = 5000;

// The lines of a text that begin with `start`.
std::vector<std::string> linesStartingWith(const std::string& text, const std::string& start) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(start, 0) == 0) lines.push_back(line);
    return lines;
}

// One program started with its own HOME, log and journal, in a folder of its own under the test's.
class Started {
public:
    Started(const Program& program, const std::string& folder, const std::map<std::string, std::string>& settings)
        : m_folder(folder) {
        fs::create_directories(m_folder + "/home");
        fs::create_directories(m_folder + "/run");
        fs::permissions(m_folder + "/run", fs::perms::owner_all);
        std::map<std::string, std::string> environment = {
            {"DISPLAY", ""},
            {"WAYLAND_DISPLAY", ""},
            {"QT_QPA_PLATFORM", "offscreen"},
            {"HOME", m_folder + "/home"},
            {"XDG_RUNTIME_DIR", m_folder + "/run"},
            {"TARN_SYSTEM_ROOT", kStage},
            {"TARN_SIM_SOCKET", ""},
            {"TARN_SIM_SCENARIO", ""},
            {"TARN_SIM_PATIENCE", ""},
            {"TARN_ALERT_JOURNAL", journal()},
        };
        for (const auto& [name, value] : settings) environment[name] = value;
        m_process = std::make_unique<Process>(std::vector<std::string>{program.path}, environmentWith(environment),
                                              log());
    }
    ~Started() {
        if (m_process) m_process->stop(kStopMs);
    }
    Started(const Started&) = delete;
    Started& operator=(const Started&) = delete;

    std::string log() const { return m_folder + "/program.log"; }
    std::string journal() const { return m_folder + "/alerts.log"; }
    const std::string& folder() const { return m_folder; }
    pid_t pid() const { return m_process->pid(); }
    // Waits until the file holds a line that begins with `start`; false when it never does.
    bool waitForLine(const std::string& file, const std::string& start) const {
        return waitForFileChange(m_folder, [&] { return !linesStartingWith(readFile(file), start).empty(); },
                                 kSayMs);
    }

private:
    std::string m_folder;
    std::unique_ptr<Process> m_process;
};

class StartUpSaysWhy : public testing::Test {
protected:
    StartUpSaysWhy() {
        char name[] = "/tmp/tarn-start-up-says-why-XXXXXX";
        if (mkdtemp(name) != nullptr) m_folder = name;
    }
    ~StartUpSaysWhy() override {
        std::error_code ignored;
        if (!m_folder.empty()) fs::remove_all(m_folder, ignored);
    }

    std::string m_folder;
};

// A program on the shared studio reads TARN_SIM_PATIENCE as it first reaches the simulator daemon, which is after
// the enabler's service has sent the standard streams to /dev/null in the patchbay and the menu application. Each
// says once, on the standard error it was started with, that a setting is ignored and why, or the figure a setting
// was rounded to, so that what it later says of the wait is what it was told. No daemon serves the socket here: the
// line that says so comes after the setting's.
TEST_F(StartUpSaysWhy, EveryProgramSaysOnceWhatItMakesOfAPatienceItCannotUseAsItIs) {
    const std::string kNotANumber = "it is not a number of seconds (digits, with a decimal point for a fraction: 1.5)";
    const std::string kGiven60 = "; the simulated FireWire network is given 60 s to answer";
    const struct {
        const char* setting;
        std::string said;
    } kSettings[] = {
        {"5s", "TARN_SIM_PATIENCE=\"5s\" is ignored: " + kNotANumber + kGiven60},
        {"-3", "TARN_SIM_PATIENCE=\"-3\" is ignored: it is not above 0" + kGiven60},
        {"0.0001", "TARN_SIM_PATIENCE=\"0.0001\" is rounded up to whole milliseconds; the simulated FireWire network "
                   "is given 0.001 s to answer"},
    };
    std::vector<std::unique_ptr<Started>> started;
    std::vector<std::string> expected;
    std::vector<std::string> cases;
    for (const Program& program : kPrograms) {
        for (const auto& s : kSettings) {
            const std::string folder = m_folder + "/" + std::to_string(started.size());
            started.push_back(std::make_unique<Started>(
                program, folder,
                std::map<std::string, std::string>{{"TARN_SIM_SOCKET", folder + "/no-daemon.sock"},
                                                   {"TARN_SIM_PATIENCE", s.setting}}));
            expected.push_back(s.said);
            cases.push_back(std::string(program.name) + " with TARN_SIM_PATIENCE=\"" + s.setting + "\"");
        }
    }
    const std::string kNoDaemon = "IOKit: no simulated FireWire network: no simulator daemon at ";
    for (std::size_t i = 0; i < started.size(); ++i) {
        SCOPED_TRACE(cases[i]);
        const Started& program = *started[i];
        EXPECT_TRUE(program.waitForLine(program.log(), kNoDaemon)) << "the program never reached the socket:\n"
                                                                   << readFile(program.log());
        EXPECT_EQ(linesStartingWith(readFile(program.log()), "TARN_SIM_PATIENCE="),
                  std::vector<std::string>{expected[i]})
            << readFile(program.log());
    }
}

// A studio whose file cannot be used leaves the machine without FireWire, and the IOKit layer says why on
// standard error, naming the file and the fault. Each program's window says the same: that the studio's file could
// not be read, and why, rather than that a device or the network failed.
TEST_F(StartUpSaysWhy, EveryProgramsWindowSaysTheStudiosFileCouldNotBeReadAndWhy) {
    // A fault longer than the patchbay's alert holds beside the file's path.
    const char* const kLongFault =
        R"({ "name": "Bad", "controllers": [], "a key the studio's file knows nothing of, whose words go on past )"
        R"(what one line of an alert holds, so that the patchbay has to give up some of the file's path": 1 })";
    const struct {
        const char* name;
        const char* text;  // none: the file is missing
        const char* fault;  // what the standard-error line says of it
    } kFiles[] = {
        {"unknown-key.json", R"({ "name": "Bad", "controllers": [], "colour": "red" })", "colour"},
        {"not-json.json", "{ this is not JSON", "not valid JSON"},
        {"missing.json", nullptr, "cannot be read"},
        {"long-fault.json", kLongFault, "unknown key"},
        // The same in a folder whose name holds ": ", as the fault's own words do, far from the file's name.
        {"Take: 2/the studio of the second take, as the band left it after the evening session/long-fault.json",
         kLongFault, "unknown key"},
    };
    // The window's words, after the program's caption, as the journal writes them; the fault follows.
    const std::map<std::string, std::string> kSaid = {
        {"TarnManager", "Tarn Manager: Tarn Connection Manager cannot work with the FireWire network and will quit. / "
                        "The studio's file could not be read: "},
        {"TarnCoupla", "Device Configuration Warning: The studio's file could not be read: "},
        {"TarnRouta", "TarnRouta: The studio's file could not be read: "},
    };
    const std::string kRefused = "IOKit: no simulated FireWire network: the scenario named by TARN_SIM_SCENARIO was "
                                 "refused: ";
    std::vector<std::unique_ptr<Started>> started;
    std::vector<std::string> programs;
    std::vector<std::string> files;
    for (const Program& program : kPrograms) {
        for (const auto& f : kFiles) {
            const std::string folder = m_folder + "/" + std::to_string(started.size());
            fs::create_directories(folder);
            const std::string file = folder + "/" + f.name;
            fs::create_directories(fs::path(file).parent_path());
            if (f.text != nullptr) std::ofstream(file) << f.text;
            started.push_back(std::make_unique<Started>(
                program, folder, std::map<std::string, std::string>{{"TARN_SIM_SCENARIO", file}}));
            programs.push_back(program.name);
            files.push_back(file);
        }
    }
    for (std::size_t i = 0; i < started.size(); ++i) {
        const auto& f = kFiles[i % std::size(kFiles)];
        SCOPED_TRACE(programs[i] + " on " + f.name);
        const Started& program = *started[i];
        const std::string tag = programs[i] + "[" + std::to_string(program.pid()) + "] ";
        ASSERT_TRUE(program.waitForLine(program.journal(), tag)) << "the program told the person nothing:\n"
                                                                 << readFile(program.log());
        // The fault as the standard-error line says it: the file named, and what is wrong with it.
        const std::vector<std::string> refused = linesStartingWith(readFile(program.log()), kRefused);
        ASSERT_EQ(refused.size(), 1u) << readFile(program.log());
        const std::string fault = refused[0].substr(kRefused.size());
        EXPECT_EQ(fault.rfind(files[i] + ": ", 0), 0u) << fault;
        EXPECT_NE(fault.find(f.fault), std::string::npos) << fault;
        const std::string said = kSaid.at(programs[i]) + fault;
        const std::vector<std::string> told = linesStartingWith(readFile(program.journal()), tag);
        ASSERT_EQ(told.size(), 1u) << testing::PrintToString(told);
        // The patchbay's alert holds 255 characters: the file's path gives up its middle, never a word of the fault.
        const std::size_t kPatchbayAlert = 255;
        const std::string sentence = "The studio's file could not be read: ";
        if (programs[i] == "TarnRouta" && sentence.size() + fault.size() > kPatchbayAlert) {
            const std::string alert = told[0].substr(told[0].find(sentence));
            const auto characters = static_cast<std::size_t>(std::count_if(
                alert.begin(), alert.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
            EXPECT_LE(characters, kPatchbayAlert) << alert;
            const std::string why = fault.substr(fault.find(": unknown key"));
            ASSERT_GE(alert.size(), why.size()) << alert;
            EXPECT_EQ(alert.substr(alert.size() - why.size()), why) << "the fault is not said whole: " << alert;
            continue;
        }
        EXPECT_EQ(told, std::vector<std::string>{tag + said});
    }
}

}  // namespace

/*
 * Turns a device count into the path of a save by writing a generated scenario into a temporary
 * folder and running the demo on it as a child process. The child gets a HOME of its own per size,
 * and the save is looked for below it. Only successful paths are remembered, so a later call for a
 * size that failed runs the demo again.
 */
#include "StudioSaves.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <vector>

#include "fwsim/scenario/LargeStudio.h"

extern char** environ;

namespace patchbay_bench {

namespace {

namespace fs = std::filesystem;

// The folder of this run's saves, removed at exit.
class SaveFolder {
public:
    SaveFolder() {
        std::string pattern = (fs::temp_directory_path() / "tarn-patchbay-bench-XXXXXX").string();
        // mkdtemp fills in the X's in place, so the pattern then holds the real name; on failure
        // the path stays empty, which EnablerSaveOfStudio checks.
        if (mkdtemp(pattern.data()) != nullptr) m_path = pattern;
    }
    ~SaveFolder() {
        std::error_code ignored;
        if (!m_path.empty()) fs::remove_all(m_path, ignored);
    }
    SaveFolder(const SaveFolder&) = delete;
    SaveFolder& operator=(const SaveFolder&) = delete;
    const fs::path& path() const { return m_path; }

private:
    fs::path m_path;
};

SaveFolder& Folder() {
    static SaveFolder folder;
    return folder;
}

// Runs the demo on the scenario with its own HOME and temporary folder, its report discarded; its exit code.
int RunDemo(const fs::path& scenario, const fs::path& home) {
    fs::create_directories(home / "tmp");
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        // The inherited values are dropped, as a lookup in the child could otherwise find them
        // before the ones added below.
        if (!text.starts_with("HOME=") && !text.starts_with("TMPDIR=")) environment.push_back(text);
    }
    environment.push_back("HOME=" + home.string());
    environment.push_back("TMPDIR=" + (home / "tmp").string());
    std::vector<char*> envp;
    // Pointers are taken only once the list is complete, because a growing vector would move the
    // strings.
    for (std::string& text : environment) envp.push_back(text.data());
    envp.push_back(nullptr);
    std::string program = TARN_DEMO_PROGRAM;
    std::string option = "--scenario";
    std::string file = scenario.string();
    char* argv[] = {program.data(), option.data(), file.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    // A child ended by a signal has no exit code and counts as -1, a failure like one that never
    // started.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

std::string EnablerSaveOfStudio(int devices, std::string& error) {
    static std::map<int, std::string> made;
    if (const auto found = made.find(devices); found != made.end()) return found->second;
    if (Folder().path().empty()) {
        error = "no temporary folder for the studios' saves";
        return {};
    }
    const fs::path home = Folder().path() / ("studio-" + std::to_string(devices));
    fs::create_directories(home);
    const fs::path scenario = home / "studio.json";
    // The unnamed stream closes at the end of this statement, so the scenario is written out
    // before the demo reads it.
    std::ofstream(scenario) << fwsim::largeStudioScenario(devices);
    const int exitCode = RunDemo(scenario, home);
    const fs::path save = home / "Tarn" / "mainsave.tnc";
    if (exitCode != 0 || !fs::exists(save)) {
        error = "the demo did not save the " + std::to_string(devices) + "-device studio (exit code " +
                std::to_string(exitCode) + ")";
        return {};
    }
    return made[devices] = save.string();
}

}  // namespace patchbay_bench

#include "NSWorkspaceSession.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace {

namespace fs = std::filesystem;

constexpr char kStudioVariable[] = "TARN_SIM_SOCKET";

std::string variable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// A display name "host:number.screen" without its screen, the local host named by "unix" as by nothing: the X
// server it names.
std::string serverOf(const std::string& display) {
    const std::size_t colon = display.rfind(':');
    if (colon == std::string::npos) return display;
    std::string host = display.substr(0, colon);
    if (host == "unix") host.clear();
    std::string number = display.substr(colon + 1);
    number = number.substr(0, number.find('.'));
    return host + ":" + number;
}

// The real user id on the "Uid:" line of /proc/<pid>/status.
std::optional<uid_t> userOf(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("Uid:", 0) != 0) continue;
        std::istringstream fields(line.substr(4));
        unsigned long real = 0;
        if (fields >> real) return static_cast<uid_t>(real);
    }
    return std::nullopt;
}

// The kernel's link to a process's working folder: it leads there even where the folder's name is not its path
// from here, and it cannot be followed into another user's process.
fs::path workingFolderOf(pid_t pid) { return "/proc/" + std::to_string(pid) + "/cwd"; }

// The studio of a process whose TARN_SIM_SOCKET reads `socketVariable`. One spelling names another studio from
// another folder, and many spellings name one socket file, so the file itself counts where it exists.
TarnWorkspaceStudio studioOf(pid_t pid, const std::string& socketVariable) {
    if (socketVariable.empty()) return TarnWorkspaceStudio{pid, {}, {}};
    fs::path socket = socketVariable;
    if (socket.is_relative()) socket = workingFolderOf(pid) / socket;
    TarnWorkspaceStudio studio;
    struct stat file {};
    if (stat(socket.c_str(), &file) == 0) studio.file = TarnWorkspaceStudio::File{file.st_dev, file.st_ino};
    std::error_code unresolved;
    const fs::path resolved = fs::weakly_canonical(socket, unresolved);
    studio.socket = (unresolved ? socket.lexically_normal() : resolved).string();
    return studio;
}

}  // namespace

TarnWorkspaceSession TarnWorkspaceSession::current() {
    return TarnWorkspaceSession{getuid(), variable("DISPLAY"), studioOf(getpid(), variable(kStudioVariable))};
}

std::optional<TarnWorkspaceSession> TarnWorkspaceSession::ofProcess(pid_t pid) {
    const std::optional<uid_t> user = userOf(pid);
    std::ifstream file("/proc/" + std::to_string(pid) + "/environ", std::ios::binary);
    // Another user's environment cannot be opened.
    if (!user || !file) return std::nullopt;
    const std::string environment((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::string display;
    std::string socket;
    std::istringstream entries(environment);
    const std::string studioEntry = std::string(kStudioVariable) + "=";
    for (std::string entry; std::getline(entries, entry, '\0');) {
        if (entry.rfind("DISPLAY=", 0) == 0) display = entry.substr(8);
        if (entry.rfind(studioEntry, 0) == 0) socket = entry.substr(studioEntry.size());
    }
    return TarnWorkspaceSession{*user, display, studioOf(pid, socket)};
}

bool TarnSameWorkspaceStudio(const TarnWorkspaceStudio& a, const TarnWorkspaceStudio& b) {
    if (a.ownNetworkOf != 0 || b.ownNetworkOf != 0) return a.ownNetworkOf == b.ownNetworkOf;
    if (a.file && b.file) return *a.file == *b.file;
    return a.socket == b.socket;
}

bool TarnSameWorkspaceSession(const TarnWorkspaceSession& a, const TarnWorkspaceSession& b) {
    return a.user == b.user && serverOf(a.display) == serverOf(b.display) && TarnSameWorkspaceStudio(a.studio, b.studio);
}

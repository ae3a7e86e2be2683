#include "NSWorkspaceSession.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

namespace {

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

}  // namespace

TarnWorkspaceSession TarnWorkspaceSession::current() {
    return TarnWorkspaceSession{getuid(), variable("DISPLAY"), variable("TARN_SIM_SOCKET")};
}

std::optional<TarnWorkspaceSession> TarnWorkspaceSession::ofProcess(pid_t pid) {
    const std::optional<uid_t> user = userOf(pid);
    std::ifstream file("/proc/" + std::to_string(pid) + "/environ", std::ios::binary);
    // Another user's environment cannot be opened.
    if (!user || !file) return std::nullopt;
    const std::string environment((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    TarnWorkspaceSession session{*user, {}, {}};
    std::istringstream entries(environment);
    for (std::string entry; std::getline(entries, entry, '\0');) {
        if (entry.rfind("DISPLAY=", 0) == 0) session.display = entry.substr(8);
        if (entry.rfind("TARN_SIM_SOCKET=", 0) == 0) session.studio = entry.substr(16);
    }
    return session;
}

bool TarnSameWorkspaceSession(const TarnWorkspaceSession& a, const TarnWorkspaceSession& b) {
    return a.user == b.user && serverOf(a.display) == serverOf(b.display) && a.studio == b.studio;
}

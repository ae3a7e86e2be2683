/*
 * Puts a root folder in front of absolute paths. The root is shared by the whole process under one
 * mutex, and HostPath works on the copy SystemRoot returns, so the lock is not held while paths
 * are joined.
 */
#include "HostPath.h"

#include <cstdlib>
#include <mutex>

#ifndef TARN_DEFAULT_SYSTEM_ROOT
#define TARN_DEFAULT_SYSTEM_ROOT ""
#endif

namespace platform {
namespace {

std::mutex g_mutex;
bool g_set = false;
std::string g_root;

std::string initialRoot() {
    if (const char* env = std::getenv("TARN_SYSTEM_ROOT"); env && *env) return env;
    return TARN_DEFAULT_SYSTEM_ROOT;
}

}  // namespace

std::string SystemRoot() {
    std::lock_guard<std::mutex> lock(g_mutex);
    // The environment is read at the first call only; a root set before it, even an empty one,
    // takes its place.
    if (!g_set) {
        g_root = initialRoot();
        g_set = true;
    }
    return g_root;
}

void SetSystemRoot(const std::string& root) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_root = root;
    g_set = true;
}

std::string HostPath(const std::string& macPath) {
    if (macPath.empty() || macPath.front() != '/') return macPath;
    std::string root = SystemRoot();
    while (!root.empty() && root.back() == '/') root.pop_back();
    return root + macPath;
}

std::string HostFilePath(const std::string& path) {
    for (const char* folder : {"/Applications", "/Library", "/System"}) {
        const std::string prefix(folder);
        // The match ends at a folder's name: "/Library/Fonts" is mapped, "/LibraryOld" is not.
        if (path.compare(0, prefix.size(), prefix) == 0 && (path.size() == prefix.size() || path[prefix.size()] == '/'))
            return HostPath(path);
    }
    return path;
}

}  // namespace platform

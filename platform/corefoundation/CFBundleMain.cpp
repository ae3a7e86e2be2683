// The main bundle. A program is installed as "Name.app/Contents/MacOS/Name" under the system root, so its bundle
// is found from the executable's own path; tests, whose executables live in the build tree, name one instead.
#include <filesystem>
#include <mutex>
#include <string>

#include "CFBundle.h"
#include "CFBundleInternal.h"
#include "CFString.h"
#include "HostPath.h"

namespace {

namespace fs = std::filesystem;

std::mutex& mainBundleMutex() {
    static std::mutex mutex;
    return mutex;
}

std::string& namedMainBundle() {
    static std::string path;
    return path;
}

// The Mac path of the ".app" folder that holds the executable, or "" when it is not inside one under the root.
std::string applicationPathOf(const fs::path& exe) {
    const fs::path macOS = exe.parent_path();
    const fs::path contents = macOS.parent_path();
    const fs::path app = contents.parent_path();
    if (macOS.filename() != "MacOS" || contents.filename() != "Contents" || app.extension() != ".app") return {};
    std::error_code ec;
    const fs::path root = fs::weakly_canonical(platform::SystemRoot(), ec);
    if (ec) return {};
    const fs::path relative = app.lexically_relative(root);
    if (relative.empty() || *relative.begin() == "..") return {};
    return "/" + relative.generic_string();
}

std::string executableBundlePath() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : applicationPathOf(exe);
}

}  // namespace

void TarnCFBundleSetMainBundlePath(const char* macPath) {
    std::lock_guard<std::mutex> lock(mainBundleMutex());
    namedMainBundle() = macPath == nullptr ? std::string() : std::string(macPath);
}

CFBundleRef CFBundleGetMainBundle() {
    std::string path;
    {
        std::lock_guard<std::mutex> lock(mainBundleMutex());
        path = namedMainBundle();
    }
    if (path.empty()) path = executableBundlePath();
    if (path.empty()) return nullptr;
    CFURLRef url = CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const UInt8*>(path.data()),
                                                           static_cast<CFIndex>(path.size()), true);
    if (url == nullptr) return nullptr;
    // The registry keeps every bundle for the whole process, so the reference it holds is the one handed out.
    __CFBundle* bundle = cfsim::findOrCreateBundle(url);
    CFRelease(url);
    return bundle;
}

CFStringRef TarnCFBundleCopyApplicationPathOfExecutable(const char* hostPath) {
    if (hostPath == nullptr) return nullptr;
    const std::string path = applicationPathOf(hostPath);
    return path.empty() ? nullptr : CFStringCreateWithCString(nullptr, path.c_str(), kCFStringEncodingUTF8);
}

// Which application bundle an executable belongs to: a program is installed as "Name.app/Contents/MacOS/Name"
// under the system root.
#include <filesystem>
#include <string>

#include "CFBundle.h"
#include "CFString.h"
#include "HostPath.h"

namespace {

namespace fs = std::filesystem;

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

}  // namespace

CFStringRef TarnCFBundleCopyApplicationPathOfExecutable(const char* hostPath) {
    if (hostPath == nullptr) return nullptr;
    const std::string path = applicationPathOf(hostPath);
    return path.empty() ? nullptr : CFStringCreateWithCString(nullptr, path.c_str(), kCFStringEncodingUTF8);
}

/*
 * Builds file URL objects from a path and gives the path back as a CF string or as bytes. Both
 * creating calls end in one helper that refuses an empty path and tidies the slashes, so the
 * readers can return the stored path as it is.
 */
#include "CFURL.h"

#include <cstring>

#include "CFStringInternal.h"
#include "CFURLInternal.h"
#include "TarnCFStringText.h"

namespace {

// Skips a slash that follows a slash, then drops the trailing one: "/a//b/" becomes "/a/b".
std::string normalise(const std::string& path) {
    std::string out;
    for (char c : path) {
        if (c == '/' && !out.empty() && out.back() == '/') continue;
        out += c;
    }
    // The loop leaves at most one slash at the end, so one removal is enough; the size test keeps
    // "/" from becoming empty.
    if (out.size() > 1 && out.back() == '/') out.pop_back();
    return out;
}

CFURLRef create(const std::string& path, Boolean isDirectory) {
    if (path.empty()) return nullptr;
    return new __CFURL(normalise(path), isDirectory != 0);
}

}  // namespace

namespace cfsim {

std::string urlPath(CFURLRef url) {
    const __CFURL* u = as<__CFURL>(url);
    return u == nullptr ? std::string() : u->path;
}

}  // namespace cfsim

CFURLRef CFURLCreateWithFileSystemPath(CFAllocatorRef, CFStringRef filePath, CFURLPathStyle pathStyle,
                                       Boolean isDirectory) {
    if (pathStyle != kCFURLPOSIXPathStyle || cfsim::as<__CFString>(filePath) == nullptr) return nullptr;
    return create(TarnUTF8Of(filePath), isDirectory);
}

CFURLRef CFURLCreateFromFileSystemRepresentation(CFAllocatorRef, const UInt8* buffer, CFIndex bufLen,
                                                 Boolean isDirectory) {
    if (buffer == nullptr || bufLen <= 0) return nullptr;
    // The length comes from bufLen, so the buffer needs no terminating NUL.
    return create(std::string(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(bufLen)), isDirectory);
}

CFStringRef CFURLCopyFileSystemPath(CFURLRef url, CFURLPathStyle pathStyle) {
    const __CFURL* u = cfsim::as<__CFURL>(url);
    if (u == nullptr || pathStyle != kCFURLPOSIXPathStyle) return nullptr;
    return cfsim::createString(QString::fromStdString(u->path));
}

Boolean CFURLGetFileSystemRepresentation(CFURLRef url, Boolean, UInt8* buffer, CFIndex maxBufLen) {
    const __CFURL* u = cfsim::as<__CFURL>(url);
    // The extra byte is for the NUL: "/a" needs a buffer of 3. On failure nothing is written.
    if (u == nullptr || buffer == nullptr || static_cast<CFIndex>(u->path.size()) + 1 > maxBufLen) return false;
    std::memcpy(buffer, u->path.c_str(), u->path.size() + 1);
    return true;
}

Boolean CFURLHasDirectoryPath(CFURLRef url) {
    const __CFURL* u = cfsim::as<__CFURL>(url);
    // Answers with the flag given at creation; the path cannot tell, since its trailing slash was
    // dropped, and the disk is not consulted.
    return u != nullptr && u->isDirectory;
}

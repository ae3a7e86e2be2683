// Internal to the CoreFoundation stand-in: the file URL object.
#pragma once

#include <string>

#include "CFRuntime.h"
#include "CFURL.h"

struct __CFURL : cfsim::CFObject {
    static constexpr CFTypeID kTypeID = cfsim::kURLTypeID;
    __CFURL(std::string p, bool dir) : path(std::move(p)), isDirectory(dir) {}
    CFTypeID typeID() const override { return kTypeID; }
    bool equals(const CFObject& other) const override {
        const auto& o = static_cast<const __CFURL&>(other);
        return path == o.path && isDirectory == o.isDirectory;
    }
    const std::string path;  // UTF-8, normalised
    const bool isDirectory;
};

namespace cfsim {

// The URL's path; empty for null or a non-URL.
std::string urlPath(CFURLRef url);

}  // namespace cfsim

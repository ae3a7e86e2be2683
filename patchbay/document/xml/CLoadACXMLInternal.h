// Shared by the two halves of the configuration reader.
#pragma once

#include <memory>
#include <type_traits>

#include "CFString.h"
#include "CFXMLNode.h"

namespace config_reader {

// A fresh name for one lookup, which consumes it.
inline CFStringRef Name(const char* keyword) {
    return CFStringCreateWithCString(nullptr, keyword, kCFStringEncodingMacRoman);
}

// A tree the caller owns (a parsed file or metadata content), released at the end of its scope.
struct TreeRelease {
    void operator()(const void* tree) const {
        if (tree != nullptr) CFRelease(tree);
    }
};
using OwnedTree = std::unique_ptr<std::remove_pointer_t<CFXMLTreeRef>, TreeRelease>;

}  // namespace config_reader

// Makes the bundle at a Mac path the program's main bundle for one scope, as if the test ran as that application.
#pragma once

#include <cstring>

#include "CFBundle.h"
#include "CFURL.h"

class TestMainBundle {
public:
    explicit TestMainBundle(const char* macPath) { set(macPath); }
    ~TestMainBundle() { set(nullptr); }
    TestMainBundle(const TestMainBundle&) = delete;
    TestMainBundle& operator=(const TestMainBundle&) = delete;

    // Null: back to the executable's own bundle.
    static void set(const char* macPath) {
        if (macPath == nullptr) {
            TarnCFBundleSetMainBundleURL(nullptr);
            return;
        }
        CFURLRef url = CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const UInt8*>(macPath),
                                                               static_cast<CFIndex>(std::strlen(macPath)), true);
        TarnCFBundleSetMainBundleURL(url);
        CFRelease(url);
    }
};

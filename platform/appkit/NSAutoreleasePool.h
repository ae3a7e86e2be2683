// An autorelease pool. Objects here are owned by C++ rules, so a pool has nothing to drain; it stays so that code
// that makes one around work on another thread reads as it would on the Mac.
#pragma once

class NSAutoreleasePool {
public:
    NSAutoreleasePool() = default;
    ~NSAutoreleasePool() = default;
    NSAutoreleasePool(const NSAutoreleasePool&) = delete;
    NSAutoreleasePool& operator=(const NSAutoreleasePool&) = delete;
};

// An autorelease pool. Objects here are owned by C++ rules, so a pool has nothing to drain; it stays so that code
// that makes one around work on another thread reads as it would on the Mac.
#pragma once

class NSAutoreleasePool {
public:
    NSAutoreleasePool() {}
    ~NSAutoreleasePool() {}  // user-provided, as a pool's scope is the point of making one
    NSAutoreleasePool(const NSAutoreleasePool&) = delete;
    NSAutoreleasePool& operator=(const NSAutoreleasePool&) = delete;
};

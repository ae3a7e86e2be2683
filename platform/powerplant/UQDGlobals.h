// Start-up of the toolbox: the Qt application every window needs (made here when the program has none), the
// main run loop serviced from Qt's loop, and the arrow cursor.
#pragma once

class UQDGlobals {
public:
    static void InitializeToolbox();
};

// The Mac's heap set-up (master pointer blocks); memory here is the system's, so there is nothing to prepare.
inline void InitializeHeap(short /*masterPointerBlocks*/) {}

// The memory reserve of the Mac; here memory is the system's and the reserve is only kept in name.
class LGrowZone {
public:
    explicit LGrowZone(long reserveSize) : mReserve(reserveSize) {}
    long GetReserveSize() const { return mReserve; }

private:
    long mReserve;
};

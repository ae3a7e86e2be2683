/*
 * Wraps an off-screen GWorld for drawing and copying. BeginDrawing saves the current port and
 * device, and EndDrawing restores them.
 */
#include "LGWorld.h"

#include "LException.h"
#include "QDOffscreen.h"
#include "QDPorts.h"

LGWorld::LGWorld(const Rect& bounds, SInt16 depth) : mBounds(bounds) {
    const QDErr err = NewGWorld(&mWorld, depth, &bounds, nullptr, nullptr, 0);
    if (err != noErr || mWorld == nullptr) {
        throw LException(err != noErr ? err : -108);
    }
}

LGWorld::~LGWorld() {
    // A saved port means drawing is still aimed here, so it is put back before the world is
    // disposed.
    if (mSavedPort != nullptr) {
        EndDrawing();
    }
    DisposeGWorld(mWorld);
}

bool LGWorld::BeginDrawing() {
    // There is one saved slot, so each BeginDrawing needs its EndDrawing before the next.
    GetGWorld(&mSavedPort, &mSavedDevice);
    SetGWorld(mWorld, nullptr);
    return true;
}

void LGWorld::EndDrawing() {
    SetGWorld(mSavedPort, mSavedDevice);
    mSavedPort = nullptr;
    mSavedDevice = nullptr;
}

void LGWorld::CopyImage(GrafPtr destination, const Rect& destRect, SInt16 mode, RgnHandle mask) const {
    CopyBits(GetPortBitMapForCopyBits(mWorld), GetPortBitMapForCopyBits(destination), &mBounds, &destRect, mode,
             mask);
}

// An off-screen world: a GWorld of its own that drawing can be aimed at and then copied from.
#pragma once

#include "QuickDrawTypes.h"

class LGWorld {
public:
    // Throws LException with QuickDraw's error when the world cannot be made.
    explicit LGWorld(const Rect& bounds, SInt16 depth = 32);
    ~LGWorld();
    LGWorld(const LGWorld&) = delete;
    LGWorld& operator=(const LGWorld&) = delete;

    GWorldPtr GetMacGWorld() const { return mWorld; }
    const Rect& GetBounds() const { return mBounds; }
    // Drawing goes into the world until EndDrawing, which puts the previous port back.
    bool BeginDrawing();
    void EndDrawing();
    // Copies the whole world onto the rectangle of the destination port in the transfer mode.
    void CopyImage(GrafPtr destination, const Rect& destRect, SInt16 mode = srcCopy, RgnHandle mask = nullptr) const;

private:
    GWorldPtr mWorld = nullptr;
    Rect mBounds;
    CGrafPtr mSavedPort = nullptr;
    GDHandle mSavedDevice = nullptr;
};

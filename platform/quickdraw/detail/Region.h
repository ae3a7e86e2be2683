// A region handle's contents: a QRegion in the 16-bit coordinates of whoever made it.
#pragma once

#include <QRegion>

#include "CarbonTypes.h"

struct MacRegion {
    QRegion region;
};

namespace platform::qd {

// The region of a handle, or an empty one for a null handle.
QRegion RegionOf(RgnHandle handle);
// Stores region into a handle; a null handle is left alone.
void SetRegion(RgnHandle handle, const QRegion& region);

}  // namespace platform::qd

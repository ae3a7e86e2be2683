// The node boxes' and plug selectors' resources: their layouts, pictures, colour icons, text traits and the
// delete pop-up menu, registered when the program starts.
#pragma once

#include "PPTypes.h"
#include "strNodeInfo.h"

// The node-box layouts by area and size class; 0 for an area past the centre.
ResIDT NodeViewLayoutFor(ENodeAreaType area, std::uint32_t sizeClass);

// The layouts of the node boxes (2010-2021) and of the plug selector window and its rows (3200, 3201).
void RegisterNodeViewLayouts();
// Pictures, colour icons, text traits and the delete menu; false when an image is missing.
bool RegisterNodeViewResources();

// Everything of the QuickDraw stand-in that system code calls.
#pragma once

#include "QDColorIcons.h"
#include "QDColorSpace.h"
#include "QDColorTables.h"
#include "QDCursors.h"
#include "QDHighlight.h"
#include "QDOffscreen.h"
#include "QDPen.h"
#include "QDPictures.h"
#include "QDPorts.h"
#include "QDRects.h"
#include "QDRegions.h"
#include "QDScreen.h"
#include "QDShapes.h"
#include "QDText.h"
#include "QDWindows.h"
#include "QuickDrawTypes.h"

// Colour tables ('clut') by resource id.
#pragma once

#include "QuickDrawTypes.h"

// A new copy of the table of id, or null (QDError resNotFound). Give it back with DisposeCTable.
CTabHandle GetCTable(SInt16 id);
void DisposeCTable(CTabHandle table);

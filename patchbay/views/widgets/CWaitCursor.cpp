/*
 * Sets the watch when constructed and the arrow, whatever the cursor was before, when destroyed.
 */
#include "CWaitCursor.h"

#include "UDesktopServices.h"

CWaitCursor::CWaitCursor() { UCursor::SetWatch(); }

CWaitCursor::~CWaitCursor() { UCursor::SetArrow(); }

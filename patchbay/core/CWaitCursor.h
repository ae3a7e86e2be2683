// The watch cursor for as long as the object lives, around edits that may take a moment. There is no nesting:
// the first one to end brings the arrow back.
#pragma once

#include "UDesktopServices.h"

class CWaitCursor {
public:
    CWaitCursor() { UCursor::SetWatch(); }
    virtual ~CWaitCursor() { UCursor::SetArrow(); }
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;
};

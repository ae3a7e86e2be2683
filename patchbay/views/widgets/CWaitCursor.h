// The watch cursor for as long as the object lives, around edits that may take a moment. There is no nesting:
// the first one to end brings the arrow back.
#pragma once

class CWaitCursor {
public:
    CWaitCursor();
    virtual ~CWaitCursor();
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;
};

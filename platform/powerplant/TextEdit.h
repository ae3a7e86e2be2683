// The text engine behind an edit field: one line of Mac Roman text with a selection, edited by keys as TextEdit
// does. Offsets count bytes from 0; selStart <= selEnd always.
#pragma once

#include <string>

#include "PPTypes.h"

struct TERec {
    std::string text;
    SInt16 selStart = 0;
    SInt16 selEnd = 0;
};
using TEPtr = TERec*;
using TEHandle = TERec**;

// Character 8 deletes the selection or the character before the insertion point; 28 and 29 move the insertion
// point left and right (collapsing a selection); 30 and 31 move it to the start and the end; any other
// character replaces the selection.
void TEKey(SInt16 key, TEHandle te);
// Deletes the selection.
void TEDelete(TEHandle te);
// Inserts text at the insertion point, replacing the selection.
void TEInsert(const void* text, SInt32 length, TEHandle te);
// Offsets past the end are the end.
void TESetSelect(SInt32 selStart, SInt32 selEnd, TEHandle te);
void TESetText(const void* text, SInt32 length, TEHandle te);

// The text engine behind an edit field: one line of Mac Roman text with a selection, edited by keys as TextEdit
// does. Offsets count bytes from 0; selStart <= selEnd always.
//
// Beside the Mac Roman bytes the record keeps the characters as they were given, one UTF-16 unit for each byte,
// so that a character Mac Roman lacks (a name given to the field, a key typed, a paste) is kept whole while the
// Parts' code reads and edits "?" in its place: every edit below changes both alike.
#pragma once

#include <string>

#include "PPTypes.h"

struct TERec {
    std::string text;
    std::u16string characters;
    SInt16 selStart = 0;
    SInt16 selEnd = 0;
};
using TEPtr = TERec*;
using TEHandle = TERec**;

// Character 8 deletes the selection or the character before the insertion point; 28 and 29 move the insertion
// point left and right (collapsing a selection); 30 and 31 move it to the start and the end; any other
// character replaces the selection (a "?" that stands for the characters of the key being handled, as those).
// A character here is what a person counts as one (platform/base/Characters.h): a letter with its marks, an emoji
// of two UTF-16 units, joined emoji; deleting and moving never part one, so no half of a surrogate pair is left.
void TEKey(SInt16 key, TEHandle te);
// Deletes the selection.
void TEDelete(TEHandle te);
// Inserts Mac Roman text at the insertion point, replacing the selection.
void TEInsert(const void* text, SInt32 length, TEHandle te);
// Offsets past the end are the end.
void TESetSelect(SInt32 selStart, SInt32 selEnd, TEHandle te);
// Mac Roman text.
void TESetText(const void* text, SInt32 length, TEHandle te);

// Stand-in extensions for text of any characters (UTF-16): set as the whole text, or inserted as TEInsert does.
void TarnTESetCharacters(const std::u16string& characters, TEHandle te);
void TarnTEInsertCharacters(const std::u16string& characters, TEHandle te);
// The text the key being handled stands for where Mac Roman lacks it, as the Mac's key events carry the typed
// Unicode text beside the character code (which is "?" then): one character, which may take two UTF-16 units (an
// emoji beyond the first 65,536 code points); empty when there is none. The windowing layer sets it while it
// hands such a key to a field.
void TarnTESetKeyCharacters(const std::u16string& characters);
// How many bytes (UTF-16 units) the key being handled puts into a text: those of the characters it stands for,
// else 1. A field that limits its length asks this before it takes the key.
SInt32 TarnTEKeyLength();

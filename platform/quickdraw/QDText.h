// Text in the current port. Every font number draws in the project's one font (DejaVu Sans) at the port's size
// (0: 12 pixels) and face; widths and metrics are measured from it, never assumed. Text is Mac OS Roman, drawn
// from the pen location on the baseline in the port's text mode (srcOr: glyphs in the fore colour; srcCopy: the
// text's box in the back colour first), without antialiasing, and the pen moves on by the text's width. Without
// a Qt GUI application there are no fonts: widths and metrics are 0 and nothing is drawn.
#pragma once

#include "QuickDrawTypes.h"

using ScriptCode = SInt16;
enum : ScriptCode { smRoman = 0 };
// What CharacterByteType answers for a single-byte character.
enum : SInt16 { smSingleByte = 0 };

void TextFont(SInt16 font);
void TextSize(SInt16 size);
void TextFace(Style face);
void TextMode(SInt16 mode);
void GetFontInfo(FontInfo* info);

SInt16 StringWidth(ConstStr255Param text);
SInt16 TextWidth(const void* text, SInt16 firstByte, SInt16 byteCount);

void DrawString(ConstStr255Param text);
void DrawText(const void* text, SInt16 firstByte, SInt16 byteCount);

// Mac OS Roman has only single-byte characters: always smSingleByte.
SInt16 CharacterByteType(Ptr textBuffer, SInt16 textOffset, ScriptCode script);

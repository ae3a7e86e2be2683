// Text in the current port. Every font number draws in the project's one font (DejaVu Sans) at the port's size
// (0: 12 pixels) and face; widths and metrics are measured from it, never assumed. Text is Mac OS Roman, drawn
// from the pen location on the baseline in the port's text mode (srcOr: glyphs in the fore colour; srcCopy: the
// text's box in the back colour first), without antialiasing, and the pen moves on by the text's width. Without
// a Qt GUI application there are no fonts: widths and metrics are 0 and nothing is drawn.
#pragma once

#include <cstddef>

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

// Stand-in extensions: text of any characters, given as UTF-8, measured and drawn as DrawText measures and draws
// Mac OS Roman (names a person gave beyond Mac Roman, shown whole as the Mac's Unicode text drawing shows them).
// Bytes that are not UTF-8 draw nothing.
SInt16 TarnTextWidthUTF8(const char* text, std::size_t byteCount);
void TarnDrawTextUTF8(const char* text, std::size_t byteCount);

// Mac OS Roman has only single-byte characters: always smSingleByte.
SInt16 CharacterByteType(Ptr textBuffer, SInt16 textOffset, ScriptCode script);

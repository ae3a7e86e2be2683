// QuickDraw's records and constants, as the drawing code of the patchbay uses them. Coordinates are 16-bit and
// local to a port; colours have 16-bit components (an 8-bit value c is c * 257, and a component goes back to 8 bits
// as its high byte).
#pragma once

#include "CarbonTypes.h"
#include "MacTypes.h"

// Pascal strings: a length byte, then the characters.
using Str255 = unsigned char[256];
using StringPtr = unsigned char*;
using ConstStr255Param = const unsigned char*;

using QDErr = OSErr;

struct Rect {
    SInt16 top;
    SInt16 left;
    SInt16 bottom;
    SInt16 right;
};

struct RGBColor {
    UInt16 red;
    UInt16 green;
    UInt16 blue;
};

// 8 x 8 one-bit pattern: row r is byte r, the most significant bit is the leftmost pixel; a set bit draws in the
// fore colour, a clear bit in the back colour.
struct Pattern {
    UInt8 pat[8];
};

struct PenState {
    Point pnLoc;
    Point pnSize;  // v is the pen's height, h its width
    SInt16 pnMode;
    Pattern pnPat;
};

struct FontInfo {
    SInt16 ascent;
    SInt16 descent;
    SInt16 widMax;
    SInt16 leading;
};

// A pixel image as copying sees it: bounds gives the local coordinates of the image, so the pixel at the top left
// has the coordinates (bounds.left, bounds.top).
struct BitMap {
    Ptr baseAddr;
    SInt16 rowBytes;
    Rect bounds;
};

struct PixMap : BitMap {
    SInt16 pixelType;  // 16: direct colour
    SInt16 pixelSize;  // bits per pixel
    SInt16 cmpCount;
    SInt16 cmpSize;
};
using PixMapPtr = PixMap*;
using PixMapHandle = PixMap**;

// Ports are opaque, as in Carbon: reach them only through the calls.
using GrafPtr = struct OpaqueGrafPtr*;
using CGrafPtr = GrafPtr;
using GWorldPtr = CGrafPtr;

struct GDevice {
    SInt16 gdType;  // 2: direct colour
    PixMapHandle gdPMap;
    Rect gdRect;  // the screen's bounds in global coordinates
};
using GDPtr = GDevice*;
using GDHandle = GDevice**;

using GWorldFlags = UInt32;

struct ColorSpec {
    SInt16 value;
    RGBColor rgb;
};
// A colour table: ctSize is the number of entries minus one; the entries follow ctTable[0].
struct ColorTable {
    SInt32 ctSeed;
    SInt16 ctFlags;
    SInt16 ctSize;
    ColorSpec ctTable[1];
};
using CTabPtr = ColorTable*;
using CTabHandle = ColorTable**;

// Transfer modes. Boolean modes work on the colours' bits with black as "set"; the arithmetic modes work on the
// components.
enum : SInt16 {
    srcCopy = 0,
    srcOr = 1,
    srcXor = 2,
    srcBic = 3,
    patCopy = 8,
    patOr = 9,
    patXor = 10,
    patBic = 11,
    blend = 32,
    transparent = 36,
    adMin = 39,
    hilite = 50,
};

// Text faces (a bit set of Style).
using Style = UInt8;
enum : Style {
    normal = 0,
    bold = 1,
    italic = 2,
    underline = 4,
    outline = 8,
    shadow = 0x10,
    condense = 0x20,
    extend = 0x40,
};

// Font numbers: every font draws in the project's one font, so the numbers only choose the default size.
enum : SInt16 {
    systemFont = 0,
    applFont = 1,
};

// Highlight mode: the bit of the low-memory highlight byte that is clear while the next drawing highlights.
enum : UInt8 {
    hiliteBit = 7,
    pHiliteBit = 0,
};

// The 'cicn' alignment that centres an icon in its rectangle, and the plain (untransformed) drawing.
using IconAlignmentType = SInt16;
using IconTransformType = SInt16;
enum : IconAlignmentType {
    kAlignNone = 0,
    kAlignAbsoluteCenter = 5,
};
enum : IconTransformType { kTransformNone = 0 };

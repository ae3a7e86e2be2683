// Drawing state kept for a scope and put back at its end: colours; colours and pen; text font, size, face, mode.
#pragma once

#include "QuickDrawTypes.h"

class StColorState {
public:
    StColorState();
    ~StColorState();
    StColorState(const StColorState&) = delete;
    StColorState& operator=(const StColorState&) = delete;
    // Black on white.
    static void Normalize();

private:
    RGBColor mFore;
    RGBColor mBack;
};

class StColorPenState {
public:
    StColorPenState();
    ~StColorPenState();
    StColorPenState(const StColorPenState&) = delete;
    StColorPenState& operator=(const StColorPenState&) = delete;
    // Black on white with the normal pen.
    static void Normalize();

private:
    StColorState mColors;
    PenState mPen;
};

class StTextState {
public:
    StTextState();
    ~StTextState();
    StTextState(const StTextState&) = delete;
    StTextState& operator=(const StTextState&) = delete;
    // The system font, 12 point, plain, srcOr.
    static void Normalize();
};

// Text traits by id: font, size, face, mode and colour, registered by the program ('Txtr' resources).
struct TextTraitsRecord {
    SInt16 size = 12;
    Style style = 0;
    SInt16 justification = 0;
    SInt16 mode = 1;  // srcOr
    RGBColor color = {0, 0, 0};
    SInt16 fontNumber = 0;
};

class UTextTraits {
public:
    static void Register(SInt16 id, const TextTraitsRecord& traits);
    // Sets the current port's text from traits id; 0 and ids without traits give the system font's.
    static SInt16 SetPortTextTraits(SInt16 id);
    static SInt16 LoadTextTraits(SInt16 id) { return SetPortTextTraits(id); }
    // The traits of id into a record (outline items fill their draw contents this way), and a record into the port.
    static void LoadTextTraits(TextTraitsRecord& traits, SInt16 id) { traits = GetTextTraits(id); }
    static SInt16 SetPortTextTraits(const TextTraitsRecord& traits);
    static TextTraitsRecord GetTextTraits(SInt16 id);
};

/*
 * Captures the current port's colours or pen when a scope object is made and puts them back when
 * it is destroyed. The Normalize calls are static and save nothing, so undoing them depends on a
 * state object that the caller keeps alive around them. Text traits sit in a table by id and are
 * applied to the port in one call.
 */
#include "UDrawingState.h"

#include <map>
#include <vector>

#include "QDPen.h"
#include "QDText.h"

StColorState::StColorState() {
    GetForeColor(&mFore);
    GetBackColor(&mBack);
}

StColorState::~StColorState() {
    RGBForeColor(&mFore);
    RGBBackColor(&mBack);
}

void StColorState::Normalize() {
    const RGBColor black = {0, 0, 0};
    const RGBColor white = {0xFFFF, 0xFFFF, 0xFFFF};
    RGBForeColor(&black);
    RGBBackColor(&white);
}

StColorPenState::StColorPenState() { GetPenState(&mPen); }

// Only the pen is put back here; the colours follow when mColors is destroyed after this body.
StColorPenState::~StColorPenState() { SetPenState(&mPen); }

void StColorPenState::Normalize() {
    StColorState::Normalize();
    PenNormal();
}

namespace {

struct TextState {
    SInt16 font;
    SInt16 size;
    Style face;
    SInt16 mode;
};

std::vector<TextState>& savedTexts() {
    static std::vector<TextState> stack;
    return stack;
}

std::map<SInt16, TextTraitsRecord>& traitsTable() {
    static std::map<SInt16, TextTraitsRecord> table;
    return table;
}

}  // namespace

// QuickDraw has no calls to read the text state back, so the state set through here is what is restored: each
// scope remembers what the traits last set.
StTextState::StTextState() { savedTexts().push_back({0, 12, 0, srcOr}); }

StTextState::~StTextState() {
    const TextState s = savedTexts().back();
    savedTexts().pop_back();
    TextFont(s.font);
    TextSize(s.size);
    TextFace(s.face);
    TextMode(s.mode);
}

void StTextState::Normalize() {
    TextFont(0);
    TextSize(12);
    TextFace(normal);
    TextMode(srcOr);
}

void UTextTraits::Register(SInt16 id, const TextTraitsRecord& traits) { traitsTable()[id] = traits; }

TextTraitsRecord UTextTraits::GetTextTraits(SInt16 id) {
    // Looks up with find instead of operator[], so asking for an unknown id adds no entry to the
    // table.
    const auto found = traitsTable().find(id);
    return found == traitsTable().end() ? TextTraitsRecord{} : found->second;
}

SInt16 UTextTraits::SetPortTextTraits(SInt16 id) { return SetPortTextTraits(GetTextTraits(id)); }

// The port holds no justification, so it is returned for the caller to use when drawing. The
// foreground colour changes too, and StTextState does not put that back.
SInt16 UTextTraits::SetPortTextTraits(const TextTraitsRecord& t) {
    TextFont(t.fontNumber);
    TextSize(t.size);
    TextFace(t.style);
    TextMode(t.mode);
    RGBForeColor(&t.color);
    return t.justification;
}

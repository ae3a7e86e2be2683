// A name put into a line keeps its own direction: a Hebrew or Arabic name beside Latin text, or a Latin name in a
// line that begins with a Hebrew one, is drawn as a unit of its own, its neutral marks ("!!", " · ") on its side,
// and the line's direction is not taken from it. Unicode's bidirectional algorithm (UAX #9) does this for the text
// between U+2068 FIRST STRONG ISOLATE and U+2069 POP DIRECTIONAL ISOLATE, which Qt's text layout honours. Every
// program wraps each name it inserts into a line a person reads (a list row, an alert, a note) here, and only there:
// names in files and device registers stay byte for byte as they are.
#pragma once

#include <string>

namespace platform {

// The name between U+2068 and U+2069 (UTF-8); an empty name stays empty.
std::string IsolatedName(const std::string& name);

// The text with every U+2068 and U+2069 taken out: what a line says, for a reader that compares it with names.
std::string WithoutIsolation(const std::string& text);

// The text of several lines, for a Qt label or message box to lay out: Qt gives each line there (a block of its
// text document) the direction of its first strong letter, even one inside an isolate, so a line that begins with an
// isolated Arabic or Hebrew name ran right to left as a whole ("QD4 keeps "<name>"" read as if the name kept the
// file's). A line whose first strong letter outside its isolates comes after an isolate is begun with the mark of
// that direction (U+200E LEFT-TO-RIGHT MARK, or U+200F where it is right to left; left to right where the line has
// none, as Unicode's rule says), which draws nothing. Other lines, and every name, stay as they are. Lines end at a
// line feed, a carriage return or U+2029.
std::string WithLinesInTheirOwnDirection(const std::string& text);

}  // namespace platform

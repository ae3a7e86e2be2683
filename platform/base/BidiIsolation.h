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

}  // namespace platform

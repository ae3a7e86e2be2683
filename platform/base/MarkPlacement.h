// Where a combining mark is drawn. The one font every program draws in, DejaVu Sans, has tables that place a mark
// on a letter it has no precomposed glyph for (the acute of "Ре́жисер", Cyrillic with U+0301) about a line above
// the letter: over another word of a text of several lines, above the box of a text of one. The mark's own glyph
// stands over a small letter where it belongs. So a text with such a mark is drawn without the font's positioning
// (Qt's QFont::PreferNoShaping), each mark on the letter before it, wherever that leaves every letter's shape:
// where the text holds only letters of scripts that are drawn letter by letter (Latin, Greek, Cyrillic, Armenian,
// Hebrew, the Chinese and Japanese ones) and no joined emoji. Arabic and the other joined scripts keep their shapes.
#pragma once

#include <string>

namespace platform {

// Whether the text (UTF-8) is drawn with its marks placed by their own glyphs.
bool PlacesMarksByTheirGlyphs(const std::string& utf8);

}  // namespace platform

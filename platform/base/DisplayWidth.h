// How wide a UTF-8 text stands in a terminal's fixed-width columns, and such a text padded to a column: a report
// lined up in columns pads each cell by the columns its characters take, not by its bytes, so that a name with
// letters beyond ASCII ("Bühne Süd", "Sală Mare") leaves the next column where the others have it.
#pragma once

#include <cstddef>
#include <string>

namespace platform {

// The columns the text takes: one per character (Characters.h: a letter and its marks, joined emoji), none for a
// zero-width character, two for a wide character of East Asian scripts or an emoji. A byte that begins no valid
// UTF-8 character takes one column.
std::size_t DisplayWidth(const std::string& utf8);

// The text followed by as many spaces as bring it to `columns`; the text alone where it takes that many or more.
std::string PaddedToWidth(const std::string& utf8, std::size_t columns);

}  // namespace platform

// A text a person reads, cut to the bytes a fixed room holds (a message buffer, a Pascal string) without cutting a
// word: every program and library that must shorten such a text does it this one way, so that what is left ends
// with a whole word and an ellipsis says that more was there.
#pragma once

#include <cstddef>
#include <string>

namespace platform {

// The text in at most `room` bytes: as it is where it fits; otherwise its words up to the last one that fits whole
// with `ellipsis` after it (the room holds the ellipsis too; the space or line break before it goes). A word longer
// than the room, which no room of this size could show whole, gives up its end instead, after the last whole
// character (Characters.h: a letter with its marks) that leaves room for the ellipsis. Empty when the room does not hold the ellipsis. Words end at spaces,
// tabs and line breaks (line feeds and the Mac's carriage returns).
std::string WholeWordsWithin(const std::string& text, std::size_t room, const std::string& ellipsis);

}  // namespace platform

// The characters of a UTF-8 text as a person counts them: Unicode's extended grapheme clusters (UAX #29), as ICU
// finds them. A letter with the marks that stand on it ("е́", "é" written as e and U+0301, Vietnamese "ệ" written as e
// with two marks), a Hangul syllable written as its jamo, a Thai consonant with SARA AM, a Devanagari conjunct
// ("क्ष"), an Arabic number sign with the digit it stands before, emoji joined by a zero-width joiner, a flag of two
// regional indicators, a line break of CR and LF: each is one character. Every program and library that counts,
// cuts or pads a text a person reads does it through these, so that no text is cut inside a character or a byte
// sequence, and a length said to a person is the one they see. A byte that starts no valid UTF-8 sequence is a
// character of its own.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace platform {

// The code point that starts at byte `at` and, in `length`, the bytes it takes. A byte that starts no valid UTF-8
// sequence (a stray continuation byte, an overlong form, a truncated sequence) is one code point of its own, its
// byte's value, one byte long.
char32_t DecodeUTF8(const std::string& utf8, std::size_t at, std::size_t& length);

// Where each of the text's characters ends, in order: the last is the text's size (none for an empty text).
std::vector<std::size_t> CharacterEnds(const std::string& utf8);

// How many characters the text holds.
std::size_t CharacterCount(const std::string& utf8);

// The longest start of the text that ends with a whole character and takes at most `bytes` bytes: the text itself
// where it fits.
std::string WholeCharactersWithin(const std::string& utf8, std::size_t bytes);

// The text's first `count` characters (the whole text where it has no more).
std::string FirstCharacters(const std::string& utf8, std::size_t count);

}  // namespace platform

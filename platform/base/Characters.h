// The characters of a UTF-8 text as a person counts them: a letter with the marks that stand on it ("е́", "é" written
// as e and U+0301), an emoji with its modifiers and the emoji it is joined to, a flag of two regional indicators,
// a line break of CR and LF, each is one character. Every program and library that counts, cuts or pads a text a
// person reads does it through these, so that no text is cut between a letter and its accent or inside a byte
// sequence, and a length said to a person is the one they see.
#pragma once

#include <cstddef>
#include <string>

namespace platform {

// The code point that starts at byte `at` and, in `length`, the bytes it takes. A byte that starts no valid UTF-8
// sequence (a stray continuation byte, an overlong form, a truncated sequence) is one code point of its own, its
// byte's value, one byte long.
char32_t DecodeUTF8(const std::string& utf8, std::size_t at, std::size_t& length);

// Where the character that starts at byte `at` ends (at most the text's size).
std::size_t CharacterEnd(const std::string& utf8, std::size_t at);

// How many characters the text holds.
std::size_t CharacterCount(const std::string& utf8);

// The longest start of the text that ends with a whole character and takes at most `bytes` bytes: the text itself
// where it fits.
std::string WholeCharactersWithin(const std::string& utf8, std::size_t bytes);

// The text's first `count` characters (the whole text where it has no more).
std::string FirstCharacters(const std::string& utf8, std::size_t count);

// Whether the code point stands on the character before it and takes no place of its own: a combining mark, a
// variation selector, a zero-width joiner or non-joiner, an emoji modifier or a tag character.
bool ExtendsACharacter(char32_t c);

}  // namespace platform

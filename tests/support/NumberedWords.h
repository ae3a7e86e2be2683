// A text of words no buffer of 255 characters holds whole, to see where a cut falls: the stem numbered from 0,
// each word followed by a space ("Rack0 Rack1 ... "), until the text holds at least the length asked for.
#pragma once

#include <cstddef>
#include <string>

namespace tarn_test {

inline std::string numberedWords(const std::string& stem, std::size_t atLeast) {
    std::string words;
    for (int i = 0; words.size() < atLeast; ++i) words += stem + std::to_string(i) + " ";
    return words;
}

}  // namespace tarn_test

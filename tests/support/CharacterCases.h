// Texts whose characters, as a person counts them (Unicode's extended grapheme clusters), take several code points
// each, for the tests that judge where a text is cut to a room of bytes: each case lists its characters, so what a
// cut must keep comes from the case itself. Names cut at a limit of L bytes are a filler of ASCII digits and the
// case's text, at every length from the one where the text just fits to the one where none of it does, so that the
// limit falls at every byte of every character once.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace tarn_test {

struct CharacterCase {
    const char* what;
    std::vector<std::string> characters;  // in order, each as its UTF-8 bytes

    std::string text() const {
        std::string joined;
        for (const std::string& character : characters) joined += character;
        return joined;
    }
};

inline const CharacterCase kCharacterCases[] = {
    {"a woman singer: emoji joined by a zero-width joiner", {"\U0001F469\u200D\U0001F3A4"}},
    {"a family: three emoji joined", {"\U0001F468\u200D\U0001F469\u200D\U0001F467"}},
    {"two flags of regional indicators", {"\U0001F1F7\U0001F1F4", "\U0001F1FB\U0001F1F3"}},
    {"Hebrew with its points", {"\u05E9\u05C1", "\u05DC", "\u05D5\u05B9", "\u05DD"}},
    {"Vietnamese with stacked marks written apart", {"V", "i", "e\u0323\u0302", "t"}},
    {"Hangul syllables", {"\uD55C", "\uAD6D"}},
    {"Hangul written as jamo", {"\u1112\u1161\u11AB", "\u1100\u116E\u11A8"}},
    {"Thai with SARA AM", {"\u0E19\u0E49\u0E33", "\u0E01\u0E33"}},
    {"Arabic with shadda", {"\u0634\u0651\u064E", "\u062F"}},
    {"an Arabic number sign before its digits", {"\u0600\u0663", "\u0662"}},
    {"a zero-width joiner after a letter", {"a\u200D", "b"}},
    {"Devanagari conjuncts", {"\u0915\u094D\u0937", "\u0924\u094D\u0930\u093F"}},
};

struct CutCase {
    std::string what;  // "Devanagari conjuncts, 33 bytes"
    std::string text;
    std::string kept;  // its whole characters within the limit
};

// Each case at each length from its text's end at the limit to its text's start there.
inline std::vector<CutCase> cutCasesAt(std::size_t limit) {
    std::vector<CutCase> cuts;
    for (const CharacterCase& c : kCharacterCases) {
        const std::size_t bytes = c.text().size();
        for (std::size_t filler = limit > bytes ? limit - bytes : 0; filler <= limit; ++filler) {
            std::string kept;
            for (std::size_t i = 0; i < filler; ++i) kept += static_cast<char>('0' + i % 10);
            const std::string name = kept + c.text();
            for (const std::string& character : c.characters) {
                if (kept.size() + character.size() > limit) break;
                kept += character;
            }
            cuts.push_back({std::string(c.what) + ", " + std::to_string(name.size()) + " bytes", name, kept});
        }
    }
    return cuts;
}

}  // namespace tarn_test

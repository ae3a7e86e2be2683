// Names at a device's limit, in several scripts, for the tests that judge what a device keeps of a nickname: for a
// limit of L bytes, each script's name of L - 1 and of L bytes, which the device keeps whole, and of L + 1 bytes,
// which ends in a character of several bytes that cannot fit (a letter with its combining accent, an emoji beyond
// the first 65,536 code points, a Hebrew, Greek or Japanese letter): the device keeps the name without it, never
// part of it. The names are built by counting bytes, so that what a device must keep comes from the case itself.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "CharacterCases.h"

namespace tarn_test {

struct NicknameCase {
    std::string what;  // "Hebrew, 32 bytes"
    std::string name;  // as a person types it or a file holds it (UTF-8)
    std::string kept;  // what the device must keep of it
    bool fits() const { return kept == name; }
};

struct NicknameScript {
    const char* script;
    const char* letters;  // what a name of the script starts with, taken whole characters at a time
    const char* last;     // the character of several bytes that ends it
};

// "Ре́жисер": the accent is a combining mark of its own (U+0301) on the "е" before it; "🎙" takes four bytes (two
// UTF-16 units).
inline const NicknameScript kNicknameScripts[] = {
    {"Cyrillic with a combining accent", "Режисер ", "е\u0301"},
    {"an emoji beyond the first 65,536", "Диктор ", "🎙"},
    {"Hebrew", "אולפן הקלטה ", "ש"},
    {"Greek", "Στούντιο ", "ς"},
    {"Japanese", "録音ブース", "第"},
};

// The bytes of the UTF-8 sequence a lead byte starts.
inline std::size_t sequenceBytes(unsigned char lead) {
    if (lead < 0x80) return 1;
    if ((lead >> 5) == 0x6) return 2;
    if ((lead >> 4) == 0xE) return 3;
    return 4;
}

// The script's letters, as many whole code points as fit in `bytes`, then ASCII digits up to exactly `bytes`.
inline std::string lettersOf(const NicknameScript& script, std::size_t bytes) {
    const std::string letters = script.letters;
    std::string text;
    for (std::size_t at = 0; at < letters.size();) {
        const std::size_t length = sequenceBytes(static_cast<unsigned char>(letters[at]));
        if (text.size() + length > bytes) break;
        text += letters.substr(at, length);
        at += length;
    }
    while (text.size() < bytes) text += static_cast<char>('0' + text.size() % 10);
    return text;
}

// Each script's names of limit - 1, limit and limit + 1 bytes.
inline std::vector<NicknameCase> nicknameCasesAt(std::size_t limit) {
    std::vector<NicknameCase> cases;
    for (const NicknameScript& script : kNicknameScripts) {
        const std::size_t last = std::string(script.last).size();
        for (const std::size_t bytes : {limit - 1, limit, limit + 1}) {
            const std::string start = lettersOf(script, bytes - last);
            const std::string name = start + script.last;
            cases.push_back({std::string(script.script) + ", " + std::to_string(bytes) + " bytes", name,
                             bytes <= limit ? name : start});
        }
    }
    return cases;
}

// The texts of CharacterCases.h at the limit, which falls at every byte of each of their characters in turn: a
// device keeps each character whole or leaves it out.
inline std::vector<NicknameCase> characterCasesAt(std::size_t limit) {
    std::vector<NicknameCase> cases;
    for (const CutCase& cut : cutCasesAt(limit)) cases.push_back({cut.what, cut.text, cut.kept});
    return cases;
}

}  // namespace tarn_test

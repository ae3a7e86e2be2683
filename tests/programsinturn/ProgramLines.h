// What the two programs of the programs-in-turn test have alike: each answers the test on the standard output it
// was started with, one line a command, and reads its commands one a line from its standard input until that
// closes. The enabler's service sends the process's standard streams to /dev/null, so the program keeps its own
// copy first (keepAnswerLine, before the service exists).
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <string>

namespace inturn {

inline int& answerLine() {
    static int fd = -1;
    return fd;
}

inline void keepAnswerLine() { answerLine() = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3); }

inline void answer(const std::string& line) {
    const std::string text = line + "\n";
    if (write(answerLine(), text.data(), text.size()) < 0) _exit(3);
}

// A GUID as the commands write it: hexadecimal digits.
inline std::uint64_t guidOf(const std::string& text) { return std::stoull(text, nullptr, 16); }

// The word after a command's name, and the one after that.
inline std::string word(const std::string& line, std::size_t index) {
    std::size_t start = 0;
    for (std::size_t i = 0; i <= index; ++i) {
        const std::size_t space = line.find(' ', start);
        if (i == index) return line.substr(start, space == std::string::npos ? std::string::npos : space - start);
        if (space == std::string::npos) return {};
        start = space + 1;
    }
    return {};
}

}  // namespace inturn

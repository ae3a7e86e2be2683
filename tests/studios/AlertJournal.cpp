/*
 * Reads a journal into its non-empty lines, then removes the generic sentences from each line's
 * text and picks out the lines where nothing but spaces and slashes remains.
 */
#include "AlertJournal.h"

#include <fstream>
#include <regex>

#include "GenericSentences.h"

namespace tarn_test::studios {

std::vector<std::string> journalLines(const std::string& file) {
    std::vector<std::string> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty()) lines.push_back(line);
    }
    return lines;
}

std::vector<std::string> linesNamingNoCause(const std::vector<std::string>& lines) {
    // Compiled once, on the first call; each sentence is taken as a regular expression, so its
    // special characters count as such.
    static const std::vector<std::regex> generic = [] {
        std::vector<std::regex> patterns;
        for (const char* sentence : kGenericSentences) patterns.emplace_back(sentence);
        return patterns;
    }();
    // What is left of a text once its generic sentences, its line breaks (" / ") and its spaces are taken out.
    static const std::regex separators(R"([\s/]+)");
    std::vector<std::string> found;
    for (const std::string& line : lines) {
        const std::size_t program = line.find("] ");
        // The search starts at the "] " after the process id, so a ": " before it cannot pass for
        // the caption's end.
        const std::size_t caption = line.find(": ", program == std::string::npos ? 0 : program);
        std::string text = caption == std::string::npos ? line : line.substr(caption + 2);
        for (const std::regex& pattern : generic) text = std::regex_replace(text, pattern, "");
        // A line with nothing after its caption counts too.
        if (std::regex_replace(text, separators, "").empty()) found.push_back(line);
    }
    return found;
}

}  // namespace tarn_test::studios

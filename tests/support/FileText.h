// A file's whole text, byte for byte, for tests that look at what a program wrote. A file that cannot be opened
// reads "(missing)", so that a failure tells an absent file from an empty one.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

inline std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return "(missing)";
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Internal to the Carbon stand-in: resource texts as the Mac keeps them.
#pragma once

#include <string>
#include <vector>

namespace carbonsim {

// Appends the UTF-8 text as a Pascal string in Mac Roman; false when it is not Mac Roman text of at most 255
// bytes.
bool appendMacRomanPascal(const std::string& utf8, std::vector<char>& out);

}  // namespace carbonsim

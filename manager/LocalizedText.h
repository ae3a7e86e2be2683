// The application's texts: localisation keys looked up in the main bundle's string table, and the formats among
// them filled in.
#pragma once

#include <string>
#include <vector>

// The key's text in the main bundle's default table (the key itself when there is none).
std::string localizedString(const std::string& key);

// Fills a format from the string table: each "%s" or "%@" (or "%n$s", "%n$@") takes the next (or the n-th)
// argument, "%%" gives "%", and nothing else is interpreted; a missing argument is empty. The format comes from
// a file, so it is never handed to printf.
std::string formatText(const std::string& format, const std::vector<std::string>& arguments);

// Every "#" in the text replaced by the insert.
std::string replaceMarks(const std::string& text, const std::string& insert);

// A name as the report writes it: on its line and in its column, whatever it holds. A device's or a plug's name may
// hold a tab or a line break (typed into a file, or given by another program), or be spaces alone; written as it is,
// the first breaks the report's columns, the second its lines, and the third reads as no name at all. Such a name is
// written in double quotes, each character that is not drawn as itself in a terminal (a control character, a line
// or paragraph separator) as its escape ("\t", "\n", "\r", "\x01", "\u2028"), a quote or a backslash inside after a
// backslash. Any other name is written as it is. Only the report is written so: the names themselves (in the
// devices, the files, the plugs the demo makes) keep every byte.
#pragma once

#include <string>

namespace demo {

// The name bare where it reads as itself on a line, else quoted as above (a name that is empty, begins or ends with
// a space, or holds a character that is not drawn as itself).
std::string nameInReport(const std::string& name);

// The name always in double quotes, as the report quotes a plug's name, escaped as above.
std::string quotedInReport(const std::string& name);

}  // namespace demo

// Where a JSON text first breaks the grammar, told as a person finds it in an editor: the line and the column, both
// counted from 1, a line ending in LF, CR LF or CR alone (as the desktop that wrote the file ended its lines), the
// column in characters (each UTF-8 sequence is one, a tab is one), with what the grammar expected there and what
// stands there instead ("line 72, column 38: expected a name in double quotes, found ','"). A fault at the end of the
// text is placed just after its last character that is not white space, where the missing part belongs; a string
// that is never closed, at its opening quote.
//
// The check accepts what the program's JSON reader accepts beyond the standard (a byte-order mark, any character
// inside a string, an escape it does not know, numbers such as "1." and ".5"), so that it names the fault the reader
// refused rather than an earlier one the reader let pass; it is asked only once the reader has refused the text.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace fwsim {

struct TextPosition {
    std::size_t line = 1;
    std::size_t column = 1;
};

struct JsonSyntaxFault {
    TextPosition at;
    std::string expected;  // "',' or '}'"
    std::string found;     // "','", "'tru'", "the end of the file"
};

// The first fault; none when the grammar holds, or the text is nested deeper than the reader takes (1024 levels),
// which the reader's own words say better.
std::optional<JsonSyntaxFault> firstJsonSyntaxFault(std::string_view text);

// The line and column of a byte offset into the text.
TextPosition positionOf(std::string_view text, std::size_t offset);

// "line 72, column 38"
std::string describePosition(const TextPosition& at);
// "line 72, column 38: expected a name in double quotes, found ','"
std::string describeFault(const JsonSyntaxFault& fault);

}  // namespace fwsim

/*
 * Finds the first place where a text breaks the JSON grammar and words it for a person. Checker
 * walks the text once by recursive descent, with m_at as the one cursor that its methods share; no
 * values are built. The first mismatch throws a Stop, which run() catches and faultAt() turns into
 * a line, a column and a description of what stands there. Nesting that is too deep ends the walk
 * without a fault, so an empty result does not prove the text well-formed.
 */
#include "JsonSyntaxFault.h"

#include <cstdio>

namespace fwsim {

namespace {

// The program's JSON reader refuses a text nested deeper than this; the check leaves such a text to its words.
constexpr std::size_t kMaxNesting = 1024;
// A word shown as found ("'tru'") is cut after this many characters.
constexpr std::size_t kMaxFoundWord = 20;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

constexpr const char* kValue = "a value";
constexpr const char* kName = "a name in double quotes";

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isHex(char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool isWordChar(char c) { return isDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool isContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// The length of the well-formed UTF-8 sequence at the offset (RFC 3629: no overlong forms, no surrogates, nothing
// above U+10FFFF); 0 when there is none.
std::size_t utf8Length(std::string_view text, std::size_t at) {
    // The offset must lie inside the text, as the lead byte is read unchecked. Bytes go through
    // unsigned char because a plain char may be negative, which would upset the range comparisons.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80) return 1;
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    // 0xC0 and 0xC1 are left out, since they could only begin overlong forms of ASCII.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // Only the second byte needs a narrower range. After 0xE0, anything below 0xA0 would be
        // overlong; after 0xED, 0xA0 and up would be a surrogate (ED A0 80 is U+D800).
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        // F4 90 80 80 would be U+110000, just past the last code point.
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    // Must come before the reads below, which would otherwise run past a sequence cut off by the
    // end of the text.
    if (at + length > text.size()) return 0;
    if (byte(at + 1) < low || byte(at + 1) > high) return 0;
    for (std::size_t i = 2; i < length; ++i) {
        if (!isContinuation(byte(at + i))) return 0;
    }
    return length;
}

// Thrown where the grammar first fails: where the person is sent, what was expected there, and where what stands
// instead begins (the same place, but for a string never closed).
struct Stop {
    std::size_t at;
    std::string expected;
    std::size_t found;
};

// Nested deeper than the reader takes.
struct TooDeep {};

// Each parsing method starts with the cursor on the first character of its construct and leaves it
// just behind the last one. White space between constructs is skipped by the caller.
class Checker {
public:
    // Holds a view, not a copy: the text must outlive the checker.
    explicit Checker(std::string_view text) : m_text(text) {}

    std::optional<JsonSyntaxFault> run() {
        try {
            if (m_text.substr(0, kByteOrderMark.size()) == kByteOrderMark) m_at = kByteOrderMark.size();
            skipSpace();
            if (peek() == '{') {
                object(0);
            } else if (peek() == '[') {
                array(0);
            } else {
                // An array is accepted at the top level too, though the message names just the
                // object. Bare numbers, strings and words are refused here.
                stop("'{'");
            }
            skipSpace();
            // Catches whatever follows the top-level value, such as a second object or a surplus
            // bracket.
            if (!atEnd()) stop("the end of the file");
        } catch (const Stop& fault) {
            return faultAt(fault);
        } catch (const TooDeep&) {
            return std::nullopt;
        }
        return std::nullopt;
    }

private:
    bool atEnd() const { return m_at >= m_text.size(); }
    // The '\0' at the end matches none of the characters the grammar looks for, so callers need no
    // separate end check. A real zero byte in the text looks the same here, but foundAt() tells
    // the two apart by offset.
    char peek() const { return atEnd() ? '\0' : m_text[m_at]; }
    void skipSpace() {
        while (!atEnd() && isSpace(m_text[m_at])) ++m_at;
    }
    [[noreturn]] void stop(const std::string& expected) const { throw Stop{m_at, expected, m_at}; }

    void object(std::size_t depth) {
        // The outermost level has depth 0, so 1024 levels pass and the 1025th throws. This also
        // bounds the recursion through value().
        if (depth >= kMaxNesting) throw TooDeep{};
        ++m_at;
        skipSpace();
        if (peek() == '}') {
            ++m_at;
            return;
        }
        for (bool first = true;; first = false) {
            // The closing brace is accepted only before the first name. After a comma a name must
            // follow, so {"a": 1,} stops at the brace.
            if (peek() != '"') stop(first ? std::string(kName) + " or '}'" : kName);
            string();
            skipSpace();
            if (peek() != ':') stop("':'");
            ++m_at;
            skipSpace();
            value(depth, kValue);
            skipSpace();
            if (peek() == '}') {
                ++m_at;
                return;
            }
            if (peek() != ',') stop("',' or '}'");
            ++m_at;
            skipSpace();
        }
    }

    void array(std::size_t depth) {
        if (depth >= kMaxNesting) throw TooDeep{};
        ++m_at;
        skipSpace();
        if (peek() == ']') {
            ++m_at;
            return;
        }
        for (bool first = true;; first = false) {
            // As in object(), a bracket right after a comma is a fault: value() does not take ']'
            // and stops there.
            value(depth, first ? std::string(kValue) + " or ']'" : kValue);
            skipSpace();
            if (peek() == ']') {
                ++m_at;
                return;
            }
            if (peek() != ',') stop("',' or ']'");
            ++m_at;
            skipSpace();
        }
    }

    void value(std::size_t depth, const std::string& expected) {
        const char c = peek();
        if (c == '{') return object(depth + 1);
        if (c == '[') return array(depth + 1);
        if (c == '"') return string();
        // A leading '.' is let through, so number() accepts .5 as well as 0.5.
        if (c == '-' || c == '.' || isDigit(c)) return number();
        if (isWordChar(c)) {
            const std::size_t start = m_at;
            std::size_t end = start;
            while (end < m_text.size() && isWordChar(m_text[end])) ++end;
            const std::string_view word = m_text.substr(start, end - start);
            if (word == "true" || word == "false" || word == "null") {
                // The cursor moves only once the whole word is known to be right. For "tru" or
                // "trueish" it stays at the first letter, and the fault points there.
                m_at = end;
                return;
            }
        }
        stop(expected);
    }

    void digits() {
        while (isDigit(peek())) ++m_at;
    }

    void number() {
        if (peek() == '-') ++m_at;
        // Records whether a digit stands on either side of the point: "5." and ".5" pass, while
        // "-" and "." alone stop below.
        bool any = isDigit(peek());
        // A leading zero stands alone: "01" is a zero followed by something else.
        if (peek() == '0') {
            // For "01" the cursor rests on the 1, and the caller then reports it as standing where
            // a comma or closing bracket belongs.
            ++m_at;
        } else {
            digits();
        }
        if (peek() == '.') {
            ++m_at;
            any = any || isDigit(peek());
            digits();
        }
        if (!any) stop("a digit");
        if (peek() == 'e' || peek() == 'E') {
            ++m_at;
            if (peek() == '+' || peek() == '-') ++m_at;
            // An exponent needs a digit of its own, so "1e" and "1e+" stop here.
            if (!isDigit(peek())) stop("a digit");
            digits();
        }
    }

    void string() {
        const std::size_t opening = m_at;
        ++m_at;
        for (;;) {
            // The person is sent to the opening quote, since the end of the file says little about
            // which string was left open.
            if (atEnd()) throw Stop{opening, "'\"' to end the string that begins here", m_text.size()};
            const char c = m_text[m_at];
            if (c == '"') {
                ++m_at;
                return;
            }
            if (c == '\\') {
                ++m_at;
                // A backslash as the last character goes back to the loop's end check and is
                // reported as an unclosed string.
                if (atEnd()) continue;
                if (m_text[m_at] == 'u') {
                    ++m_at;
                    for (int i = 0; i < 4; ++i, ++m_at) {
                        if (!isHex(peek())) stop("four hexadecimal digits after '\\u'");
                    }
                } else {
                    ++m_at;
                }
                continue;
            }
            const std::size_t length = utf8Length(m_text, m_at);
            if (length == 0) stop("text in UTF-8");
            // Advancing by whole sequences keeps the cursor on character boundaries.
            m_at += length;
        }
    }

    // What stands at the offset, as the person reads it.
    std::string foundAt(std::size_t at) const {
        if (at >= m_text.size()) return "the end of the file";
        if (isWordChar(m_text[at])) {
            std::size_t end = at;
            while (end < m_text.size() && isWordChar(m_text[end]) && end - at < kMaxFoundWord) ++end;
            return "'" + std::string(m_text.substr(at, end - at)) + "'";
        }
        const auto byte = static_cast<unsigned char>(m_text[at]);
        char text[32];
        // Shown by number, as these characters would be invisible or would break up the message.
        if (byte < 0x20 || byte == 0x7F) {
            std::snprintf(text, sizeof text, "the control character U+%04X", static_cast<unsigned>(byte));
            return text;
        }
        const std::size_t length = utf8Length(m_text, at);
        if (length == 0) {
            std::snprintf(text, sizeof text, "the byte 0x%02X", static_cast<unsigned>(byte));
            return text;
        }
        return "'" + std::string(m_text.substr(at, length)) + "'";
    }

    JsonSyntaxFault faultAt(const Stop& stop) const {
        // Only the reported place is moved back; what was found is still described from its own
        // offset. If a text ends in two blank lines after {"a": 1, the fault is placed right
        // behind the 1 and still reads "the end of the file".
        std::size_t at = stop.at;
        if (at >= m_text.size()) {
            // Where the missing part belongs: just after the last character that is not white space.
            at = m_text.size();
            while (at > 0 && isSpace(m_text[at - 1])) --at;
        }
        return JsonSyntaxFault{positionOf(m_text, at), stop.expected, foundAt(stop.found)};
    }

    std::string_view m_text;
    std::size_t m_at = 0;
};

}  // namespace

std::optional<JsonSyntaxFault> firstJsonSyntaxFault(std::string_view text) { return Checker(text).run(); }

TextPosition positionOf(std::string_view text, std::size_t offset) {
    TextPosition position;
    // An offset past the end is treated as the end.
    const std::size_t end = offset < text.size() ? offset : text.size();
    // An editor shows no byte-order mark.
    const std::size_t start = text.substr(0, kByteOrderMark.size()) == kByteOrderMark ? kByteOrderMark.size() : 0;
    for (std::size_t i = start; i < end; ++i) {
        // A line ends in LF, CR LF or CR alone, as the desktop the file was written on ended it; the LF of a CR LF
        // ends no second line.
        if (text[i] == '\n' && i > start && text[i - 1] == '\r') continue;
        if (text[i] == '\n' || text[i] == '\r') {
            ++position.line;
            position.column = 1;
        } else if (!isContinuation(static_cast<unsigned char>(text[i]))) {
            // Columns count code points, not bytes: a two-byte "é" advances by one, because its
            // continuation byte is passed over. A tab also counts as one.
            ++position.column;
        }
    }
    return position;
}

std::string describePosition(const TextPosition& at) {
    return "line " + std::to_string(at.line) + ", column " + std::to_string(at.column);
}

std::string describeFault(const JsonSyntaxFault& fault) {
    return describePosition(fault.at) + ": expected " + fault.expected + ", found " + fault.found;
}

}  // namespace fwsim

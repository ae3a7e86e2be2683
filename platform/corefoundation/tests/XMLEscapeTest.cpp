// The one XML escaping rule, on UTF-8 bytes and on UTF-16 code units alike.
#include <gtest/gtest.h>

#include <string>

#include "TarnXMLEscape.h"

namespace {

// Collects the output of the escaper, which calls back in two ways: with runs of text that pass
// unchanged and with the references that replace single characters. Joining both in call order
// gives the escaped string.
std::string escaped(const std::string& text, TarnXMLPlace place) {
    std::string out;
    TarnXMLEscape(
        text.data(), text.size(), place, [&](const char* run, std::size_t n) { out.append(run, n); },
        [&](std::string_view reference) { out.append(reference); });
    return out;
}

std::u16string escaped(const std::u16string& text, TarnXMLPlace place) {
    std::u16string out;
    // Runs keep their 16-bit units, but references arrive as narrow strings. Copying them by
    // iterator widens each character, which is enough because references are plain ASCII.
    TarnXMLEscape(
        text.data(), text.size(), place, [&](const char16_t* run, std::size_t n) { out.append(run, n); },
        [&](std::string_view reference) { out.append(reference.begin(), reference.end()); });
    return out;
}

// Returns the inside of a CDATA section without its outer markers, so an empty text gives an empty
// string.
std::string cdata(const std::string& text) {
    std::string out;
    TarnXMLCDATA(
        text.data(), text.size(), [&](const char* run, std::size_t n) { out.append(run, n); },
        [&](std::string_view piece) { out.append(piece); });
    return out;
}

// One input with its expected form in each of the two places.
struct EscapeCase {
    const char* text;
    const char* asText;
    const char* asAttribute;
};

// Tab, line feed and carriage return stay as they are in text but become references in an
// attribute, where an XML parser would otherwise turn them into spaces.
TEST(XMLEscape, MarkupEverywhereWhiteSpaceInAttributesOnly) {
    const EscapeCase cases[] = {
        {"", "", ""},
        {"plain", "plain", "plain"},
        {"<a & b>", "&lt;a &amp; b&gt;", "&lt;a &amp; b&gt;"},
        {"say \"hi\"", "say &quot;hi&quot;", "say &quot;hi&quot;"},
        {"one\ntwo", "one\ntwo", "one&#10;two"},
        {"tab\there", "tab\there", "tab&#9;here"},
        {"cr\r", "cr\r", "cr&#13;"},
        {"]]>", "]]&gt;", "]]&gt;"},
        {"caf\xC3\xA9 \xE2\x82\xAC", "caf\xC3\xA9 \xE2\x82\xAC", "caf\xC3\xA9 \xE2\x82\xAC"},
    };
    for (const EscapeCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(escaped(std::string(c.text), TarnXMLPlace::Text), c.asText);
        EXPECT_EQ(escaped(std::string(c.text), TarnXMLPlace::Attribute), c.asAttribute);
    }
}

TEST(XMLEscape, CodeUnitsBeyondASCIIAreNeverTakenForMarkup) {
    // U+203C and U+FF1C end in the bytes of '<' and '>' when cut to 8 bits.
    EXPECT_EQ(escaped(std::u16string(u"\u203C<\uFF1C\n"), TarnXMLPlace::Attribute), u"\u203C&lt;\uFF1C&#10;");
}

// The split falls between "]]" and ">", so neither section contains the end mark. In "x]]]>y]]>"
// this happens twice, and the extra bracket stays in the first section.
TEST(XMLEscape, ASectionEndInsideCDATAClosesOneSectionAndOpensTheNext) {
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},
        {"a]]b>", "a]]b>"},
        {"]]>", "]]]]><![CDATA[>"},
        {"x]]]>y]]>", "x]]]]]><![CDATA[>y]]]]><![CDATA[>"},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(cdata(text), expected) << text;
}

}  // namespace

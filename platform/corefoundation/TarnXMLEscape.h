// XML 1.0 escaping, one rule for every writer of XML text in the tree: XML trees written back, the enabler's
// configuration files and the patchbay's. The markup characters always go out as entity references; in an
// attribute value the tab, line feed and carriage return go out as character references too, since a parser
// hands them back as spaces otherwise (attribute-value normalisation). A CDATA section cannot hold "]]>": the
// section ends after its "]]" and the next one starts before the ">".
//
// The writers keep text in different forms (UTF-8 bytes, UTF-16 code units), and every character replaced here
// is ASCII, so the walks take any code-unit array and hand their output to two sinks: one for the unchanged runs
// of the input and one for the inserted text.
#pragma once

#include <cstddef>
#include <string_view>
#include <type_traits>

enum class TarnXMLPlace { Text, Attribute };

// The reference that stands for the character in that place; empty when it stands for itself.
constexpr std::string_view TarnXMLReferenceOf(char32_t c, TarnXMLPlace place) {
    const bool attribute = place == TarnXMLPlace::Attribute;
    switch (c) {
        case U'<': return "&lt;";
        case U'>': return "&gt;";
        case U'&': return "&amp;";
        case U'"': return "&quot;";
        case U'\t': return attribute ? "&#9;" : "";
        case U'\n': return attribute ? "&#10;" : "";
        case U'\r': return attribute ? "&#13;" : "";
        default: return "";
    }
}

// Escapes text for that place: appendRun(const Unit* begin, std::size_t count) gets the runs that stay as they
// are, appendText(std::string_view) each reference, in order.
template <typename Unit, typename AppendRun, typename AppendText>
void TarnXMLEscape(const Unit* text, std::size_t size, TarnXMLPlace place, AppendRun&& appendRun,
                   AppendText&& appendText) {
    std::size_t run = 0;
    for (std::size_t i = 0; i < size; ++i) {
        const auto c = static_cast<char32_t>(static_cast<std::make_unsigned_t<Unit>>(text[i]));
        if (c > U'>') continue;  // every character with a reference sorts below '>' or is it
        const std::string_view reference = TarnXMLReferenceOf(c, place);
        if (reference.empty()) continue;
        if (i > run) appendRun(text + run, i - run);
        appendText(reference);
        run = i + 1;
    }
    if (size > run) appendRun(text + run, size - run);
}

// The content of a CDATA section for text, split into sections where the text holds "]]>"; the same sinks.
template <typename Unit, typename AppendRun, typename AppendText>
void TarnXMLCDATA(const Unit* text, std::size_t size, AppendRun&& appendRun, AppendText&& appendText) {
    std::size_t run = 0;
    for (std::size_t i = 2; i < size; ++i) {
        if (text[i] != Unit('>') || text[i - 1] != Unit(']') || text[i - 2] != Unit(']')) continue;
        appendRun(text + run, i - run);
        appendText("]]><![CDATA[");
        run = i;
    }
    if (size > run) appendRun(text + run, size - run);
}

/*
 * Parses XML text into trees of nodes, inspects them, and writes them back to compare the text.
 * Most tests follow one path: bytes go into a data object, the parser builds a tree, small helpers
 * read node types, names and attributes, and the writer turns the tree into text again. Malformed,
 * too deep and too large input must give no tree but an error with a reason. The last tests build
 * trees by hand, to check sibling order, ownership and the writer without the parser. Nodes and
 * children reached through a tree are borrowed from it, so they are read before the tree is
 * released.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "CFNumber.h"
#include "CFTestText.h"
#include "CFXMLParser.h"
#include "TarnTestRoot.h"

namespace {


// The result is null when the XML is refused; otherwise the caller owns the tree. The data object
// is released at once, so the tree has to stand without it.
CFXMLTreeRef parse(const std::string& xml) {
    CFDataRef data = dataOf(xml);
    CFXMLTreeRef tree = CFXMLTreeCreateFromData(nullptr, data, nullptr, kCFXMLParserNoOptions, kCFXMLNodeCurrentVersion);
    CFRelease(data);
    return tree;
}

// A failed write becomes the marker "<null>", so that a comparison fails with readable output
// instead of reading a null data object.
std::string written(CFXMLTreeRef tree) {
    CFDataRef data = CFXMLTreeCreateXMLData(nullptr, tree);
    if (data == nullptr) return "<null>";
    std::string text = textOf(data);
    CFRelease(data);
    return text;
}

CFXMLNodeTypeCode typeOf(CFTreeRef tree) { return CFXMLNodeGetTypeCode(CFXMLTreeGetNode(tree)); }
// What the string means depends on the node's type: the tag for an element, the target for a
// processing instruction, and the content for text, comments and CDATA sections.
std::string nameOf(CFTreeRef tree) { return textOf(CFXMLNodeGetString(CFXMLTreeGetNode(tree))); }

// The first child element of that name, as the configuration reader looks elements up.
CFTreeRef childElement(CFTreeRef parent, const std::string& name) {
    for (CFTreeRef child = CFTreeGetFirstChild(parent); child != nullptr; child = CFTreeGetNextSibling(child))
        if (typeOf(child) == kCFXMLNodeTypeElement && nameOf(child) == name) return child;
    return nullptr;
}

// name=value pairs in the element's attribute order.
std::vector<std::string> attributesOf(CFTreeRef element) {
    // The info pointer is untyped, and this cast fits elements only; check the node's type before
    // calling this on another kind.
    const auto* info = static_cast<const CFXMLElementInfo*>(CFXMLNodeGetInfoPtr(CFXMLTreeGetNode(element)));
    std::vector<std::string> out;
    // The order is taken from the separate array because a dictionary promises none. Each key from
    // the array then looks up its value.
    for (CFIndex i = 0; i < CFArrayGetCount(info->attributeOrder); ++i) {
        const auto key = static_cast<CFStringRef>(CFArrayGetValueAtIndex(info->attributeOrder, i));
        out.push_back(textOf(key) + "=" + textOf(static_cast<CFStringRef>(CFDictionaryGetValue(info->attributes, key))));
    }
    return out;
}

// A configuration as the patchbay writes it, with metadata whose CDATA holds XML of its own.
const std::string kConfiguration =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<TarnConfiguration>\n"
    "  <IEEE1394Network busConfigGeneration=\"3\" >\n"
    "    <IEEE1394Bus virtualBusID=\"{0A1B}\" deviceGeneration=\"7\" busID=\"{FFEE}\" busName=\"Studio A\" >\n"
    "      <MetadataContainer>\n"
    "        <Metadata dataTypeID=\"x\" classID=\"y\" creatorID=\"{B72B94AA-57D8-11D9-A81C-000393B8C65E}\" >"
    "<![CDATA[<TarnRouta><File version=\"1.1.0\" /></TarnRouta>]]></Metadata>\n"
    "      </MetadataContainer>\n"
    "      <IEEE1394Device model=\"Streaming Driver\" vendor=\"Velmor\" />\n"
    "      <Note>caf\xC3\xA9 &amp; bar</Note>\n"
    "    </IEEE1394Bus>\n"
    "  </IEEE1394Network>\n"
    "</TarnConfiguration>\n";

TEST(CFXMLTree, ConfigurationGivesElementsAttributesInOrderAndCDATA) {
    CFXMLTreeRef tree = parse(kConfiguration);
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(typeOf(tree), kCFXMLNodeTypeDocument);
    // The declaration and the root are two children; whitespace between them may add another, so
    // the count is a lower bound and the root is looked up by name.
    ASSERT_GE(CFTreeGetChildCount(tree), 2);
    CFTreeRef declaration = CFTreeGetChildAtIndex(tree, 0);
    EXPECT_EQ(typeOf(declaration), kCFXMLNodeTypeProcessingInstruction);
    EXPECT_EQ(nameOf(declaration), "xml");

    CFTreeRef root = childElement(tree, "TarnConfiguration");
    ASSERT_NE(root, nullptr);
    // The line break and indentation after a start tag form a node of their own. An element's
    // index therefore depends on the layout, which is why the lookups go by type and name.
    EXPECT_EQ(typeOf(CFTreeGetFirstChild(root)), kCFXMLNodeTypeWhitespace);
    CFTreeRef bus = childElement(childElement(root, "IEEE1394Network"), "IEEE1394Bus");
    ASSERT_NE(bus, nullptr);
    EXPECT_EQ(attributesOf(bus), (std::vector<std::string>{"virtualBusID={0A1B}", "deviceGeneration=7",
                                                           "busID={FFEE}", "busName=Studio A"}));
    EXPECT_EQ(CFTreeGetParent(bus), childElement(root, "IEEE1394Network"));

    CFTreeRef metadata = childElement(childElement(bus, "MetadataContainer"), "Metadata");
    // The CDATA section touches both tags of its element, so no whitespace node stands beside it.
    ASSERT_EQ(CFTreeGetChildCount(metadata), 1);
    CFTreeRef cdata = CFTreeGetFirstChild(metadata);
    EXPECT_EQ(typeOf(cdata), kCFXMLNodeTypeCDATASection);
    // Markup inside the section stays plain characters and makes no child elements.
    EXPECT_EQ(nameOf(cdata), "<TarnRouta><File version=\"1.1.0\" /></TarnRouta>");

    CFTreeRef note = CFTreeGetFirstChild(childElement(bus, "Note"));
    EXPECT_EQ(typeOf(note), kCFXMLNodeTypeText);
    // The entity is decoded and joined to the text around it: the first child holds the whole
    // phrase, not just the part before the ampersand.
    EXPECT_EQ(nameOf(note), "caf\xC3\xA9 & bar");
    CFRelease(tree);
}

TEST(CFXMLTree, WrittenConfigurationReadsBackToTheSameText) {
    CFXMLTreeRef tree = parse(kConfiguration);
    ASSERT_NE(tree, nullptr);
    const std::string once = written(tree);
    // Only the empty-element syntax is normalised; attributes, order, CDATA and whitespace are kept.
    EXPECT_NE(once.find("<IEEE1394Bus virtualBusID=\"{0A1B}\" deviceGeneration=\"7\" busID=\"{FFEE}\" "
                        "busName=\"Studio A\">\n"),
              std::string::npos)
        << once;
    EXPECT_NE(once.find("<![CDATA[<TarnRouta><File version=\"1.1.0\" /></TarnRouta>]]>"), std::string::npos);
    EXPECT_NE(once.find("<IEEE1394Device model=\"Streaming Driver\" vendor=\"Velmor\"/>"), std::string::npos);
    EXPECT_NE(once.find("<Note>caf\xC3\xA9 &amp; bar</Note>"), std::string::npos);
    // Searching backwards from position 0 can match only at the start, so this tests the prefix:
    // the declaration, its line break and the first indentation are all kept.
    EXPECT_EQ(once.rfind("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<TarnConfiguration>\n  <IEEE1394Network", 0), 0u)
        << once.substr(0, 80);

    CFXMLTreeRef again = parse(once);
    ASSERT_NE(again, nullptr);
    // The second writing is compared with the first, not with the input, because the first has
    // already changed " />" to "/>" and dropped the space before ">". From then on the text must
    // no longer change.
    EXPECT_EQ(written(again), once);
    CFRelease(again);
    CFRelease(tree);
}

TEST(CFXMLTree, WriterEscapesWhatXMLCannotCarryAsIs) {
    // The two adjoining sections hold "keep ]]" and "> this". Joined, they contain "]]>", which
    // would end a single section early, so the writer has to keep or make the split.
    CFXMLTreeRef tree = parse("<a q=\"&quot;1&lt;2&amp;\">x &lt; y<![CDATA[keep ]]]]><![CDATA[> this]]></a>");
    ASSERT_NE(tree, nullptr);
    // Here the references are decoded: the value holds a real quote, "<" and "&", which the writer
    // must escape again.
    EXPECT_EQ(attributesOf(childElement(tree, "a")), std::vector<std::string>{"q=\"1<2&"});
    const std::string text = written(tree);
    EXPECT_EQ(text, "<a q=\"&quot;1&lt;2&amp;\">x &lt; y<![CDATA[keep ]]]]><![CDATA[> this]]></a>");
    CFRelease(tree);
}

// What a parser normalises or ends on: line breaks and tabs in an attribute (attribute-value normalisation),
// "]]>" inside a CDATA section, and each markup character in every place.
TEST(CFXMLTree, LineBreaksTabsAndSectionEndsSurviveAWriteAndARead) {
    CFXMLTreeRef tree = parse("<a q=\"one&#10;two&#13;&#9;three &gt;&quot;\">x&#9;&gt;\"y\"<![CDATA[keep ]]]]>"
                              "<![CDATA[> this]]></a>");
    ASSERT_NE(tree, nullptr);
    const std::vector<std::string> attributes{"q=one\ntwo\r\tthree >\""};
    // Numeric references give the real characters. Raw ones would not do: a parser turns a literal
    // line break or tab in an attribute into a space.
    ASSERT_EQ(attributesOf(childElement(tree, "a")), attributes);
    const std::string text = written(tree);
    // The tab is treated by place: written as a reference in the attribute, where it would be
    // normalised, and as itself in the text, where it survives.
    EXPECT_EQ(text, "<a q=\"one&#10;two&#13;&#9;three &gt;&quot;\">x\t&gt;&quot;y&quot;<![CDATA[keep ]]]]>"
                    "<![CDATA[> this]]></a>");

    CFXMLTreeRef again = parse(text);
    ASSERT_NE(again, nullptr);
    // Comparing the values as read, besides the text, shows that the second parse turned none of
    // the control characters into spaces.
    EXPECT_EQ(attributesOf(childElement(again, "a")), attributes);
    EXPECT_EQ(written(again), text);
    CFRelease(again);
    CFRelease(tree);
}

// One input the parser must refuse. The name also becomes part of the test's name, so it may hold
// only letters, digits and underscores.
struct MalformedCase {
    const char* name;
    std::string xml;
    const char* reason;  // a piece of the error description
};

// Every level is one element and the innermost is empty: nested(2) gives "<e><e></e></e>". The
// root counts as a level.
std::string nested(int depth) {
    std::string xml;
    for (int i = 0; i < depth; ++i) xml += "<e>";
    for (int i = 0; i < depth; ++i) xml += "</e>";
    return xml;
}

// GoogleTest finds this by the argument's type, so it has to stay in the same namespace as the
// struct. It prints the name alone, since one case carries over 16 MB of XML.
void PrintTo(const MalformedCase& c, std::ostream* os) { *os << c.name; }

class CFXMLTreeMalformed : public testing::TestWithParam<MalformedCase> {};

// The error dictionary belongs to the caller, but the values in it are borrowed, so the
// description is copied into a string before the release. Only a piece of it is compared, while
// the line number just has to be present.
TEST_P(CFXMLTreeMalformed, GivesNoTreeAndSaysWhy) {
    CFDataRef data = dataOf(GetParam().xml);
    CFDictionaryRef error = nullptr;
    CFXMLTreeRef tree = CFXMLTreeCreateFromDataWithError(nullptr, data, nullptr, kCFXMLParserNoOptions,
                                                         kCFXMLNodeCurrentVersion, &error);
    CFRelease(data);
    EXPECT_EQ(tree, nullptr);
    ASSERT_NE(error, nullptr);
    const std::string description =
        textOf(static_cast<CFStringRef>(CFDictionaryGetValue(error, kCFXMLTreeErrorDescription)));
    EXPECT_NE(description.find(GetParam().reason), std::string::npos) << description;
    EXPECT_NE(CFDictionaryGetValue(error, kCFXMLTreeErrorLineNumber), nullptr);
    CFRelease(error);
}

// The limits are tested from just outside: 65 levels against the 64 allowed, and 16 MiB of text
// plus seven characters of tags. The document type case is refused for having a declaration at
// all, before its entities could expand.
INSTANTIATE_TEST_SUITE_P(
    Cases, CFXMLTreeMalformed,
    testing::Values(
        MalformedCase{"Empty", "", "Premature end"},
        MalformedCase{"CutOff", "<TarnConfiguration><HALs>", "Premature end"},
        MalformedCase{"Mismatched", "<a><b></a></b>", "Opening and ending tag mismatch"},
        MalformedCase{"TwoRoots", "<a/><b/>", "Extra content"},
        MalformedCase{"DoctypeWithEntities",
                      "<!DOCTYPE a [<!ENTITY x \"xxxxxxxx\"><!ENTITY y \"&x;&x;&x;&x;\">]><a>&y;</a>",
                      "document type declarations"},
        MalformedCase{"UndeclaredEntity", "<a>&nbsp;</a>", "nbsp"},
        MalformedCase{"TooDeep", nested(65), "nested deeper than 64"},
        MalformedCase{"TooLarge", "<a>" + std::string(16 * 1024 * 1024, 'x') + "</a>", "larger than"}),
    [](const testing::TestParamInfo<MalformedCase>& param) { return std::string(param.param.name); });

TEST(CFXMLTree, WhitespaceAndCommentsOutsideTheRootSurvive) {
    // Both inputs already use the writer's form for an empty element, so the output can be
    // compared with them character for character.
    for (const std::string xml : {" <!--c--> <a/>\n", "<?xml version=\"1.0\"?>\n\n<a/>"}) {
        CFXMLTreeRef tree = parse(xml);
        ASSERT_NE(tree, nullptr) << xml;
        EXPECT_EQ(written(tree), xml);
        CFRelease(tree);
    }
}

// The deepest nesting still accepted; together with the refused 65 levels it fixes the limit
// exactly.
TEST(CFXMLTree, SixtyFourLevelsAreRead) {
    CFXMLTreeRef tree = parse(nested(64));
    ASSERT_NE(tree, nullptr);
    CFRelease(tree);
}

TEST(CFXMLTree, ReadsFromAFileURLAndRefusesAMissingFile) {
    TarnTestRoot root;
    const std::string path = root.home() + "/config.tnc";
    // The stream is a temporary, destroyed at the end of this statement. That flushes and closes
    // the file before the parser opens it.
    std::ofstream(path) << kConfiguration;
    CFURLRef url = CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const UInt8*>(path.data()),
                                                           static_cast<CFIndex>(path.size()), false);
    CFXMLTreeRef tree = CFXMLTreeCreateWithDataFromURL(nullptr, url, kCFXMLParserNoOptions, kCFXMLNodeCurrentVersion);
    ASSERT_NE(tree, nullptr);
    const auto* info = static_cast<const CFXMLDocumentInfo*>(CFXMLNodeGetInfoPtr(CFXMLTreeGetNode(tree)));
    // The document node records where the XML came from. Its info belongs to the tree, so it is
    // read before the tree is released.
    EXPECT_TRUE(CFEqual(info->sourceURL, url));
    EXPECT_NE(childElement(tree, "TarnConfiguration"), nullptr);
    CFRelease(tree);
    CFRelease(url);

    const std::string missing = root.home() + "/none.tnc";
    url = CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const UInt8*>(missing.data()),
                                                  static_cast<CFIndex>(missing.size()), false);
    EXPECT_EQ(CFXMLTreeCreateWithDataFromURL(nullptr, url, kCFXMLParserNoOptions, kCFXMLNodeCurrentVersion), nullptr);
    CFRelease(url);
}

// A tree of text nodes named by their text, for the sibling walk.
CFXMLTreeRef textTree(const char* text) {
    // Ownership moves up a step at a time: the node keeps the string and the tree keeps the node,
    // so each local reference is dropped once the next object exists. The caller owns the returned
    // tree.
    CFStringRef string = CFStringCreateWithCString(nullptr, text, kCFStringEncodingUTF8);
    CFXMLNodeRef node = CFXMLNodeCreate(nullptr, kCFXMLNodeTypeText, string, nullptr, kCFXMLNodeCurrentVersion);
    CFRelease(string);
    CFXMLTreeRef tree = CFXMLTreeCreateWithNode(nullptr, node);
    CFRelease(node);
    return tree;
}

// The texts met walking from the first child by next siblings.
std::vector<std::string> siblingWalk(CFTreeRef parent) {
    std::vector<std::string> texts;
    for (CFTreeRef child = CFTreeGetFirstChild(parent); child != nullptr; child = CFTreeGetNextSibling(child))
        texts.push_back(nameOf(child));
    return texts;
}

// Each child knows its place: the walk by next siblings meets every child once, in order, for children appended
// one by one and for a parsed document, and ends at the last; a tree without a parent has no sibling, and a
// child already placed under another parent keeps its place.
TEST(CFTree, NextSiblingWalksEveryChildOnceInOrder) {
    CFXMLTreeRef parent = textTree("parent");
    EXPECT_EQ(CFTreeGetNextSibling(parent), nullptr);
    for (const char* text : {"a", "b", "c", "d"}) {
        CFXMLTreeRef child = textTree(text);
        CFTreeAppendChild(parent, child);
        // The parent holds its own reference after the append, so the child outlives this release.
        CFRelease(child);
    }
    EXPECT_EQ(siblingWalk(parent), (std::vector<std::string>{"a", "b", "c", "d"}));
    CFTreeRef last = CFTreeGetChildAtIndex(parent, 3);
    EXPECT_EQ(CFTreeGetNextSibling(last), nullptr);
    EXPECT_EQ(CFTreeGetNextSibling(CFTreeGetChildAtIndex(parent, 1)), CFTreeGetChildAtIndex(parent, 2));

    CFXMLTreeRef other = textTree("other");
    CFTreeAppendChild(other, CFTreeGetChildAtIndex(parent, 0));  // has a parent: stays where it is
    EXPECT_EQ(CFTreeGetChildCount(other), 0);
    EXPECT_EQ(siblingWalk(parent), (std::vector<std::string>{"a", "b", "c", "d"}));
    CFRelease(other);
    CFRelease(parent);

    CFXMLTreeRef document = parse("<r><p/><q>t</q><!--c--><p/></r>");
    ASSERT_NE(document, nullptr);
    CFTreeRef root = childElement(document, "r");
    // The walk does not filter by type: the comment appears under its text "c" between the
    // elements. The "t" is missing because it is a child of "q", one level down.
    EXPECT_EQ(siblingWalk(root), (std::vector<std::string>{"p", "q", "c", "p"}));
    CFRelease(document);
}

TEST(CFXMLTree, BuiltTreeWritesItsNodes) {
    // The third field marks the element as empty, yet a text child is appended below. The written
    // result has both tags, so the children decide and not the flag.
    CFXMLElementInfo info{nullptr, nullptr, true, {}};
    CFXMLNodeRef node = CFXMLNodeCreate(nullptr, kCFXMLNodeTypeElement, CFSTR("HALs"), &info, kCFXMLNodeCurrentVersion);
    CFXMLTreeRef element = CFXMLTreeCreateWithNode(nullptr, node);
    CFRelease(node);
    CFXMLNodeRef textNode =
        CFXMLNodeCreate(nullptr, kCFXMLNodeTypeText, CFSTR("a<b"), nullptr, kCFXMLNodeCurrentVersion);
    CFXMLTreeRef text = CFXMLTreeCreateWithNode(nullptr, textNode);
    CFRelease(textNode);
    CFTreeAppendChild(element, text);
    CFRelease(text);
    EXPECT_EQ(written(element), "<HALs>a&lt;b</HALs>");
    // Creation refuses an element without a name, and in the next check a node with version 2, by
    // returning null; there is nothing to release in either case.
    EXPECT_EQ(CFXMLNodeCreate(nullptr, kCFXMLNodeTypeElement, nullptr, &info, kCFXMLNodeCurrentVersion), nullptr);
    EXPECT_EQ(CFXMLNodeCreate(nullptr, kCFXMLNodeTypeText, CFSTR("x"), nullptr, 2), nullptr);
    CFRelease(element);
}

}  // namespace

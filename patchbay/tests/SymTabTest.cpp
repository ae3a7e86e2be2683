/*
 * Checks a table that interns texts in a binary tree, the element tree that parser-style handlers
 * build on it, and the bounded text copy DupXMLstr. The table gives one pointer per distinct text,
 * and the element tree relies on that by comparing names as pointers. The handlers reach the table
 * through the global gsymtab, which has to be set, along with predefine_SPACE, before character
 * data can be kept. Handlers add children to the element they are called on, and the tests read
 * them back by index or by name.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "CEHObject.h"
#include "CRoutaSymTab.h"
#include "TarnText.h"

namespace {

TEST(SymTab, SameTextTwiceGivesTheSamePointerAndOneNode) {
    CRoutaSymTab table;
    std::string first = "TarnConfiguration";
    // A second string object with its own buffer, so equal pointers can only come from the table.
    std::string second = "TarnConfiguration";
    const char* a = table.Entry(first.c_str());
    const char* b = table.Entry(second.c_str());
    EXPECT_EQ(a, b);
    // The table keeps its own copy, so the caller may change or free its text afterwards.
    EXPECT_NE(a, first.c_str());
    EXPECT_STREQ(a, "TarnConfiguration");
    EXPECT_EQ(table.GetRoot()->m_left, nullptr);
    EXPECT_EQ(table.GetRoot()->m_right, nullptr);
}

// Smaller texts go left and greater ones right, and the first entry stays the root, so the order
// of entry decides the shape.
TEST(SymTab, BThenAThenCGivesRootBWithLeftAAndRightC) {
    CRoutaSymTab table;
    table.Entry("b");
    table.Entry("a");
    table.Entry("c");
    const CRoutasymnode* root = table.GetRoot();
    ASSERT_NE(root, nullptr);
    EXPECT_STREQ(root->m_text, "b");
    ASSERT_NE(root->m_left, nullptr);
    ASSERT_NE(root->m_right, nullptr);
    EXPECT_STREQ(root->m_left->m_text, "a");
    EXPECT_STREQ(root->m_right->m_text, "c");
    EXPECT_EQ(root->m_left->m_left, nullptr);
    EXPECT_EQ(root->m_right->m_right, nullptr);
}

TEST(SymTab, EntryNInternsOnlyTheFirstBytes) {
    CRoutaSymTab table;
    const char* full = table.Entry("abc");
    // The first three bytes are "abc", which is already in the table, so the earlier pointer comes
    // back.
    EXPECT_EQ(table.EntryN("abcdef", 3), full);
    // A count beyond the end stops at the terminator. A count of 0 gives an interned empty text,
    // while null is given only for a null source.
    EXPECT_STREQ(table.EntryN("xy", 10), "xy");
    EXPECT_STREQ(table.EntryN("xy", 0), "");
    EXPECT_EQ(table.Entry(nullptr), nullptr);
}

TEST(SymTab, DispAllPrintsInOrderAndNothingWhenEmpty) {
    CRoutaSymTab empty;
    testing::internal::CaptureStdout();
    empty.DispAll();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

    CRoutaSymTab table;
    for (const char* s : {"m", "b", "z", "a", "c"}) table.Entry(s);
    testing::internal::CaptureStdout();
    table.DispAll();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "a\nb\nc\nm\nz\n");
}

// Entered in sorted order the tree is a list down its right links; it still lists in order.
TEST(SymTab, SortedEntriesListInOrder) {
    CRoutaSymTab table;
    std::string expected;
    for (int i = 0; i < 500; ++i) {
        char text[16];
        // The leading zeros make text order equal to number order: "0009" sorts before "0010",
        // whereas "10" would sort before "9".
        std::snprintf(text, sizeof text, "%04d", i);
        table.Entry(text);
        expected += std::string(text) + "\n";
    }
    testing::internal::CaptureStdout();
    table.DispAll();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), expected);
}

// The handler tree interns through gsymtab; each test gets its own table.
class HandlerTree : public ::testing::Test {
protected:
    void SetUp() override {
        gsymtab = &m_table;
        // Must be interned in this same table, because text nodes are recognised by this pointer
        // as their name.
        predefine_SPACE = m_table.Entry(" ");
    }
    // Runs before the fixture and its table are destroyed, so the globals do not outlive what they
    // point to.
    void TearDown() override {
        gsymtab = nullptr;
        predefine_SPACE = nullptr;
    }
    const char* I(const char* s) { return m_table.Entry(s); }

    CRoutaSymTab m_table;
};

// An empty node list means that no child may be created at all, not a child with empty text.
struct CharDataCase {
    const char* name;
    std::string input;
    bool collapse;
    std::vector<std::string> nodes;
};

class CharacterData : public HandlerTree, public ::testing::WithParamInterface<CharDataCase> {};

class TestElement : public CEHGenericElement {
public:
    void SetCollapse(bool on) { m_collapseWhiteSpace = on; }
    void SetKeep(bool on) { m_keepCharData = on; }
};

TEST_P(CharacterData, GivesTheExpectedTextNodes) {
    const CharDataCase& c = GetParam();
    TestElement element;
    element.SetCollapse(c.collapse);
    // The bytes come with a length, as a parser hands them over, and the handler has to go by it.
    element.CharacterDataHandler(c.input.data(), static_cast<int>(c.input.size()));
    std::vector<std::string> texts;
    // GetChildByIndex gives null past the last child, which ends the loop.
    for (int i = 0; CEHObject* child = element.GetChildByIndex(i); ++i) {
        auto* data = dynamic_cast<CEHCharData*>(child);
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(data->GetName(), predefine_SPACE);
        EXPECT_EQ(data->GetParent(), &element);
        // Entering the text again gives the same pointer, so the node's text is interned and not a
        // private copy.
        EXPECT_EQ(data->GetCharData(), m_table.Entry(data->GetCharData()));
        texts.emplace_back(data->GetCharData());
    }
    EXPECT_EQ(texts, c.nodes);
}

// White space is every byte up to 0x20. Where char is signed the bytes from 0x80 up are negative,
// so a plain signed comparison would take them for white space and lose the accented and Japanese
// text. In "  a \n\n b  " the ends are dropped and the run in the middle becomes one space.
INSTANTIATE_TEST_SUITE_P(
    Cases, CharacterData,
    ::testing::Values(
        CharDataCase{"RunsCollapseToOneSpace", "  a \n\n b  ", true, {"a b"}},
        CharDataCase{"SpacesAloneGiveNoNode", " \n\t \r ", true, {}},
        CharDataCase{"ControlBytesCountAsSpace", "\x01x\x1fy\x20", true, {"x y"}},
        // Mac Roman (0x8E e acute, 0xA5 bullet) and Shift-JIS (0x82 0xA0) bytes are text, never white space.
        CharDataCase{"HighBytesAreKept", " \x8E\xA5 \x82\xA0 ", true, {"\x8E\xA5 \x82\xA0"}},
        CharDataCase{"HighBytesAloneAreText", "\xFF", true, {"\xFF"}},
        CharDataCase{"RawKeepsEveryByte", "  a \n b  ", false, {"  a \n b  "}}),
    [](const ::testing::TestParamInfo<CharDataCase>& p) { return std::string(p.param.name); });

TEST_F(HandlerTree, CharacterDataIsDroppedWhenNotKeptOrWithoutTable) {
    TestElement element;
    element.SetKeep(false);
    element.CharacterDataHandler("a", 1);
    EXPECT_EQ(element.GetChildByIndex(0), nullptr);
    element.SetKeep(true);
    // Without a table the text cannot be interned, so it is dropped even though keeping is
    // switched on.
    gsymtab = nullptr;
    element.CharacterDataHandler("a", 1);
    EXPECT_EQ(element.GetChildByIndex(0), nullptr);
}

TEST_F(HandlerTree, StartElementBuildsChildrenInOrderWithTheirAttributes) {
    CEHGenericElement root;
    // Names and values alternate up to a null. The names must be interned to be found again, while
    // the values may be any text.
    const char* atts[] = {I("id"), "7", I("name"), "Drums", nullptr};
    root.StartElementHandler(I("Plug"), atts);
    root.StartElementHandler(I("Port"), nullptr);
    root.StartElementHandler(I("Plug"), nullptr);

    // The second argument counts from 0 among the children of that name, not among all children.
    auto* first = root.FindChildElement(I("Plug"), 0);
    ASSERT_NE(first, nullptr);
    EXPECT_NE(dynamic_cast<CEHGenericElement*>(first), nullptr);
    EXPECT_EQ(first->GetParent(), &root);
    // Counts pairs, so four entries give 2.
    EXPECT_EQ(first->GetAttrCnt(), 2);
    EXPECT_STREQ(first->GetAttr(I("name")), "Drums");
    EXPECT_EQ(first->GetAttr(I("absent")), nullptr);
    // Attribute names are compared as interned pointers.
    EXPECT_EQ(first->GetAttr("id"), nullptr);

    EXPECT_EQ(root.GetChildByIndex(0), first);
    EXPECT_EQ(root.GetChildByIndex(1)->GetName(), I("Port"));
    // Port in between has another name and is not counted, so the second Plug is child 2.
    EXPECT_EQ(root.FindChild(I("Plug"), 1), root.GetChildByIndex(2));
    EXPECT_EQ(root.FindChild(I("Plug"), 2), nullptr);
    EXPECT_EQ(root.GetChildByIndex(3), nullptr);
}

TEST_F(HandlerTree, GetAttrByIndexGivesPairsAndTwoNullsPastTheCount) {
    CEHElement element;
    const char* atts[] = {I("x"), "1", I("y"), "2", nullptr};
    EXPECT_TRUE(element.SetAttrs(atts));
    // The start values show that an index out of range writes null to the caller's variables and
    // does not leave them as they were.
    const char* name = "unset";
    const char* value = "unset";
    element.GetAttrByIndex(1, &name, &value);
    EXPECT_EQ(name, I("y"));
    EXPECT_STREQ(value, "2");
    // Two pairs have the indexes 0 and 1, so the count itself is the first index past the end.
    element.GetAttrByIndex(element.GetAttrCnt(), &name, &value);
    EXPECT_EQ(name, nullptr);
    EXPECT_EQ(value, nullptr);
    element.GetAttrByIndex(-1, &name, &value);
    EXPECT_EQ(name, nullptr);
}

TEST_F(HandlerTree, SetAttrsAnswersTheLastHookAnswer) {
    CEHGenericElement generic;
    const char* atts[] = {I("x"), "1", nullptr};
    EXPECT_FALSE(generic.SetAttrs(atts));
    CEHElement plain;
    EXPECT_TRUE(plain.SetAttrs(atts));
}

TEST_F(HandlerTree, UndefinedElementsAndMixedChildren) {
    CEHElement root;
    // A CEHElement turns an element name it does not know into a CEHUndef, where a
    // CEHGenericElement makes another generic element.
    root.StartElementHandler(I("Unknown"), nullptr);
    root.CharacterDataHandler("text", 4);
    root.StartElementHandler(I("Unknown"), nullptr);
    EXPECT_NE(dynamic_cast<CEHUndef*>(root.GetChildByIndex(0)), nullptr);
    // The character data sits between the two elements; FindChildElement skips nothing but names.
    EXPECT_EQ(root.FindChild(predefine_SPACE, 0), root.GetChildByIndex(1));
    // The text node carries this name but is no element, so only FindChild finds it.
    EXPECT_EQ(root.FindChildElement(predefine_SPACE, 0), nullptr);
    EXPECT_EQ(root.FindChildElement(I("Unknown"), 1), root.GetChildByIndex(2));
}

// The kept length is the smaller of the length and 255, as the 256 byte buffer also needs room for
// the terminator.
struct DupCase {
    const char* name;
    std::size_t length;
    std::size_t kept;
};

class DupXMLstrCopy : public ::testing::TestWithParam<DupCase> {};

TEST_P(DupXMLstrCopy, CutsAt255AndNeverWritesPastTheBuffer) {
    const std::string source(GetParam().length, 'q');
    // The caller's buffer sits inside a larger one so a write past 256 bytes shows.
    std::vector<char> guard(300, '#');
    char* out = DupXMLstr(source.c_str(), guard.data());
    EXPECT_EQ(out, guard.data());
    EXPECT_EQ(std::strlen(out), GetParam().kept);
    // Bytes 256 to 299 lie past the buffer DupXMLstr may fill and must still hold the guard
    // character.
    for (std::size_t i = kTarnTextSize; i < guard.size(); ++i) ASSERT_EQ(guard[i], '#') << i;

    // Without a target the copy is newly allocated and belongs to the caller, who releases it with
    // delete[]. It is cut at the same length.
    std::unique_ptr<char[]> fresh(DupXMLstr(source.c_str()));
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(std::string(fresh.get()), source.substr(0, GetParam().kept));
}

INSTANTIATE_TEST_SUITE_P(Lengths, DupXMLstrCopy,
                         ::testing::Values(DupCase{"Empty", 0, 0}, DupCase{"Short", 5, 5},
                                           DupCase{"Fits", 255, 255}, DupCase{"OneTooMany", 256, 255},
                                           DupCase{"Long", 1000, 255}),
                         [](const ::testing::TestParamInfo<DupCase>& p) { return std::string(p.param.name); });

TEST(DupXMLstr, NullSourceGivesAnEmptyTextAndReusesTheTarget) {
    char buffer[kTarnTextSize];
    // Filled with letters first, so an empty result proves that a terminator was written for the
    // null source.
    std::memset(buffer, 'z', sizeof buffer);
    EXPECT_EQ(DupXMLstr(nullptr, buffer), buffer);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(DupXMLstr("new", buffer), buffer);
    EXPECT_STREQ(buffer, "new");
}

}  // namespace

/*
 * Checks the table-driven property list: a name is looked up in the added tables, the value is
 * converted by the row's type, and the dispatch registered with that table gets the row number. A
 * recording dispatch stands at the far end, keeping what a write delivers and supplying what a
 * read returns. The tests also pin the trace on stdout, the XML list of names, and what adding and
 * removing tables does to the lookup.
 */
#include "HALPropertyList.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using Row = HALPropertyList::PROPERTYTABLE;

// The position in the table is the row number the dispatch receives, so Gain is row 1. Mute is the
// row that cannot be read, and Odd has a type that is none of the three used above it.
constexpr Row kDeviceTable[] = {
    {"Power", true, true, HALPropertyList::kOnOff},
    {"Gain", true, true, HALPropertyList::kNumber},
    {"Label", true, true, HALPropertyList::kString},
    {"Mute", false, true, HALPropertyList::kOnOff},
    {"Odd", true, false, 7},
};
constexpr UInt32 kDeviceRows = sizeof kDeviceTable / sizeof kDeviceTable[0];

// Repeats Gain at row 0, where the device table has it at row 1, so the row number shows which
// table answered.
constexpr Row kExtraTable[] = {
    {"Gain", true, true, HALPropertyList::kNumber},
    {"Extra", true, true, HALPropertyList::kString},
};

struct SetCall {
    unsigned row;
    unsigned number;
    bool flag;
    std::string text;
    bool operator==(const SetCall&) const = default;
};

// A transporter's dispatch that records what the list hands it and answers as told.
class RecordingDispatch : public IHALPropertyDispatch {
public:
    bool setProperty(unsigned row, unsigned number, bool flag, const std::string& text) override {
        sets.push_back({row, number, flag, text});
        return answer;
    }
    bool getProperty(unsigned row, unsigned* number, bool* flag, std::string& text) override {
        gets.push_back(row);
        // Keeps the text as the list passed it in, before the answer overwrites it.
        receivedText = text;
        *number = number_;
        *flag = flag_;
        // Without a value the incoming text stays, as with a dispatch that reports success but
        // sets nothing.
        if (text_) text = *text_;
        return answer;
    }

    bool answer = true;
    unsigned number_ = 0;
    bool flag_ = false;
    std::optional<std::string> text_;
    std::vector<SetCall> sets;
    std::vector<unsigned> gets;
    std::string receivedText;
};

// Builds the string from the whole byte range, so an extra byte such as a terminator would make
// the comparisons fail.
std::string listText(const HALPropertyList& list) {
    const std::vector<char> bytes = list.getHALPropertyList();
    return std::string(bytes.begin(), bytes.end());
}

std::string captured(const std::function<void()>& action) {
    testing::internal::CaptureStdout();
    action();
    return testing::internal::GetCapturedStdout();
}

}  // namespace

TEST(HALPropertyList, SetConvertsTheTextByRowTypeAndAlwaysPassesIt) {
    struct Case {
        const char* name;
        const char* value;
        SetCall expected;
        const char* complaint;  // the onOffToBool line, if any
    };
    // A number must take up the whole text: "12abc" and "" give 0, while "-1" wraps to 0xFFFFFFFF.
    // An unknown on/off word counts as off and is still passed on, with a complaint that shows it
    // in lower case. Number and flag stay at 0 and false where the row's type does not use them,
    // but the original text is handed over each time.
    const Case cases[] = {
        {"Power", "ON", {0, 0, true, "ON"}, nullptr},
        {"Power", "On", {0, 0, true, "On"}, nullptr},
        {"Power", "on", {0, 0, true, "on"}, nullptr},
        {"Power", "oFF", {0, 0, false, "oFF"}, nullptr},
        {"Power", "yes", {0, 0, false, "yes"}, "onOffToBool: 'yes' not recognised\n"},
        {"Power", "YES", {0, 0, false, "YES"}, "onOffToBool: 'yes' not recognised\n"},
        {"Gain", "42", {1, 42, false, "42"}, nullptr},
        {"Gain", "12abc", {1, 0, false, "12abc"}, nullptr},
        {"Gain", "", {1, 0, false, ""}, nullptr},
        {"Gain", "-1", {1, 0xFFFFFFFF, false, "-1"}, nullptr},
        {"Label", "on", {2, 0, false, "on"}, nullptr},
        {"Mute", "on", {3, 0, true, "on"}, nullptr},  // writing does not consult the readable flag
        {"Odd", "17", {4, 0, false, "17"}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " <- '" + c.value + "'");
        RecordingDispatch dispatch;
        HALPropertyList list(kDeviceTable, kDeviceRows, &dispatch);
        bool result = false;
        const std::string out = captured([&] { result = list.setHALProperty(c.name, c.value); });
        EXPECT_TRUE(result);
        EXPECT_EQ(dispatch.sets, std::vector<SetCall>{c.expected});
        // The trace of the name and value comes before the conversion, so a complaint follows it.
        EXPECT_EQ(out, "HALPropertyList::setHALProperty '" + std::string(c.name) + "' -> " + c.value + "\n" +
                           (c.complaint ? c.complaint : ""));
    }
}

TEST(HALPropertyList, SetReturnsTheDispatchRefusal) {
    RecordingDispatch dispatch;
    dispatch.answer = false;
    HALPropertyList list(kDeviceTable, kDeviceRows, &dispatch);
    EXPECT_FALSE(list.setHALProperty("Gain", "3"));
}

TEST(HALPropertyList, GetRendersTheDispatchAnswerByRowType) {
    struct Case {
        const char* name;
        bool answer;
        unsigned number;
        bool flag;
        std::optional<std::string> text;
        const char* expected;
    };
    const Case cases[] = {
        {"Gain", true, 48000, false, std::nullopt, "48000"},
        {"Gain", true, 4294967295u, false, std::nullopt, "4294967295"},
        {"Gain", false, 48000, false, std::nullopt, "Error"},
        {"Power", true, 0, true, std::nullopt, "On"},
        {"Power", true, 0, false, std::nullopt, "Off"},
        {"Power", false, 0, true, std::nullopt, "Error"},
        {"Label", true, 0, false, std::string("AAXX"), "AAXX"},
        {"Label", true, 0, false, std::nullopt, "xxxx"},
        {"Label", false, 0, false, std::string("AAXX"), "Error"},
        {"Odd", true, 5, true, std::string("text"), "??"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingDispatch dispatch;
        dispatch.answer = c.answer;
        dispatch.number_ = c.number;
        dispatch.flag_ = c.flag;
        dispatch.text_ = c.text;
        HALPropertyList list(kDeviceTable, kDeviceRows, &dispatch);
        std::string value = "before";
        list.getHALProperty(c.name, value);
        EXPECT_EQ(value, c.expected);
        // The placeholder is passed in for number and on/off rows too, not just for string rows.
        EXPECT_EQ(dispatch.receivedText, "xxxx");
        EXPECT_EQ(dispatch.gets.size(), 1u);
    }
}

TEST(HALPropertyList, GetOfAnUnreadableRowAnswersErrorWithoutAskingTheDispatch) {
    RecordingDispatch dispatch;
    // Had the dispatch been asked, this would render as "On", so "Error" can only come from the
    // check of the readable flag.
    dispatch.flag_ = true;
    HALPropertyList list(kDeviceTable, kDeviceRows, &dispatch);
    std::string value;
    const std::string out = captured([&] { list.getHALProperty("Mute", value); });
    EXPECT_EQ(value, "Error");
    EXPECT_TRUE(dispatch.gets.empty());
    EXPECT_EQ(out, "HALPropertyList::getHALProperty 'Mute'\nHALPropertyList::getHALProperty - result was: Error\n");
}

TEST(HALPropertyList, GetOfANumberTracesTheRenderedValue) {
    RecordingDispatch dispatch;
    dispatch.number_ = 7;
    HALPropertyList list(kDeviceTable, kDeviceRows, &dispatch);
    std::string value;
    const std::string out = captured([&] { list.getHALProperty("Gain", value); });
    EXPECT_EQ(out,
              "HALPropertyList::getHALProperty 'Gain'\nNumeric -> 7\n"
              "HALPropertyList::getHALProperty - result was: 7\n");
}

TEST(HALPropertyList, AnUnknownNameThrowsWithoutReachingAnyDispatch) {
    RecordingDispatch dispatch;
    HALPropertyList list(kDeviceTable, kDeviceRows, &dispatch);
    std::string value = "kept";
    // Names match by exact case and length: "power" is not Power, and "Gain " with a trailing
    // space is not Gain. The exception comes before the output value is touched.
    EXPECT_THROW(list.getHALProperty("power", value), HALPropertyList::ETarnUnknownHALProperty);
    EXPECT_THROW(list.setHALProperty("Gain ", "1"), HALPropertyList::ETarnUnknownHALProperty);
    EXPECT_EQ(value, "kept");
    EXPECT_TRUE(dispatch.gets.empty());
    EXPECT_TRUE(dispatch.sets.empty());
}

TEST(HALPropertyList, TheTableAddedFirstWinsAndRowsCountWithinTheirTable) {
    RecordingDispatch first;
    RecordingDispatch second;
    HALPropertyList list(kDeviceTable, kDeviceRows, &first);
    list.addPropertySet(kExtraTable, 2, &second);

    list.setHALProperty("Gain", "1");
    list.setHALProperty("Extra", "x");
    // Both tables have Gain, and the one added first takes the write as its row 1. Extra is row 1
    // of its own table, not row 6 counted over both.
    EXPECT_EQ(first.sets, (std::vector<SetCall>{{1, 1, false, "1"}}));
    EXPECT_EQ(second.sets, (std::vector<SetCall>{{1, 0, false, "x"}}));

    // With the first table gone, Gain resolves to row 0 of the second one, and Power, which only
    // the removed table had, becomes unknown.
    list.removePropertySet(kDeviceTable);
    list.setHALProperty("Gain", "2");
    EXPECT_EQ(second.sets.back(), (SetCall{0, 2, false, "2"}));
    EXPECT_THROW(list.setHALProperty("Power", "on"), HALPropertyList::ETarnUnknownHALProperty);
}

TEST(HALPropertyList, NameListIsHeaderOneLinePerRowInListOrderAndFooter) {
    RecordingDispatch dispatch;
    HALPropertyList list(kDeviceTable, kDeviceRows, &dispatch);
    list.addPropertySet(kExtraTable, 2, &dispatch);
    const std::string header = "<?xml version=\"1.0\"?>\n<HALPropertyList>\n";
    ASSERT_EQ(header.size(), 40u);
    // Each row gets a line: Gain appears twice although the lookup reaches just the first, and
    // Mute is listed although it cannot be read. No newline follows the footer.
    EXPECT_EQ(listText(list), header +
                                  "  <name>Power</name>\n"
                                  "  <name>Gain</name>\n"
                                  "  <name>Label</name>\n"
                                  "  <name>Mute</name>\n"
                                  "  <name>Odd</name>\n"
                                  "  <name>Gain</name>\n"
                                  "  <name>Extra</name>\n"
                                  "</HALPropertyList>");

    // A row count of 0 hides the table's rows, which leaves header and footer.
    HALPropertyList empty(kDeviceTable, 0, &dispatch);
    EXPECT_EQ(listText(empty), header + "</HALPropertyList>");
}

TEST(HALPropertyList, RemovingATableTakesEveryNodeOfItAndAnUnknownTableChangesNothing) {
    RecordingDispatch dispatch;
    HALPropertyList list(kExtraTable, 2, &dispatch);
    list.addPropertySet(kDeviceTable, 1, &dispatch);
    // The same table is now in the list twice, with two rows and with one row, on either side of
    // the device table.
    list.addPropertySet(kExtraTable, 1, &dispatch);
    const std::string before = listText(list);

    // Tables are identified by the address they were added with; a pointer to the second row of a
    // known table matches none.
    list.removePropertySet(kDeviceTable + 1);
    EXPECT_EQ(listText(list), before);

    list.removePropertySet(kExtraTable);
    EXPECT_EQ(listText(list),
              "<?xml version=\"1.0\"?>\n<HALPropertyList>\n  <name>Power</name>\n</HALPropertyList>");
}

TEST(OnOffToBool, AcceptsOnAndOffInAnyCaseOnly) {
    EXPECT_TRUE(onOffToBool("oN"));
    EXPECT_FALSE(onOffToBool("OFF"));
    // The leading blank is not trimmed, so the word is not recognised and counts as off. The
    // complaint keeps the blank and shows the word in lower case.
    const std::string out = captured([] { EXPECT_FALSE(onOffToBool(" On")); });
    EXPECT_EQ(out, "onOffToBool: ' on' not recognised\n");
}

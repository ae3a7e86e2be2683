/*
 * Exercises ApplicationProperties against XML files written into a temporary system root, covering
 * which values are read, which inputs are tolerated, which fail and when observers are told. Most
 * tests create a TarnTestRoot, put a properties file in it, run populate() through populateCode
 * and then look at the table with getValue. Errors arrive as thrown codes and as text on stdout,
 * so the helper turns both into values a test can compare. The root is set up before populate()
 * runs, because populate() reads whatever the folder holds at that moment.
 */
#include "ApplicationProperties.h"

#include <fstream>
#include <iterator>
#include <string>

#include <QDir>

#include <gtest/gtest.h>

#include "Subject.h"
#include "PropertiesFile.h"
#include "TarnTestRoot.h"

namespace {

// Counts raised events, so a test can tell a change that was announced from a value that merely
// reads back.
struct Counter : VelmorTarn::Observer {
    explicit Counter(VelmorTarn::Subject* s) : Observer(s, true) {}
    void event() override { ++count; }
    int count = 0;
};

// Runs populate and returns the code it threw, or 0; the trace it printed goes to trace.
long populateCode(ApplicationProperties& properties, std::string* trace = nullptr) {
    // 0 doubles as "nothing was thrown", which is why the success tests compare with 0.
    long code = 0;
    testing::internal::CaptureStdout();
    try {
        properties.populate();
    } catch (ETarnCode thrown) {
        code = thrown;
    }
    // Ending the capture after the catch collects the trace on success and failure alike, and
    // restores stdout before the caller's expectations print anything.
    const std::string out = testing::internal::GetCapturedStdout();
    if (trace) *trace = out;
    return code;
}

// Each entity expands to ten of the one before: a billion copies if a parser let it.
const std::string kEntityBomb =
    "<?xml version=\"1.0\"?><!DOCTYPE P [<!ENTITY a \"aaaaaaaaaa\">"
    "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\"><!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">"
    "<!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\"><!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\">"
    "<!ENTITY f \"&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;\"><!ENTITY g \"&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;\">"
    "<!ENTITY h \"&g;&g;&g;&g;&g;&g;&g;&g;&g;&g;\"><!ENTITY i \"&h;&h;&h;&h;&h;&h;&h;&h;&h;&h;\">]>"
    "<P><Name>&i;</Name></P>";

}  // namespace

TEST(ApplicationProperties, ReadsOneValuePerChildOfTheRoot) {
    TarnTestRoot system;
    writeProperties(system, 
        "<?xml version=\"1.0\"?>\n<Props a=\"x\"><!-- note -->stray text"
        "<EnableConsoleDebugOutput>1</EnableConsoleDebugOutput>\n"
        "<PersistenceEnabled>0</PersistenceEnabled><Empty/>"
        "<Nested>a<inner>b<deeper>c</deeper></inner>d</Nested></Props>");
    ApplicationProperties properties;
    EXPECT_EQ(populateCode(properties), 0);
    EXPECT_EQ(properties.getValue("EnableConsoleDebugOutput"), "1");
    EXPECT_EQ(properties.getValue("PersistenceEnabled"), "0");
    EXPECT_EQ(properties.getValue("Empty"), "");
    // Text of all descendants is joined in document order: a, b, c, then d. The inner elements do
    // not become keys of their own.
    EXPECT_EQ(properties.getValue("Nested"), "abcd");
    // An attribute of the root is not a key. An absent key also reads as an empty string, so
    // getValue cannot tell it from the Empty element above.
    EXPECT_EQ(properties.getValue("a"), "");
    EXPECT_EQ(properties.getValue("Other"), "");
}

// The first value read stays: the later 0 does not overwrite the 1.
TEST(ApplicationProperties, FirstOfDuplicateKeysWins) {
    TarnTestRoot system;
    writeProperties(system, "<P><IAPEnabled>1</IAPEnabled><IAPEnabled>0</IAPEnabled></P>");
    ApplicationProperties properties;
    EXPECT_EQ(populateCode(properties), 0);
    EXPECT_EQ(properties.getValue("IAPEnabled"), "1");
}

TEST(ApplicationProperties, KeysAreCaseSensitiveAndValuesExact) {
    TarnTestRoot system;
    writeProperties(system, "<P><Key> 1</Key><key>true</key></P>");
    ApplicationProperties properties;
    EXPECT_EQ(populateCode(properties), 0);
    // The leading space survives, so values are not trimmed.
    EXPECT_EQ(properties.getValue("Key"), " 1");
    EXPECT_EQ(properties.getValue("key"), "true");
    EXPECT_EQ(properties.getValue("KEY"), "");
}

TEST(ApplicationProperties, MissingUnreadableOrEmptyFileGivesAnEmptyTableWithoutError) {
    // Each case prepares its own fresh root. The folder has to exist even for the missing file,
    // since a missing folder is an error while a missing file is not.
    struct Case {
        const char* what;
        void (*prepare)(const TarnTestRoot&);
    };
    const Case cases[] = {
        {"missing file", [](const TarnTestRoot& s) { s.makeFolder(kPropertiesFolder); }},
        {"empty file", [](const TarnTestRoot& s) { writeProperties(s, ""); }},
        {"a folder in the file's place",
         [](const TarnTestRoot& s) {
             // Creates a directory at the file's own path, so the path exists but cannot be read
             // as a file.
             s.makeFolder(kPropertiesFile);
         }},
    };
    for (const Case& c : cases) {
        TarnTestRoot system;
        c.prepare(system);
        ApplicationProperties properties;
        std::string trace;
        EXPECT_EQ(populateCode(properties, &trace), 0) << c.what;
        EXPECT_EQ(trace, "") << c.what;
        EXPECT_EQ(properties.getValue("EnableConsoleDebugOutput"), "") << c.what;
    }
}

TEST(ApplicationProperties, MissingFolderFailsWith1021) {
    TarnTestRoot system;
    ApplicationProperties properties;
    std::string trace;
    EXPECT_EQ(populateCode(properties, &trace), 1021);
    EXPECT_NE(trace.find("ApplicationProperties::populate() . No Tarn directory.\n"), std::string::npos);
}

// Two stages can fail, and the trace tells them apart: decoding the bytes as UTF-8, then parsing
// the XML. The input cut inside a sequence is also incomplete XML, yet it reports the reading
// error because decoding comes first.
TEST(ApplicationProperties, BadContentFailsWith1021AndKeepsTheTable) {
    struct Case {
        const char* what;
        std::string bytes;
        const char* trace;
    };
    const Case cases[] = {
        {"not XML", "EnableConsoleDebugOutput=1", "Error setting DOM doc content."},
        {"truncated", "<P><EnableConsoleDebugOutput>1</Enable", "Error setting DOM doc content."},
        {"two roots", "<P/><Q/>", "Error setting DOM doc content."},
        {"not UTF-8", "<P><Name>caf\xe9</Name></P>", "Error reading file content."},
        {"cut inside a UTF-8 sequence", "<P><Name>caf\xc3", "Error reading file content."},
        {"undefined entity", "<P><Name>&bogus;</Name></P>", "Error setting DOM doc content."},
        {"entity expansion bomb", kEntityBomb, "Error setting DOM doc content."},
    };
    for (const Case& c : cases) {
        TarnTestRoot system;
        writeProperties(system, c.bytes);
        ApplicationProperties properties;
        // Stored before the failing load, to show that a failure leaves earlier entries in place.
        properties.setValue("Kept", "yes");
        std::string trace;
        EXPECT_EQ(populateCode(properties, &trace), 1021) << c.what;
        EXPECT_NE(trace.find(c.trace), std::string::npos) << c.what << ": " << trace;
        EXPECT_EQ(properties.getValue("Kept"), "yes") << c.what;
        // Nothing from the rejected document reaches the table, not even an element that came
        // before the error.
        EXPECT_EQ(properties.getValue("Name"), "") << c.what;
    }
}

TEST(ApplicationProperties, ParseErrorTraceGivesMessageLineAndColumn) {
    TarnTestRoot system;
    writeProperties(system, "<P>\n<A>1</B>\n</P>");
    ApplicationProperties properties;
    std::string trace;
    EXPECT_EQ(populateCode(properties, &trace), 1021);
    EXPECT_NE(trace.find("ApplicationProperties::populate(). Error setting DOM doc content.\nError msg: "),
              std::string::npos);
    EXPECT_NE(trace.find(", line 2, column "), std::string::npos) << trace;
}

// Loading merges without overwriting. A keeps 1 from the first load although the file now says 2,
// B keeps the value set in memory, and only C is new.
TEST(ApplicationProperties, ASecondPopulateOnlyAddsNewKeys) {
    TarnTestRoot system;
    writeProperties(system, "<P><A>1</A></P>");
    ApplicationProperties properties;
    properties.setValue("B", "set");
    EXPECT_EQ(populateCode(properties), 0);
    writeProperties(system, "<P><A>2</A><B>file</B><C>3</C></P>");
    EXPECT_EQ(populateCode(properties), 0);
    EXPECT_EQ(properties.getValue("A"), "1");
    EXPECT_EQ(properties.getValue("B"), "set");
    EXPECT_EQ(properties.getValue("C"), "3");
}

TEST(ApplicationProperties, SetValueStoresInMemoryAndRaisesEveryTime) {
    TarnTestRoot system;
    writeProperties(system, "<P><A>1</A></P>");
    ApplicationProperties properties;
    // Declared after properties, so it is destroyed first, before the object that handed out its
    // subject.
    Counter counter(properties.getPropertyTableChangeSubject());
    properties.setValue("A", "2");
    properties.setValue("A", "2");
    // Two identical calls give two events: the new value is not compared with the stored one.
    EXPECT_EQ(counter.count, 2);
    EXPECT_EQ(properties.getValue("A"), "2");
    // The file is never written.
    std::ifstream file(system.hostPath(kPropertiesFile));
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), "<P><A>1</A></P>");
}

TEST(ApplicationProperties, GetValueNeverInserts) {
    // No test root is needed, as populate() is not called here.
    ApplicationProperties properties;
    Counter counter(properties.getPropertyTableChangeSubject());
    EXPECT_EQ(properties.getValue("Absent"), "");
    EXPECT_EQ(properties.getValue("Absent"), "");
    EXPECT_EQ(counter.count, 0);
}

// The single x lies 5000 elements deep, so collecting the text has to cope with that depth and
// still return just "x".
TEST(ApplicationProperties, DeeplyNestedValueIsReadWithoutTrouble) {
    TarnTestRoot system;
    constexpr int kDepth = 5000;
    std::string text = "<P><Deep>";
    for (int i = 0; i < kDepth; ++i) text += "<n>";
    text += "x";
    for (int i = 0; i < kDepth; ++i) text += "</n>";
    text += "</Deep></P>";
    writeProperties(system, text);
    ApplicationProperties properties;
    EXPECT_EQ(populateCode(properties), 0);
    EXPECT_EQ(properties.getValue("Deep"), "x");
}

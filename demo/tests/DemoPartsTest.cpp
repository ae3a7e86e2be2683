// The demo's command line, its failure texts and the columns of its report.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <QString>

#include "DemoOptions.h"
#include "DisplayWidth.h"
#include "FailureText.h"
#include "NetworkSummary.h"
#include "ReportNames.h"

namespace {

TEST(DemoOptions, AcceptsHelpAndAScenarioAndRefusesAnythingElse) {
    struct Case {
        std::vector<const char*> arguments;
        bool help;
        std::string scenario;
        std::string error;
    };
    const Case cases[] = {
        {{}, false, "", ""},
        {{"--help"}, true, "", ""},
        {{"-h"}, true, "", ""},
        {{"--scenario", "a.json"}, false, "a.json", ""},
        {{"--scenario=a.json"}, false, "a.json", ""},
        {{"--scenario"}, false, "", "--scenario needs the path of a scenario file"},
        {{"--scenario="}, false, "", "--scenario needs the path of a scenario file"},
        {{"--version"}, false, "", "unknown option \"--version\""},
        {{"--help", "-x"}, true, "", "unknown option \"-x\""},
        {{"--scenario", "--help"}, false, "", "--scenario needs the path of a scenario file"},
        {{"--scenario", "./-odd.json"}, false, "./-odd.json", ""},
    };
    for (const Case& c : cases) {
        std::vector<const char*> argv{"tarn_demo"};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        const demo::DemoOptions options = demo::parseOptions(static_cast<int>(argv.size()), argv.data());
        EXPECT_EQ(options.help, c.help) << c.error;
        EXPECT_EQ(options.scenarioFile, c.scenario);
        EXPECT_EQ(options.error, c.error);
    }
}

// A status of no class of the enabler's reads as the other programs say it, naming all it stands for here: the
// input phase's missing word-clock master and an answer too large for its buffer are one status, and so are the
// word-clock master without a transporter and a failure inside the FireWire network.
TEST(DemoFailureText, NamesTheCodeAndItsMeaning) {
    EXPECT_EQ(demo::describeFailure(-536870170L, nullptr),
              "code 0xE00002E6 (kIOReturnNoSpace: No device of the studio is its word-clock master, or an answer was "
              "larger than the room made for it.)");
    EXPECT_EQ(demo::describeFailure(-536870911L, nullptr),
              "code 0xE0000001 (kIOReturnInternalError: A device the word clock needs has no transporter or no clock "
              "output, or a part of the FireWire network failed inside.)");
    EXPECT_EQ(demo::describeFailure(1001, nullptr), "code 1001 (Unknown error.)");
    EXPECT_EQ(demo::describeFailure(1021, nullptr), "code 1021 (File operation failed.)");
    EXPECT_EQ(demo::describeFailure(1015, nullptr),
              "code 1015 (Error whilst communicating with streaming driver. Restart the computer.)");
    EXPECT_EQ(demo::describeFailure(1020, nullptr),
              "code 1020 (Device '(Unknown)' Failed to set this node as a wordclock slave. Check the wordclock "
              "setting on the Tarn device.)");
    EXPECT_EQ(demo::describeFailure(-4162, nullptr), "code -4162 (kFWBusyErr: A device or the bus was busy.)");
    EXPECT_EQ(demo::describeFailure(77, nullptr), "code 77 (a failure this demo has no text for)");
}

// The report's columns line up on a terminal whatever letters the names have: the GUID of every device line, and
// the destination of every connection line, stand in the same column, counted in the characters a terminal shows
// (every letter here is one column wide).
TEST(DemoReport, ColumnsLineUpInCharactersNotBytes) {
    const std::string names[] = {"QD4", "Orgel \xE2\x80\x93 Empore", "B\xC3\xBChne S\xC3\xBC" "d", "Sal\xC4\x83 Mare"};
    demo::NetworkSummary summary;
    UInt64 guid = 0x4C7E150000000001ull;
    for (const std::string& name : names) {
        demo::DeviceLine line;
        line.guid = guid++;
        line.name = name;
        summary.devices.push_back(line);
        demo::PlugEnd source{line.guid, demo::PlugKind::Audio, false, 1, name, "Audio Out1"};
        demo::PlugEnd destination{0, demo::PlugKind::Audio, true, 1, "Computer", "From " + name};
        summary.connections.push_back({source, destination});
    }
    char* text = nullptr;
    std::size_t size = 0;
    std::FILE* out = open_memstream(&text, &size);
    ASSERT_NE(out, nullptr);
    summary.print(out, "Studio:");
    std::fclose(out);
    const std::unique_ptr<char, decltype(&std::free)> owned(text, &std::free);

    // The column (in characters) where each line's marker begins, for the lines that have it.
    const auto columnsOf = [&](const std::string& marker) {
        std::vector<long long> columns;
        std::istringstream lines(std::string(text, size));
        for (std::string line; std::getline(lines, line);) {
            const std::size_t at = line.find(marker);
            if (at != std::string::npos) columns.push_back(QString::fromUtf8(line.substr(0, at)).size());
        }
        return columns;
    };
    const std::vector<long long> guidColumns = columnsOf("4c7e15000000000");
    ASSERT_EQ(guidColumns.size(), std::size(names)) << text;
    const std::vector<long long> arrowColumns = columnsOf(" -> ");
    ASSERT_EQ(arrowColumns.size(), std::size(names)) << text;
    for (std::size_t i = 1; i < std::size(names); ++i) {
        EXPECT_EQ(guidColumns[i], guidColumns[0]) << names[i] << "\n" << text;
        EXPECT_EQ(arrowColumns[i], arrowColumns[0]) << names[i] << "\n" << text;
    }
}

// A name with a tab or a line break, or of spaces alone, stays on its line and in its column and can be read: it is
// written in quotes with its characters escaped, a plug's name too; any other name is written as it is.
TEST(DemoReport, NamesThatWouldBreakALineOrHideAreQuotedAndEscaped) {
    const struct {
        std::string name;
        std::string written;
    } cases[] = {
        {"Mix\tBus", "\"Mix\\tBus\""},
        {"Line\nTwo", "\"Line\\nTwo\""},
        {"   ", "\"   \""},
        {" Lead", "\" Lead\""},
        {"Back\r", "\"Back\\r\""},
        {"Stage \"A\" \\ 2", "Stage \"A\" \\ 2"},
        {"R&B \xEB\xA6\xAC\xEB\x93\xAC", "R&B \xEB\xA6\xAC\xEB\x93\xAC"},
        {"Bell\x07", "\"Bell\\x07\""},
    };
    demo::NetworkSummary summary;
    UInt64 guid = 0x4C7E150000000001ull;
    for (const auto& c : cases) {
        EXPECT_EQ(demo::nameInReport(c.name), c.written) << c.name;
        demo::DeviceLine line;
        line.guid = guid++;
        line.name = c.name;
        summary.devices.push_back(line);
        summary.connections.push_back({demo::PlugEnd{line.guid, demo::PlugKind::Audio, false, 1, "Dev", c.name},
                                       demo::PlugEnd{0, demo::PlugKind::Audio, true, 1, "Computer", "In"}});
    }
    EXPECT_EQ(demo::quotedInReport("Stage \"A\" \\ 2"), "\"Stage \\\"A\\\" \\\\ 2\"");
    char* text = nullptr;
    std::size_t size = 0;
    std::FILE* out = open_memstream(&text, &size);
    ASSERT_NE(out, nullptr);
    summary.print(out, "Studio:");
    std::fclose(out);
    const std::unique_ptr<char, decltype(&std::free)> owned(text, &std::free);

    // One line per device and per connection, each device's GUID in one column of a terminal, no tab anywhere.
    std::vector<std::string> deviceLines, connectionLines;
    std::istringstream lines(std::string(text, size));
    for (std::string line; std::getline(lines, line);) {
        EXPECT_EQ(line.find('\t'), std::string::npos) << line;
        if (line.find("4c7e15000000000") != std::string::npos) deviceLines.push_back(line);
        if (line.find(" -> ") != std::string::npos) connectionLines.push_back(line);
    }
    ASSERT_EQ(deviceLines.size(), std::size(cases)) << text;
    ASSERT_EQ(connectionLines.size(), std::size(cases)) << text;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(deviceLines[i].rfind("    " + cases[i].written, 0), 0u) << deviceLines[i];
        EXPECT_EQ(platform::DisplayWidth(deviceLines[i].substr(0, deviceLines[i].find("4c7e15000000000"))),
                  platform::DisplayWidth(deviceLines[0].substr(0, deviceLines[0].find("4c7e15000000000"))))
            << deviceLines[i];
        EXPECT_NE(connectionLines[i].find("Dev out 1 " + demo::quotedInReport(cases[i].name)), std::string::npos)
            << connectionLines[i];
    }
}

}  // namespace

// The demo's command line, its failure texts and the columns of its report.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <QString>

#include "DemoOptions.h"
#include "FailureText.h"
#include "NetworkSummary.h"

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

}  // namespace

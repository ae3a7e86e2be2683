// The demo's command line and its failure texts.
#include <gtest/gtest.h>

#include "DemoOptions.h"
#include "FailureText.h"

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

TEST(DemoFailureText, NamesTheCodeAndItsMeaning) {
    EXPECT_EQ(demo::describeFailure(-536870170L, nullptr),
              "code 0xE00002E6 (kIOReturnNoSpace: the network has no word-clock master)");
    EXPECT_EQ(demo::describeFailure(1021, nullptr), "code 1021 (File operation failed.)");
    EXPECT_EQ(demo::describeFailure(1015, nullptr),
              "code 1015 (Error whilst communicating with streaming driver. Restart the computer.)");
    EXPECT_EQ(demo::describeFailure(1020, nullptr),
              "code 1020 (Device '(Unknown)' Failed to set this node as a wordclock slave. Check the wordclock "
              "setting on the Tarn device.)");
    EXPECT_EQ(demo::describeFailure(-4162, nullptr), "code -4162 (kFWBusyErr: a device answered busy)");
    EXPECT_EQ(demo::describeFailure(77, nullptr), "code 77 (a failure this demo has no text for)");
}

}  // namespace

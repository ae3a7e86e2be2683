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

}  // namespace

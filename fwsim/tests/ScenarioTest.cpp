// Scenario files: a network described in JSON loads as described; a malformed one is refused with a message
// that names the fault and where it is.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "fwsim/devices/testnode/TestNodeModel.h"
#include "fwsim/scenario/ScenarioLoader.h"
#include "fwsim/testing/SimNetwork.h"

using namespace fwsim;

namespace {

// Turns scenario text or a file into a network, or into an error message and no network, and
// checks both outcomes. Good input is followed into the buses, nodes and resource registers it
// describes. Bad input falls into two groups: JSON that is well formed but describes something
// impossible, reported by the path of the faulty value, and text that is not JSON, reported by
// line and column. The built-in studio and the test builder, which throws instead of returning an
// error, come last.
const char kTwoControllers[] = R"({
  "name": "Two controllers",
  "controllers": [
    { "computer": { "guid": "0x000A270000000001", "speed": 800 },
      "irm": { "channels": [0, 1], "bandwidth": 1000 },
      "nodes": [
        { "model": "testnode", "guid": "0x4C7E150000000001", "params": { "tarnModel": "0x00F0FE", "maxRec": 6 } },
        { "model": "testnode", "guid": "4C7E150000000002", "speed": 200, "params": { "claimAtReset": "keep" } } ] },
    { "computer": { "guid": "0x000A270000000002" },
      "nodes": [
        { "model": "testnode", "guid": "0x4C7E150000000003", "present": false, "contender": false } ] } ]
})";

// Loads text that must fail and hands back its message. The second argument stands in for a file
// name and appears at the front of the errors, which is why expected messages start with
// "bad.json:". A scenario that loads after all fails the test and prints its JSON.
std::string refusal(const std::string& json) {
    ScenarioLoad load = loadScenarioText(json, "bad.json");
    EXPECT_EQ(load.network, nullptr) << json;
    return load.error;
}

}  // namespace

TEST(Scenario, AFileWithTwoControllersAndThreeDevicesLoads) {
    // The directory and the file in it are removed when the test ends, whether it passes or not.
    QTemporaryDir dir;
    const QString path = dir.filePath("two.json");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(kTwoControllers);
    // Closing writes out what is still buffered; the loader opens the file on its own and has to
    // find all of it.
    file.close();

    ScenarioLoad load = loadScenarioFile(path.toStdString());
    ASSERT_NE(load.network, nullptr) << load.error;
    EXPECT_EQ(load.name, "Two controllers");
    // Refers into load, which owns the network and has to stay in scope for the rest of the test.
    Network& net = *load.network;
    ASSERT_EQ(net.controllerCount(), 2u);

    Bus& first = net.controller(0).bus();
    // The computer takes physical ID 0 and the devices follow in file order, so two devices make
    // three nodes.
    ASSERT_EQ(first.nodes().size(), 3u);
    EXPECT_EQ(first.nodeByPhysicalId(0)->guid(), 0x000A270000000001u);
    EXPECT_EQ(first.nodeByPhysicalId(0)->speed(), Speed::S800);
    EXPECT_EQ(first.nodeByPhysicalId(1)->maxRec(), 6u);
    // This node's GUID is written without 0x in the file, so its presence also shows that the
    // prefix is optional.
    EXPECT_EQ(first.nodeByPhysicalId(2)->speed(), Speed::S200);
    // Gives null if another model was built for the node, and the check after it stops the test
    // before the pointer is used.
    auto* keeper = dynamic_cast<TestNodeModel*>(first.nodeByPhysicalId(2)->model());
    ASSERT_NE(keeper, nullptr);
    EXPECT_EQ(keeper->description().claimAtReset, ClaimAtReset::Keep);
    // Pre-allocated channels 0 and 1 clear the top two bits, 0xFFFFFFFF to 0x3FFFFFFF, and 4915 -
    // 1000 leaves 3915.
    EXPECT_EQ(first.irm().channelsAvailableHi(), 0x3FFFFFFFu);
    EXPECT_EQ(first.irm().bandwidthAvailable(), 3915u);

    // The third device is described but not on its bus yet.
    Bus& second = net.controller(1).bus();
    // The list of nodes leaves out a device marked as not present, while anyNodeByGuid finds it
    // all the same.
    EXPECT_EQ(second.nodes().size(), 1u);
    ASSERT_NE(second.anyNodeByGuid(0x4C7E150000000003), nullptr);
    EXPECT_FALSE(second.anyNodeByGuid(0x4C7E150000000003)->contender());
    // The device is marked present first and the bus reset after it; the new node is counted once
    // both are done.
    second.setPresent(0x4C7E150000000003, true);
    second.reset();
    EXPECT_EQ(second.nodes().size(), 2u);
}

TEST(Scenario, MalformedFilesAreRefusedWithAMessageNamingTheFault) {
    // The message is a part of the expected error, not all of it. Most rows therefore begin at the
    // path of the faulty value, with array positions counted from 0.
    struct Case {
        const char* json;
        const char* message;
    };
    // In the first row the text is 17 characters long, so the fault lies at column 18, just after
    // its end. The row with the long modelName joins many string literals into one JSON text; the
    // name is too long for the configuration ROM, and the expected message breaks off before the
    // size, so the row does not depend on that number. The last two rows refuse a node slower than
    // the device's own link, and list the speeds that remain.
    const Case cases[] = {
        {R"({"controllers": [)",
         "bad.json: not valid JSON at line 1, column 18: expected a value or ']', found the end of the file"},
        {R"([1, 2])", "bad.json: expected a JSON object at the top"},
        {R"({"controllers": []})", "bad.json: controllers: expected an array of at least one controller"},
        {R"({"controllers": [{"nodes": []}]})", "controllers[0].computer: expected an object"},
        {R"({"controllers": [{"computer": {"guid": 5}}]})", "controllers[0].computer.guid: expected a string"},
        {R"({"controllers": [{"computer": {"guid": "0x1", "speed": 300}}]})",
         "controllers[0].computer.speed: expected 100, 200, 400 or 800"},
        {R"({"controllers": [{"computer": {"guid": "0x1"}, "nodes": [{"model": "nosuchdevice", "guid": "0x2"}]}]})",
         "controllers[0].nodes[0].model: unknown device model \"nosuchdevice\""},
        {R"({"controllers": [{"computer": {"guid": "0x1"}, "nodes": [{"model": "testnode", "guid": "0x1"}]}]})",
         "controllers[0].nodes[0].guid: another node already has this GUID"},
        {R"({"controllers": [{"computer": {"guid": "0x1"}, "nodes": [{"model": "testnode", "guid": "0xZZ"}]}]})",
         "controllers[0].nodes[0].guid: expected a string of 1 to 16 hexadecimal digits"},
        {R"({"controllers": [{"computer": {"guid": "0x1"}, "nodes": [{"model": "testnode", "guid": "0x2", "sped": 400}]}]})",
         "controllers[0].nodes[0]: unknown key \"sped\""},
        {R"({"controllers": [{"computer": {"guid": "0x1"}, "nodes": [{"model": "testnode", "guid": "0x2", "params": {"maxRec": "big"}}]}]})",
         "controllers[0].nodes[0].params.maxRec: expected a non-negative integer"},
        {R"({"controllers": [{"computer": {"guid": "0x1"}, "nodes": [{"model": "testnode", "guid": "0x2", "params": {"claimAtReset": "drop"}}]}]})",
         "controllers[0].nodes[0].params.claimAtReset: expected one of \"clear\", \"keep\""},
        {R"({"controllers": [{"computer": {"guid": "0x1"}, "nodes": [{"model": "testnode", "guid": "0x2", "params": {"colour": "red"}}]}]})",
         "controllers[0].nodes[0].params: unknown key \"colour\" for model \"testnode\""},
        {R"({"controllers": [{"computer": {"guid": "0x1"}, "nodes": [{"model": "testnode", "guid": "0x2", "params": {"modelName": ")"
         "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"
         "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"
         "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"
         "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"
         "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"
         "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"
         "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"
         "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"
         R"("}}]}]})",
         "controllers[0].nodes[0]: configuration ROM of"},
        {R"({"controllers": [{"computer": {"guid": "0x1"}, "irm": {"channels": [64]}}]})",
         "controllers[0].irm.channels[0]: expected a channel from 0 to 63"},
        // A device whose link runs at one speed cannot sit on a slower node.
        {R"({"controllers": [{"computer": {"guid": "0x1"}, "nodes": [{"model": "hb7", "guid": "0x2", "speed": 200, "params": {"profile": "qd4"}}]}]})",
         "controllers[0].nodes[0].speed: an HB7-family device links at 400 Mbit/s, and its node cannot run slower than "
         "its link: expected 400 or 800"},
        {R"({"controllers": [{"computer": {"guid": "0x1"}, "nodes": [{"model": "vtr08", "guid": "0x2", "speed": 100}]}]})",
         "controllers[0].nodes[0].speed: a VTR08 board links at 200 Mbit/s, and its node cannot run slower than its "
         "link: expected 200, 400 or 800"},
    };
    for (const Case& c : cases) {
        const std::string error = refusal(c.json);
        // Looks for the message anywhere in the error and prints both when it is missing.
        EXPECT_NE(error.find(c.message), std::string::npos) << "got: " << error << "\nexpected: " << c.message;
    }
    // A file that cannot be opened is reported through the same error field, under the path as it
    // was given.
    EXPECT_NE(loadScenarioFile("/no/such/scenario.json").error.find("/no/such/scenario.json: cannot be read"),
              std::string::npos);
}

// A file that is not JSON is told by the line and column a person finds the fault at in an editor (the column
// counts characters: a UTF-8 sequence is one), with what was expected there and what stands there instead; a fault
// at the end of the file is placed after its last character, where the missing part belongs.
TEST(Scenario, ATextThatIsNotJSONIsToldByTheLineAndColumnOfItsFault) {
    // The text is a std::string because the nesting case is put together at run time from 1100
    // brackets of each kind.
    struct Case {
        const char* name;
        std::string json;
        const char* message;
    };
    const Case cases[] = {
        {"a doubled comma",
         "{\n  \"name\": \"Doubled comma\",\n  \"controllers\": [\n    { \"computer\": { \"guid\": \"0x1\" },,\n"
         "      \"nodes\": [] } ]\n}\n",
         "line 4, column 37: expected a name in double quotes, found ','"},
        {"a bracket missing at the end",
         "{\n  \"name\": \"Missing bracket\",\n  \"controllers\": [\n    { \"computer\": { \"guid\": \"0x1\" } } ]\n",
         "line 4, column 40: expected ',' or '}', found the end of the file"},
        {"a stray character on line 5",
         "{\n  \"name\": \"Stray character\",\n  \"controllers\": [\n"
         "    { \"computer\": { \"guid\": \"0x1\", \"speed\": 400 },\n      x \"nodes\": [] } ]\n}\n",
         "line 5, column 7: expected a name in double quotes, found 'x'"},
        {"characters of several bytes before the fault on its line",
         "{\n  \"name\": \"B\xc3\xbchne \xe2\x9c\x93 Studio\" ;\n  \"controllers\": []\n}\n",
         "line 2, column 28: expected ',' or '}', found ';'"},
        {"a typographic quote where a name begins",
         "{\n  \xe2\x80\x9cname\xe2\x80\x9d: \"Curly quotes\"\n}\n",
         "line 2, column 3: expected a name in double quotes or '}', found '\xe2\x80\x9c'"},
        {"a string not closed on its line, which ends at the next quote",
         "{\n  \"name\": \"Open string,\n  \"controllers\": []\n}\n",
         "line 3, column 4: expected ',' or '}', found 'controllers'"},
        {"a string never closed", "{ \"name\": \"x",
         "line 1, column 11: expected '\"' to end the string that begins here, found the end of the file"},
        {"an empty file", "", "line 1, column 1: expected '{', found the end of the file"},
        // Lines ended as the desktop that wrote the file ended them: CR alone, CR LF, or the two mixed with LF.
        {"a doubled comma in a file whose lines end in CR alone",
         "{\r  \"name\": \"Doubled comma\",\r  \"controllers\": [ { \"computer\": { \"guid\": \"0x1\" },,\r"
         "    \"nodes\": [] } ]\r}\r",
         "line 3, column 52: expected a name in double quotes, found ','"},
        {"a doubled comma in a file whose lines end in CR LF",
         "{\r\n  \"name\": \"Doubled comma\",\r\n  \"controllers\": [ { \"computer\": { \"guid\": \"0x1\" },,\r\n"
         "    \"nodes\": [] } ]\r\n}\r\n",
         "line 3, column 52: expected a name in double quotes, found ','"},
        {"a stray character after lines ended in LF, CR LF and CR", "{\n\"name\": \"x\",\r\n\r  x }",
         "line 4, column 3: expected a name in double quotes, found 'x'"},
        {"a bracket missing at the end of a file whose lines end in CR alone",
         "{\r  \"controllers\": [ { \"computer\": { \"guid\": \"0x1\" } } ]\r\r",
         "line 2, column 55: expected ',' or '}', found the end of the file"},
        {"a byte-order mark, which an editor does not show", "\xef\xbb\xbf{ \"name\" \"x\" }",
         "line 1, column 10: expected ':', found '\"'"},
        {"a comma before the end of a list", "{ \"controllers\": [ 1, ] }",
         "line 1, column 23: expected a value, found ']'"},
        {"a misspelt word", "{ \"present\": tru }", "line 1, column 14: expected a value, found 'tru'"},
        {"a byte that is not UTF-8 in a string", "{ \"name\": \"\xff\" }",
         "line 1, column 12: expected text in UTF-8, found the byte 0xFF"},
        {"lists nested deeper than the reader takes",
         "{\"a\": " + std::string(1100, '[') + std::string(1100, ']') + "}",
         "line 1, column 1031: too deeply nested document"},
    };
    for (const Case& c : cases) {
        // Compares the whole error, unlike the test above, so a change in wording or anything
        // added after the message fails here.
        EXPECT_EQ(refusal(c.json), std::string("bad.json: not valid JSON at ") + c.message) << c.name;
    }
}

// The S200 recorder ends the chain, so no other device is reached through it at its lower speed.
TEST(Scenario, TheDefaultStudioHasTheComputerTwoTestNodesAKSVDeviceAQD4AZK16CardAnRJ6AWV9BoardAndAVTR08) {
    // Nine nodes are the computer and eight devices. The numbers used below are physical IDs along
    // the chain, so adding or moving a device in the built-in studio shifts the ones after it.
    SimNetwork net = SimNetwork::defaultStudio();
    ASSERT_EQ(net.bus().nodes().size(), 9u);
    EXPECT_EQ(net.computer().guid(), 0x000A270000000001u);
    EXPECT_EQ(net.testNode(1).description().modelName, "Tarn Test Node A");
    EXPECT_EQ(net.testNode(2).description().modelName, "Tarn Test Node B");
    EXPECT_EQ(net.ksv(3).node().guid(), 0x4C7E15F000070001u);
    // Nodes 4 to 7 are reached through the same accessor, as one family, and are told apart by
    // model name, card, GUID or board.
    EXPECT_EQ(net.hb7(4).description().modelName, "QD4");
    EXPECT_TRUE(net.hb7(5).description().zk16Card);
    EXPECT_EQ(net.hb7(6).node().guid(), 0x4C7E1500000000E6u);
    // A newly built board has not restarted its setup yet, so the count starts at 0.
    EXPECT_EQ(net.hb7(7).wv9Board().setupRestarts(), 0u);
    EXPECT_EQ(net.hb7(7).node().guid(), 0x4C7E1500000000F9u);
    EXPECT_EQ(net.vtr08(8).description().model, 8u);
    // Node 7 is the last device before the recorder. Reaching it as fast as node 1 shows that
    // nothing in between slows the path.
    EXPECT_EQ(net.bus().pathSpeed(0, 7), net.bus().pathSpeed(0, 1));
    // Building the studio also makes its network the active one, which code without a reference to
    // it can ask for.
    EXPECT_EQ(Network::active(), &net.network());
}

TEST(Scenario, ARefusedScenarioThrowsFromTheTestBuilder) {
    // An empty object is valid JSON but has no controllers. The loader reports such a fault as
    // text, and the builder turns it into an exception, so a test with a broken scenario stops at
    // once.
    EXPECT_THROW(SimNetwork::fromScenarioText("{}"), std::runtime_error);
}

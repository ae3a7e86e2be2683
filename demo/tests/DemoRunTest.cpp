// The demo as a user runs it, with its own HOME: what it prints, what it leaves behind and how it exits, when all
// goes right and when the last-configuration pair cannot be written or read. Nothing it prints may claim what did
// not happen.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DemoRun.h"
#include "fwsim/scenario/LargeStudio.h"

namespace demo_test {
namespace {

namespace fs = std::filesystem;

const char kSaved[] = "Saved the live configuration to ";
const char kApplied[] = "Applied ";
const char kEqual[] = "The restored network is the patched one.";
const char kRenamed[] =
    "Not every plug keeps its name: the restore names the computer's streams after the device plugs they serve:\n";
const char kTraceKept[] = "the enabler's trace of this run is kept in ";

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class DemoRunTest : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "tarn-demo-test-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_base = pattern;
        fs::create_directories(home());
        fs::create_directories(tmp());
    }
    void TearDown() override { fs::remove_all(m_base); }

    std::string home() const { return m_base + "/home"; }
    std::string tmp() const { return m_base + "/tmp"; }
    std::string pair(const char* name) const { return home() + "/Tarn/" + name; }

    DemoCall call(std::vector<std::string> arguments = {}) const {
        return {std::move(arguments), {{"HOME", home()}, {"TMPDIR", tmp()}}, {}};
    }
    DemoRun run(const DemoCall& demoCall) { return DemoProcess(demoCall, nextCaptureFolder()).wait(); }
    DemoRun run() { return run(call()); }

    std::string nextCaptureFolder() { return m_base + "/run" + std::to_string(++m_runs); }

    // What the demo left in its temporary folder.
    std::vector<std::string> leftInTmp() const {
        std::vector<std::string> left;
        for (const auto& entry : fs::recursive_directory_iterator(tmp())) {
            if (entry.is_regular_file()) left.push_back(entry.path().string());
        }
        return left;
    }

    // A failed run keeps only its trace, and says where.
    void expectTraceKeptAndNamed(const DemoRun& failed) const {
        const std::vector<std::string> left = leftInTmp();
        ASSERT_EQ(left.size(), 1u);
        EXPECT_EQ(fs::path(left[0]).filename(), "enabler-trace.log");
        EXPECT_GT(fs::file_size(left[0]), 0u);
        EXPECT_TRUE(contains(failed.err, kTraceKept + left[0])) << failed.err;
    }

    std::string m_base;
    int m_runs = 0;
};

TEST_F(DemoRunTest, TwoRunsWithOneHomeEachSaveRestoreAndLeaveOnlyThePair) {
    for (int i = 0; i < 2; ++i) {
        const DemoRun demo = run();
        EXPECT_EQ(demo.exitCode, 0) << demo.out << demo.err;
        EXPECT_EQ(demo.err, "");
        EXPECT_TRUE(contains(demo.out, kSaved + pair("mainsave.tnc") + " and " + pair("backupsave.tnc")));
        EXPECT_TRUE(contains(demo.out, "Applied the saved configuration again."));
        EXPECT_TRUE(contains(demo.out, kEqual)) << demo.out;
        EXPECT_FALSE(contains(demo.out, "differs"));
        // The names the patch gives the computer's streams do not survive the restore, and the report says so.
        EXPECT_TRUE(
            contains(demo.out, kRenamed + std::string("  Computer out 1 is named \"Audio In1\", not \"Synth\"\n")))
            << demo.out;
        EXPECT_TRUE(leftInTmp().empty());
    }
    std::vector<std::string> inHome;
    for (const auto& entry : fs::recursive_directory_iterator(home())) inHome.push_back(entry.path().string());
    EXPECT_EQ(inHome.size(), 3u);  // Tarn, mainsave.tnc, backupsave.tnc
}

// As root no folder is read-only, so the main file is made a folder instead: no program can replace it. The
// second run then cannot save, and restores what the first one saved (the backup) as the same network.
TEST_F(DemoRunTest, ARunThatCannotSaveRestoresTheEarlierSaveAndSaysSoButFails) {
    ASSERT_EQ(run().exitCode, 0);
    const std::string earlier = readWhole(pair("backupsave.tnc"));
    fs::remove(pair("mainsave.tnc"));
    fs::create_directory(pair("mainsave.tnc"));

    const DemoRun demo = run();

    EXPECT_EQ(demo.exitCode, 2);
    EXPECT_FALSE(contains(demo.out, kSaved));
    EXPECT_TRUE(contains(demo.out, "The live configuration was not saved."));
    EXPECT_TRUE(contains(demo.out, "mainsave.tnc could not be read: it is a folder; the backup was used."))
        << demo.out;
    EXPECT_TRUE(contains(demo.out, "Applied the last configuration already in " + home() + "/Tarn, which this run "
                                   "could not replace."));
    EXPECT_TRUE(contains(demo.out, kEqual)) << demo.out;
    EXPECT_TRUE(contains(demo.err, "the live configuration was not saved: the files in " + home() +
                                       "/Tarn could not both be replaced"))
        << demo.err;
    EXPECT_EQ(readWhole(pair("backupsave.tnc")), earlier);
    expectTraceKeptAndNamed(demo);
}

// The pair holds a configuration the service refuses (the backup, at a rate no stream carries; the main file, which
// the run cannot replace, a folder): the run says that the saved configuration was not applied and why, for each file.
TEST_F(DemoRunTest, ASavedConfigurationTheServiceRefusesIsSaidToBeRefusedWithWhy) {
    ASSERT_EQ(run().exitCode, 0);
    const std::string saved = readWhole(pair("backupsave.tnc"));
    const std::string rate = "profileSampleRate=\"48000\"";
    const std::size_t first = saved.find(rate);
    ASSERT_NE(first, std::string::npos) << saved;
    std::ofstream(pair("backupsave.tnc"), std::ios::trunc)
        << saved.substr(0, first) + "profileSampleRate=\"12\"" + saved.substr(first + rate.size());
    fs::remove(pair("mainsave.tnc"));
    fs::create_directory(pair("mainsave.tnc"));

    const DemoRun demo = run();

    EXPECT_EQ(demo.exitCode, 2);
    EXPECT_FALSE(contains(demo.out, kApplied)) << demo.out;
    EXPECT_TRUE(contains(demo.err, "tarn_demo: nothing was applied: the service refused the configuration saved in " +
                                       home() + "/Tarn (mainsave.tnc: it is a folder; backupsave.tnc: the device Tarn "
                                       "Test Node A (4c7e150000000001) has the sample rate 12, which no stream can "
                                       "carry)\n"))
        << demo.err;
    expectTraceKeptAndNamed(demo);
}

// Where the pair cannot be: HOME/Tarn a regular file (unwritable for root too), HOME empty, HOME unset.
TEST_F(DemoRunTest, WithoutAPlaceForThePairNothingIsClaimedSavedOrAppliedAndTheRunFails) {
    struct Case {
        const char* what;
        std::optional<std::string> homeValue;  // nullopt: unset
        std::string notSaved;
        std::string notRead;
    };
    const std::string folder = home() + "/Tarn";
    const Case cases[] = {
        {"HOME/Tarn a file", home(), folder + " is not a folder",
         "neither mainsave.tnc nor backupsave.tnc in " + folder + " holds a configuration"},
        {"HOME empty", std::string(), "HOME is empty, so the last configuration has no folder",
         "HOME is empty, so the last configuration has no folder"},
        {"HOME unset", std::nullopt, "HOME is not set, so the last configuration has no folder",
         "HOME is not set, so the last configuration has no folder"},
    };
    std::ofstream(folder) << "not a folder";
    const bool rootFolderBefore = fs::exists("/Tarn");
    for (const Case& c : cases) {
        fs::remove_all(tmp());
        fs::create_directories(tmp());
        DemoCall demoCall = call();
        demoCall.environment["HOME"] = c.homeValue;

        const DemoRun demo = run(demoCall);

        EXPECT_EQ(demo.exitCode, 2) << c.what;
        EXPECT_FALSE(contains(demo.out, kSaved)) << c.what;
        EXPECT_FALSE(contains(demo.out, kApplied)) << c.what;
        EXPECT_FALSE(contains(demo.out, "restored network")) << c.what;
        EXPECT_TRUE(contains(demo.err, "the live configuration was not saved: " + c.notSaved)) << c.what << demo.err;
        EXPECT_TRUE(contains(demo.err, "nothing was applied: " + c.notRead)) << c.what << demo.err;
        EXPECT_EQ(readWhole(folder), "not a folder") << c.what;
        EXPECT_EQ(fs::exists("/Tarn"), rootFolderBefore) << c.what;
        expectTraceKeptAndNamed(demo);
    }
}

// The built-in studio as `make demo` shows it: all nine devices, one of each family, each connected; the KSV's
// clock goes to the computer too, as the menu application clocks the computer from a device master, and the
// restore makes that link again.
TEST_F(DemoRunTest, TheBuiltInStudioShowsEveryFamilyAndConnectsEachDevice) {
    const DemoRun demo = run();
    ASSERT_EQ(demo.exitCode, 0) << demo.out << demo.err;
    const std::string patched = demo.out.substr(0, demo.out.find("Saved the live configuration"));
    EXPECT_TRUE(contains(patched, "  Devices (9):\n")) << patched;
    struct Family {
        const char* device;  // as the report names it
        const char* guid;
    };
    const Family families[] = {
        {"Tarn Test Node A", "4c7e150000000001"}, {"Tarn Test Node B", "4c7e150000000002"},
        {"VTR08", "7a30080000000001"},            {"KSV", "4c7e15f000070001"},
        {"QD4", "4c7e1500000000d4"},              {"ZK16", "4c7e150000120001"},
        {"RJ6", "4c7e1500000000e6"},              {"WV9", "4c7e1500000000f9"},
        {"Computer", "000a270000000001"},
    };
    const std::string connections = patched.substr(patched.find("  Connections ("));
    for (const Family& f : families) {
        std::string line = std::string("    ") + f.device;
        line.resize(23, ' ');
        EXPECT_TRUE(contains(patched, line + f.guid)) << f.device;
        // Every device is an end of at least one connection.
        EXPECT_TRUE(contains(connections, std::string(f.device) + " in ") ||
                    contains(connections, std::string(f.device) + " out "))
            << f.device;
    }
    EXPECT_TRUE(contains(patched, "  Word-clock master: KSV\n"));
    EXPECT_TRUE(contains(connections, "KSV out 1 \"Audio Out1\"               -> Computer in 1 \"KSV Main\""))
        << connections;
    const std::string computerClock = "word clock  KSV out 1 \"Clock Out1\"               -> Computer in 1 \"Clock In1\"";
    EXPECT_TRUE(contains(connections, computerClock)) << connections;
    const std::string restored = demo.out.substr(demo.out.find("Saved the live configuration"));
    EXPECT_TRUE(contains(restored, computerClock)) << restored;
    EXPECT_FALSE(contains(demo.out, "Left out"));
}

// A computer at S800 among S400 devices: freeing the bus at the disconnection must not fail (nor crash the
// teardown that follows).
TEST_F(DemoRunTest, AStudioWithTheComputerAt800MbitPerSecondSavesAndRestores) {
    const std::string scenario = m_base + "/fast-computer.json";
    std::ofstream(scenario) << R"({
  "controllers": [ { "computer": { "guid": "0x000A2700000000AA", "speed": 800 },
    "nodes": [ { "model": "testnode", "guid": "0x4C7E1500000000B1" },
               { "model": "ksv", "guid": "0x4C7E15F0000700B2", "params": { "nickname": "KSV" } },
               { "model": "vtr08", "guid": "0x7A300800000000B3" } ] } ]
})";
    const DemoRun demo = run(call({"--scenario", scenario}));
    EXPECT_EQ(demo.exitCode, 0) << demo.out << demo.err;
    EXPECT_EQ(demo.err, "");
    EXPECT_TRUE(contains(demo.out, "Disconnected everything: 0 connections left."));
    EXPECT_TRUE(contains(demo.out, kEqual));
    EXPECT_TRUE(leftInTmp().empty());
}

// Six KSVs and the computer, all at S800, each KSV sending its first output to the computer: at 800 Mbit/s a
// quadlet costs 2 allocation units, a quarter of what it costs at S200, so the six streams fit the bus with room
// to spare, as they do at S400.
TEST_F(DemoRunTest, SixKSVsAt800MbitPerSecondEachSendingToTheComputerAreConnected) {
    std::string nodes, connections;
    for (int n = 1; n <= 6; ++n) {
        const std::string guid = "0x4C7E15F0000700C" + std::to_string(n);
        nodes += std::string(n == 1 ? "" : ",\n") + R"(      { "model": "ksv", "speed": 800, "guid": ")" + guid +
                 R"(", "params": { "nickname": "KSV )" + std::to_string(n) + R"(" } })";
        connections += std::string(n == 1 ? "" : ",\n") + R"(      { "kind": "audio", "from": { "device": ")" + guid +
                       R"(", "plug": 1 }, "to": { "computer": "From KSV )" + std::to_string(n) + R"(" } })";
    }
    const std::string scenario = m_base + "/six-ksvs-at-s800.json";
    std::ofstream(scenario) << R"({
  "controllers": [ { "computer": { "guid": "0x000A2700000000AA", "speed": 800 },
    "nodes": [
)" << nodes << R"( ] } ],
  "patch": { "connections": [
)" << connections << R"( ] }
})";
    const DemoRun demo = run(call({"--scenario", scenario}));
    EXPECT_EQ(demo.exitCode, 0) << demo.out << demo.err;
    EXPECT_EQ(demo.err, "");
    for (int n = 1; n <= 6; ++n) {
        const std::string to = "-> Computer in " + std::to_string(n) + " \"From KSV " + std::to_string(n) + "\"";
        EXPECT_TRUE(contains(demo.out, to)) << to << "\n" << demo.out;
    }
    EXPECT_TRUE(contains(demo.out, kEqual)) << demo.out;
}

// The generated 62-device studio, as people and the other programs' runs use it: its patch fits the bus, and
// the saved configuration restores it. The patch section's connections and the first KSV's clock to every device
// and, last, to the computer.
TEST_F(DemoRunTest, TheGeneratedLargestStudioIsPatchedSavedAndRestored) {
    const std::string scenario = m_base + "/large-studio.json";
    std::ofstream(scenario) << fwsim::largeStudioScenario(fwsim::kLargeStudioMaxDevices);
    const DemoRun demo = run(call({"--scenario", scenario}));
    EXPECT_EQ(demo.exitCode, 0) << demo.out << demo.err;
    EXPECT_EQ(demo.err, "");
    EXPECT_TRUE(contains(demo.out, "  Devices (63):")) << demo.out;
    EXPECT_TRUE(contains(demo.out, "  Connections (198),")) << demo.out;
    EXPECT_TRUE(contains(demo.out, kEqual));
}

TEST_F(DemoRunTest, DevicesThatNoPlugInRecognisesAreListedAndTheRunSaysSo) {
    const std::string scenario = m_base + "/with-a-stranger.json";
    std::ofstream(scenario) << R"({
  "controllers": [ { "computer": { "guid": "0x000A2700000000AA" },
    "nodes": [ { "model": "testnode", "guid": "0x4C7E1500000000B1" },
               { "model": "hb7", "guid": "0x4C7E1500000000B7" },
               { "model": "testnode", "guid": "0x4C7E1500000000B2" } ] } ]
})";
    const DemoRun demo = run(call({"--scenario", scenario}));
    EXPECT_EQ(demo.exitCode, 3) << demo.out << demo.err;
    EXPECT_TRUE(contains(demo.out, "Left out of the studio:\n"
                                   "  no transporter for 4c7e1500000000b7 (unit keys 0x38 = 0x4C7E15, 0x39 = 0x0000B7)\n"))
        << demo.out;
    EXPECT_TRUE(contains(demo.out, "  Devices (3):"));
    EXPECT_TRUE(contains(demo.out, kEqual));
    EXPECT_TRUE(contains(demo.out, "1 device on the network had no plug-in and was left out (listed above)."));
}

// The second bus's devices have plug-ins: the report leaves them out for their bus, each by the name its ROM gives and
// its GUID (the test device by the name its owner gave it), and counts them apart from a device of the first bus that
// no plug-in recognises.
TEST_F(DemoRunTest, WithTwoControllersTheReportSaysTheSecondBusIsNotManaged) {
    const std::string scenario = m_base + "/two-buses.json";
    std::ofstream(scenario) << R"({
  "controllers": [
    { "computer": { "guid": "0x000A2700000000AA" },
      "nodes": [ { "model": "testnode", "guid": "0x4C7E1500000000B1" },
                 { "model": "hb7", "guid": "0x4C7E1500000000B7" },
                 { "model": "testnode", "guid": "0x4C7E1500000000B2" } ] },
    { "computer": { "guid": "0x000A2700000000AB" },
      "nodes": [ { "model": "hb7", "guid": "0x4C7E1500000C1201", "params": { "profile": "zk16" } },
                 { "model": "testnode", "guid": "0x4C7E1500000000C1", "params": { "modelName": "Slate" } } ] } ]
})";
    const DemoRun demo = run(call({"--scenario", scenario}));
    EXPECT_EQ(demo.exitCode, 3) << demo.out << demo.err;
    EXPECT_TRUE(contains(demo.out, "The computer has 2 FireWire buses; the demo manages the first one only.\n"
                                   "Left out of the studio:\n"
                                   "  no transporter for 4c7e1500000000b7 (unit keys 0x38 = 0x4C7E15, 0x39 = 0x0000B7)\n"
                                   "  ZK16 4c7e1500000c1201 on bus 2: only the first bus is managed\n"
                                   "  Slate 4c7e1500000000c1 on bus 2: only the first bus is managed\n"))
        << demo.out;
    EXPECT_TRUE(contains(demo.out, kEqual));
    EXPECT_TRUE(contains(demo.out, "\n1 device on the network had no plug-in and was left out (listed above).\n"
                                   "2 devices on a bus the demo does not manage were left out (listed above).\n"))
        << demo.out;
}

TEST_F(DemoRunTest, AStudioWithFewerThanTwoRecognisedDevicesIsRefusedWithTheCount) {
    const std::string scenario = m_base + "/lonely.json";
    std::ofstream(scenario) << R"({
  "controllers": [ { "computer": { "guid": "0x000A2700000000AA" },
    "nodes": [ { "model": "testnode", "guid": "0x4C7E1500000000B1" },
               { "model": "hb7", "guid": "0x4C7E1500000000B7" } ] } ]
})";
    const DemoRun demo = run(call({"--scenario", scenario}));
    EXPECT_EQ(demo.exitCode, 2);
    EXPECT_TRUE(contains(demo.err, "patching the studio failed: the studio needs two devices that a plug-in "
                                   "recognises besides the computer, and 1 was recognised"))
        << demo.err;
}

// The example of fwsim/README.md, and patch sections that name what the studio lacks.
TEST_F(DemoRunTest, ThePatchSectionOfAScenarioIsAppliedOrItsBadEntryNamed) {
    const std::string nodes = R"("controllers": [ { "computer": { "guid": "0x000A2700000000AA" },
    "nodes": [ { "model": "testnode", "guid": "0x4C7E1500000000B1", "params": { "modelName": "Left" } },
               { "model": "testnode", "guid": "0x4C7E1500000000B2", "params": { "modelName": "Right" } },
               { "model": "testnode", "guid": "0x4C7E1500000000B3", "params": { "modelName": "Spare" } } ] } ])";
    const std::string good = m_base + "/patched.json";
    std::ofstream(good) << "{" << nodes << R"(, "patch": {
    "rate": 44100, "clockMaster": "0x4C7E1500000000B2",
    "connections": [
      { "kind": "audio", "from": { "device": "0x4C7E1500000000B1", "plug": 1 },
                         "to": { "device": "0x4C7E1500000000B2", "plug": 1 } },
      { "kind": "audio", "from": { "device": "0x4C7E1500000000B2", "plug": 2 }, "to": { "computer": "Mix" } },
      { "kind": "audio", "from": { "computer": "Click" }, "to": { "device": "0x4C7E1500000000B3", "plug": 1 } } ] } })";
    const DemoRun demo = run(call({"--scenario", good}));
    EXPECT_EQ(demo.exitCode, 0) << demo.out << demo.err;
    for (const char* line : {"audio       Left out 1 \"Audio Out1\"              -> Right in 1 \"Audio In1\"",
                             "audio       Right out 2 \"Audio Out2\"             -> Computer in 1 \"Mix\"",
                             "audio       Computer out 1 \"Click\"               -> Spare in 1 \"Audio In1\"",
                             "word clock  Right out 1 \"Clock Out1\"             -> Left in 1 \"Clock In1\"",
                             "word clock  Right out 1 \"Clock Out1\"             -> Computer in 1 \"Clock In1\"",
                             "Word-clock master: Right", "Sample rate: 44100 Hz"}) {
        EXPECT_TRUE(contains(demo.out, line)) << line << "\n" << demo.out;
    }
    // A patch that connects no device to the computer leaves the computer's clock input alone: it carries no audio
    // that needs the clock, and following one it would send placeholders that take the bus's room for nothing.
    const std::string apart = m_base + "/apart.json";
    std::ofstream(apart) << "{" << nodes << R"(, "patch": {
    "rate": 44100, "clockMaster": "0x4C7E1500000000B2",
    "connections": [ { "kind": "audio", "from": { "device": "0x4C7E1500000000B1", "plug": 1 },
                                        "to": { "device": "0x4C7E1500000000B2", "plug": 1 } } ] } })";
    const DemoRun alone = run(call({"--scenario", apart}));
    EXPECT_EQ(alone.exitCode, 0) << alone.out << alone.err;
    EXPECT_TRUE(contains(alone.out, "-> Left in 1 \"Clock In1\"")) << alone.out;
    EXPECT_FALSE(contains(alone.out, "-> Computer in 1 \"Clock In1\"")) << alone.out;

    struct Case {
        std::string patch;
        std::string said;
    };
    const Case cases[] = {
        {R"({ "clockMaster": "0x4C7E1500000000FF" })",
         "patch.clockMaster: no device a plug-in recognised has the GUID 0x4C7E1500000000FF"},
        {R"({ "connections": [ { "kind": "audio", "from": { "device": "0x4C7E1500000000B1", "plug": 1 },
                                 "to": { "device": "0x4C7E1500000000B2", "plug": 40 } } ] })",
         "patch.connections[0].to.plug: Right has 16 audio inputs, no number 40"},
        {R"({ "connections": [ { "kind": "video" } ] })", "patch.connections[0].kind: expected \"audio\" or \"midi\""},
        {R"({ "rate": 12345 })", "patch.rate: expected a sample rate in Hz"},
        {R"({ "colour": 1 })", "patch: unknown key \"colour\""},
        // An input takes one source: the enabler refuses the second, and its reason is kept.
        {R"({ "connections": [
              { "kind": "audio", "from": { "device": "0x4C7E1500000000B1", "plug": 1 },
                                 "to": { "device": "0x4C7E1500000000B2", "plug": 1 } },
              { "kind": "audio", "from": { "device": "0x4C7E1500000000B1", "plug": 2 },
                                 "to": { "device": "0x4C7E1500000000B2", "plug": 1 } } ] })",
         "patch.connections[1]: Left (0x4C7E1500000000B1) audio out 2 -> Right (0x4C7E1500000000B2) audio in 1: "
         "code 1011 (Internal Error: Parameter Error.)"},
    };
    for (const Case& c : cases) {
        const std::string bad = m_base + "/bad-patch.json";
        std::ofstream(bad) << "{" << nodes << ", \"patch\": " << c.patch << "}";
        const DemoRun refused = run(call({"--scenario", bad}));
        EXPECT_EQ(refused.exitCode, 2) << c.patch;
        EXPECT_TRUE(contains(refused.err, bad + ": " + c.said)) << refused.err;
    }
}

// Another bus client holds every unit of the bus: a connection whose streams need some is refused, naming the device
// whose streams found no room, as the other programs name it: the source of a link between devices (the word-clock
// master, whose clock rides on its stream), the device that sends to the computer's new stream, the computer for the
// stream it sends on. The test devices need no units. What the patch made before the refusal is taken back, and the
// refusal says so.
TEST_F(DemoRunTest, AConnectionTheBusHasNoRoomForNamesTheDeviceWhoseStreamsFoundNone) {
    const std::string nodes = R"("controllers": [ { "computer": { "guid": "0x000A2700000000AA" },
    "irm": { "bandwidth": 4915 },
    "nodes": [ { "model": "testnode", "guid": "0x4C7E1500000000B1", "params": { "modelName": "Left" } },
               { "model": "ksv", "guid": "0x4C7E1500000000C1", "params": { "nickname": "Stage Box" } } ] } ])";
    const std::string noRoom = "code 1005 (Insufficient isochronous channels or bus bandwidth. The bus has no room "
                               "left for the streams of ";
    const auto takenBack = [](const std::string& made) {
        return "; the demo took back the " + made + " the patch had made, leaving the network as it was";
    };
    struct Case {
        const char* name;
        std::string patch;
        std::string said;
    };
    const Case cases[] = {
        {"the word-clock master's link", R"({ "clockMaster": "0x4C7E1500000000C1" })",
         "patch.clockMaster: Stage Box (0x4C7E1500000000C1) clock out 1 -> Left (0x4C7E1500000000B1) clock in 1: " +
             noRoom + "Stage Box (4c7e1500000000c1).)"},
        {"a device's output to the computer's new stream", R"({ "clockMaster": "0x4C7E1500000000B1", "connections": [
             { "kind": "audio", "from": { "device": "0x4C7E1500000000C1", "plug": 1 }, "to": { "computer": "Desk" } } ] })",
         "patch.connections[0]: Stage Box (0x4C7E1500000000C1) audio out 1 -> the computer's new stream \"Desk\": " +
             noRoom + "Stage Box (4c7e1500000000c1).)" + takenBack("1 connection")},
        {"the computer's new stream to a device", R"({ "clockMaster": "0x4C7E1500000000B1", "connections": [
             { "kind": "audio", "from": { "computer": "Click" }, "to": { "device": "0x4C7E1500000000B1", "plug": 1 } } ] })",
         "patch.connections[0]: the computer's new stream \"Click\" -> Left (0x4C7E1500000000B1) audio in 1: " +
             noRoom + "Computer (000a2700000000aa).)" + takenBack("2 connections")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string scenario = m_base + "/no-room.json";
        std::ofstream(scenario) << "{" << nodes << ", \"patch\": " << c.patch << "}";
        const DemoRun refused = run(call({"--scenario", scenario}));
        EXPECT_EQ(refused.exitCode, 2) << refused.out << refused.err;
        EXPECT_TRUE(contains(refused.err, "tarn_demo: patching the studio failed: " + scenario + ": " + c.said + "\n"))
            << refused.err;
    }
}

// A rate one device cannot run at fails the patch, naming the device, before anything is saved or applied.
TEST_F(DemoRunTest, APatchAtARateADeviceCannotRunAtNamesTheDevice) {
    const std::string scenario = m_base + "/vtr08-at-96k.json";
    std::ofstream(scenario) << R"({
  "controllers": [ { "computer": { "guid": "0x000A2700000000AA" },
    "nodes": [ { "model": "testnode", "guid": "0x4C7E1500000000B1", "params": { "modelName": "Left" } },
               { "model": "vtr08", "guid": "0x4C7E1500000000E1", "speed": 200 } ] } ],
  "patch": { "rate": 96000 }
})";

    const DemoRun demo = run(call({"--scenario", scenario}));

    EXPECT_EQ(demo.exitCode, 2) << demo.out << demo.err;
    EXPECT_TRUE(contains(demo.err, "tarn_demo: patching the studio failed: " + scenario +
                                       ": patch.rate: VTR08 (0x4C7E1500000000E1) cannot run at 96000 Hz and runs at "
                                       "48000 Hz\n"))
        << demo.err;
    EXPECT_FALSE(contains(demo.err, "nothing was applied")) << demo.err;
    EXPECT_FALSE(fs::exists(pair("mainsave.tnc")));
}

TEST_F(DemoRunTest, RunsOnTheUsersScenarioFile) {
    const std::string scenario = m_base + "/three-nodes.json";
    std::ofstream(scenario) << R"({
  "name": "Three nodes",
  "controllers": [ { "computer": { "guid": "0x000A2700000000AA" },
    "nodes": [ { "model": "testnode", "guid": "0x4C7E1500000000B1", "params": { "modelName": "Left" } },
               { "model": "testnode", "guid": "0x4C7E1500000000B2", "params": { "modelName": "Right" } },
               { "model": "testnode", "guid": "0x4C7E1500000000B3", "params": { "modelName": "Spare" } } ] } ]
})";

    const DemoRun demo = run(call({"--scenario", scenario}));

    EXPECT_EQ(demo.exitCode, 0) << demo.out << demo.err;
    EXPECT_EQ(demo.err, "");
    EXPECT_TRUE(contains(demo.out, "the main job on the simulated network \"Three nodes\""));
    for (const char* guid : {"000a2700000000aa", "4c7e1500000000b1", "4c7e1500000000b2", "4c7e1500000000b3"}) {
        EXPECT_TRUE(contains(demo.out, guid)) << guid;
    }
    EXPECT_TRUE(contains(demo.out, "Left out 1 \"Clock Out1\""));
    EXPECT_TRUE(contains(demo.out, kEqual)) << demo.out;
    EXPECT_TRUE(contains(readWhole(pair("mainsave.tnc")), "4c7e1500000000b3"));
}

// Two devices of one name are told apart by their GUIDs wherever the report names a device without one beside it:
// at the ends of connections and as the word-clock master; a name nobody else shows stays as it is.
TEST_F(DemoRunTest, TwinsAreToldApartByTheirGuidsAndOthersKeepTheirNames) {
    const std::string scenario = m_base + "/twins.json";
    std::ofstream(scenario) << R"({
  "name": "Twins",
  "controllers": [ { "computer": { "guid": "0x000A2700000000AA" },
    "nodes": [ { "model": "testnode", "guid": "0x4C7E1500000000B1" },
               { "model": "testnode", "guid": "0x4C7E1500000000B2" },
               { "model": "testnode", "guid": "0x4C7E1500000000B3", "params": { "modelName": "Spare" } } ] } ]
})";

    const DemoRun demo = run(call({"--scenario", scenario}));

    ASSERT_EQ(demo.exitCode, 0) << demo.out << demo.err;
    const std::string first = "Tarn Test Node (4c7e1500000000b1)";
    const std::string second = "Tarn Test Node (4c7e1500000000b2)";
    for (const std::string& line : std::vector<std::string>{
             "    Tarn Test Node     4c7e1500000000b1  out: ",
             "    Tarn Test Node     4c7e1500000000b2  out: ",
             "    Spare              4c7e1500000000b3  out: ",
             "    word clock  " + first + " out 1 \"Clock Out1\" -> " + second + " in 1 \"Clock In1\"\n",
             "    word clock  " + first + " out 1 \"Clock Out1\" -> Spare in 1 \"Clock In1\"\n",
             "    audio       " + first + " out 1 \"Audio Out1\" -> Computer in 1 ",
             " -> " + second + " in 1 \"Audio In1\"\n",
             " -> Spare in 1 \"Audio In1\"\n",
             "  Word-clock master: " + first + "\n",
         }) {
        EXPECT_TRUE(contains(demo.out, line)) << line << "\n" << demo.out;
    }
    EXPECT_FALSE(contains(demo.out, " Tarn Test Node out ")) << demo.out;
    EXPECT_FALSE(contains(demo.out, " Tarn Test Node in ")) << demo.out;
    EXPECT_TRUE(contains(demo.out, kEqual)) << demo.out;
}

// A scenario without a name is known by its file, not by an empty pair of quotes.
TEST_F(DemoRunTest, AStudioWithoutANameIsKnownByItsFile) {
    const std::string scenario = m_base + "/unnamed.json";
    std::ofstream(scenario) << R"({
  "controllers": [ { "computer": { "guid": "0x000A2700000000AA" },
    "nodes": [ { "model": "testnode", "guid": "0x4C7E1500000000B1", "params": { "modelName": "Left" } },
               { "model": "testnode", "guid": "0x4C7E1500000000B2", "params": { "modelName": "Right" } } ] } ]
})";

    const DemoRun demo = run(call({"--scenario", scenario}));

    EXPECT_EQ(demo.exitCode, 0) << demo.out << demo.err;
    EXPECT_EQ(demo.out.rfind("Tarn demo: the main job on the simulated network of " + scenario + "\n\n", 0), 0u)
        << demo.out;
}

TEST_F(DemoRunTest, ARefusedCommandLineOrScenarioTouchesNothing) {
    const std::string broken = m_base + "/broken.json";
    std::ofstream(broken) << R"({ "name": "Broken", "controllers": [ { "computer": { "guid": "xyz" } } ] })";
    struct Case {
        std::vector<std::string> arguments;
        std::string said;
    };
    const Case cases[] = {
        {{"--version"}, "tarn_demo: unknown option \"--version\""},
        {{"studio.json"}, "tarn_demo: unknown option \"studio.json\""},
        {{"--scenario"}, "tarn_demo: --scenario needs the path of a scenario file"},
        {{"--scenario", "--help"}, "tarn_demo: --scenario needs the path of a scenario file"},
        {{"--scenario", broken}, "setting up the simulated network failed: the scenario was refused: " + broken},
        {{"--scenario", m_base + "/none.json"}, "the scenario was refused: " + m_base + "/none.json"},
    };
    for (const Case& c : cases) {
        fs::remove_all(tmp());
        fs::create_directories(tmp());
        const DemoRun demo = run(call(c.arguments));
        EXPECT_EQ(demo.exitCode, 2) << c.arguments[0];
        EXPECT_TRUE(contains(demo.err, c.said)) << demo.err;
        EXPECT_FALSE(contains(demo.out, kSaved));
        EXPECT_FALSE(fs::exists(home() + "/Tarn")) << c.arguments[0];
        // Nothing ran, so nothing was traced: no trace is claimed kept, and nothing is left behind.
        EXPECT_FALSE(contains(demo.err, kTraceKept)) << demo.err;
        EXPECT_TRUE(leftInTmp().empty()) << c.arguments[0];
    }
}

TEST_F(DemoRunTest, HelpDocumentsTheExitCodesAndRunsNothing) {
    const DemoRun demo = run(call({"--help"}));
    EXPECT_EQ(demo.exitCode, 0);
    EXPECT_EQ(demo.err, "");
    for (const char* part : {"--scenario FILE", "HOME/Tarn/mainsave.tnc", "Exit codes:", "  0  ", "  1  ", "  2  "}) {
        EXPECT_TRUE(contains(demo.out, part)) << part;
    }
    EXPECT_FALSE(fs::exists(home() + "/Tarn"));
    EXPECT_TRUE(leftInTmp().empty());
}

TEST_F(DemoRunTest, AReportThatCannotBeWrittenIsAFailure) {
    for (const std::vector<std::string>& arguments : {std::vector<std::string>{}, {"--help"}}) {
        DemoCall demoCall = call(arguments);
        demoCall.stdoutPath = "/dev/full";
        const DemoRun demo = run(demoCall);
        EXPECT_EQ(demo.exitCode, 2);
        EXPECT_TRUE(contains(demo.err, "the report could not be written to standard output: No space left on device"))
            << demo.err;
    }
}

TEST_F(DemoRunTest, AClosedStandardOutputIsSaidToBeClosed) {
    DemoCall demoCall = call();
    demoCall.closeStdout = true;
    const DemoRun demo = run(demoCall);
    EXPECT_EQ(demo.exitCode, 2);
    EXPECT_TRUE(contains(demo.err, "standard output is closed, so the report has nowhere to go")) << demo.err;
    EXPECT_TRUE(leftInTmp().empty());
}

// Runs at the same time replace each other's save; whichever one a run restores is the same studio.
TEST_F(DemoRunTest, ConcurrentRunsWithOneHomeNeverReportADifference) {
    std::vector<std::unique_ptr<DemoProcess>> runs;
    for (int i = 0; i < 4; ++i) runs.push_back(std::make_unique<DemoProcess>(call(), nextCaptureFolder()));
    for (auto& process : runs) {
        const DemoRun demo = process->wait();
        EXPECT_EQ(demo.exitCode, 0) << demo.out << demo.err;
        EXPECT_FALSE(contains(demo.out, "differs"));
    }
}

}  // namespace
}  // namespace demo_test

// The test transporter bundle on a simulated test node: the plausible audio device it plays by default, its HAL
// properties, and how tests script it.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MacErrors.h"
#include "PlatformClock.h"
#include "Subject.h"
#include "TestTransporterFixture.h"
#include "fwsim/devices/testnode/TestNodeRegisterMap.h"

using namespace fwsim;
using tarn_test::CTestTransporter;
using tarn_test::TestTransporters;

namespace {

class Counter : public VelmorTarn::Observer {
public:
    explicit Counter(VelmorTarn::Subject* subject) : Observer(subject, true) {}
    void event() override { ++count; }
    int count = 0;
};

class TestTransporterTest : public TestTransporterFixture {
protected:
    CTestTransporter* startWithTestNode(TestNode node = TestNode{}) {
        start(node);
        return makeTransporter();
    }
    // The transporter of node 1 of the network started.
    CTestTransporter* makeTransporter() {
        m_transporter = create(1);
        return static_cast<CTestTransporter*>(m_transporter.get());
    }
    std::string property(const std::string& name) {
        std::string value;
        EXPECT_EQ(m_transporter->GetHALPropertyValue(name, value), noErr) << name;
        return value;
    }

    TransporterPtr m_transporter;
};

}  // namespace

TEST_F(TestTransporterTest, ByDefaultItIsAnAudioDeviceOfTwoStreamsEachWay) {
    CTestTransporter* t = startWithTestNode();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->guid(), guidOf(1));
    for (bool input : {false, true}) {
        UInt32 streams = 0;
        EXPECT_EQ(t->GetMaxIsochChannels(input, &streams), noErr);
        EXPECT_EQ(streams, 2u);
        for (UInt32 s = 0; s < 2; ++s) {
            std::vector<UInt32> types;
            EXPECT_EQ(t->GetSequenceTypeList(input, s, types), noErr);
            EXPECT_EQ(types, (std::vector<UInt32>{0, 1}));
            UInt32 audio = 0;
            UInt32 midi = 0;
            UInt32 midiNumber = 0;
            EXPECT_EQ(t->GetNumSequences(input, s, 0, &audio), noErr);
            EXPECT_EQ(t->GetNumSequences(input, s, 1, &midi), noErr);
            EXPECT_EQ(t->GetSequenceNumber(input, s, 1, 0, &midiNumber), noErr);
            EXPECT_EQ(audio, 8u);
            EXPECT_EQ(midi, 1u);
            EXPECT_EQ(midiNumber, 8u);
            UInt32 rate = 0;
            EXPECT_EQ(t->GetSFC(input, s, &rate), noErr);
            EXPECT_EQ(rate, 48000u);
        }
    }
    UInt32 sequences = 0;
    EXPECT_EQ(t->GetOutputNumSequences(0, &sequences), noErr);
    EXPECT_EQ(sequences, 9u);
}

// A device arrives set up, so a program started on its own finds the studio's channels: 0x10 + 2 x the low byte
// of the GUID for the first output stream, the next one after it; the inputs listen on none.
TEST_F(TestTransporterTest, ItsOutputStreamsArriveOnTheChannelsTheDeviceWasSetUpWith) {
    start(TestNode{.guid = 0x4C7E150000000005ull}, TestNode{.guid = 0x4C7E150000000006ull});
    TestTransporters::script(0x4C7E150000000006ull,
                             [](CTestTransporter& t) { t.script().stream(false, 1).channel = tarn_test::kNoChannel; });
    TransporterPtr setUp = create(1);
    TransporterPtr scripted = create(2);
    const auto channel = [](TransporterPtr& t, bool input, UInt32 stream) {
        UInt32 value = 0;
        EXPECT_EQ(t->GetIsochChannel(input, stream, &value), noErr);
        return value;
    };
    EXPECT_EQ(channel(setUp, false, 0), 0x1Au);
    EXPECT_EQ(channel(setUp, false, 1), 0x1Bu);
    EXPECT_EQ(channel(scripted, false, 0), 0x1Cu);
    EXPECT_EQ(channel(scripted, false, 1), tarn_test::kNoChannel);  // a script still takes a channel away
    for (UInt32 s = 0; s < 2; ++s) EXPECT_EQ(channel(setUp, true, s), tarn_test::kNoChannel);
}

// The node keeps the rate it was set to, as a device does: a transporter made for it afterwards, as another
// program on the network makes one, runs every stream at that rate; a refused set keeps none.
TEST_F(TestTransporterTest, TheRateItIsSetToIsKeptOnTheNodeForTheNextTransporter) {
    CTestTransporter* t = startWithTestNode();
    ASSERT_EQ(t->SetSFC(false, 0, 96000), noErr);
    EXPECT_EQ(net().testNode(1).sampleRate(), 96000u);
    t->script().fail("SetSFC", paramErr, 1);
    EXPECT_EQ(t->SetSFC(false, 0, 44100), paramErr);
    EXPECT_EQ(net().testNode(1).sampleRate(), 96000u);
    m_transporter.reset();

    TransporterPtr next = create(1);
    for (bool input : {false, true}) {
        for (UInt32 s = 0; s < 2; ++s) {
            UInt32 rate = 0;
            EXPECT_EQ(next->GetSFC(input, s, &rate), noErr);
            EXPECT_EQ(rate, 96000u) << (input ? "in " : "out ") << s;
        }
    }
}

// The node's rate register is written only when the rate set differs from the one the node is known to keep (read
// at the start or last written), as a device family writes its registers. What the node took, step by step, in
// each order: a write the bus failed, an unreadable register and a claim lost meanwhile leave the kept rate
// unknown, so the next set writes it.
TEST_F(TestTransporterTest, TheRateRegisterIsWrittenOnlyWhenTheRateItKeepsChanges) {
    platform::VirtualTimeScope virtualTime;
    constexpr UInt64 kRateRegister = fwsim::testnode::tarnRegister(fwsim::testnode::kSampleRate);
    enum class Do { Set, SetFailingOnTheBus, AnotherProgramSets, BusReset };
    struct Step {
        Do what;
        UInt32 rate = 0;
    };
    struct Case {
        const char* name;
        bool unreadableAtStart;
        std::vector<Step> steps;
        std::vector<UInt32> written;  // the rate writes the node took from the transporter's sets, in order
        UInt32 kept;                   // what the node keeps at the end
    };
    const Case cases[] = {
        {"the rate the node keeps", false, {{Do::Set, 48000}}, {}, 48000},
        {"a new rate, then the same", false, {{Do::Set, 96000}, {Do::Set, 96000}}, {96000}, 96000},
        {"a new rate and back", false, {{Do::Set, 96000}, {Do::Set, 48000}, {Do::Set, 48000}}, {96000, 48000}, 48000},
        {"a write the bus failed, then the same rate", false,
         {{Do::SetFailingOnTheBus, 96000}, {Do::Set, 96000}, {Do::Set, 96000}}, {96000}, 96000},
        {"a write the bus failed, then the rate the node keeps", false,
         {{Do::SetFailingOnTheBus, 96000}, {Do::Set, 48000}}, {48000}, 48000},
        {"another program set the node while the claim was lost", false,
         {{Do::Set, 96000}, {Do::AnotherProgramSets, 44100}, {Do::Set, 96000}}, {96000, 96000}, 96000},
        {"a bus reset took the claim, then the same rate", false,
         {{Do::Set, 96000}, {Do::BusReset}, {Do::Set, 96000}, {Do::Set, 96000}}, {96000, 96000}, 96000},
        {"a register that could not be read at the start", true, {{Do::Set, 48000}, {Do::Set, 48000}}, {48000}, 48000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start(TestNode{}, TestNode{});
        fwsim::Node& node = net().node(1);
        if (c.unreadableAtStart) {
            net().faults().add(FaultRule::timeout().onNode(node.guid()).onKind(TxKind::ReadQuadlet).at(kRateRegister)
                                   .repeat(1));
        }
        CTestTransporter* t = makeTransporter();
        ASSERT_EQ(t->SetEnablerAddress(), noErr);
        std::vector<UInt32> written;
        for (const Step& step : c.steps) {
            node.clearLog();
            switch (step.what) {
            case Do::Set:
                EXPECT_EQ(t->SetSFC(false, 0, step.rate), noErr);
                break;
            case Do::SetFailingOnTheBus:
                net().faults().add(
                    FaultRule::timeout().onNode(node.guid()).onKind(TxKind::WriteQuadlet).at(kRateRegister).repeat(1));
                EXPECT_NE(t->SetSFC(false, 0, step.rate), noErr);
                break;
            case Do::AnotherProgramSets:
                ASSERT_EQ(t->ClearEnablerAddress(), noErr);
                ASSERT_EQ(net().bus().execute(Request::writeQuadlet(node.nodeId(), kRateRegister, step.rate)
                                                  .from(net().node(2).nodeId()))
                              .status,
                          kIOReturnSuccess);
                ASSERT_EQ(t->SetEnablerAddress(), noErr);
                break;
            case Do::BusReset:
                net().resetBus();
                ASSERT_EQ(t->SetEnablerAddress(), noErr);
                break;
            }
            if (step.what != Do::Set && step.what != Do::SetFailingOnTheBus) continue;
            for (const fwsim::LoggedTransaction& seen : node.log()) {
                if (seen.kind == TxKind::WriteQuadlet && seen.offset == kRateRegister &&
                    seen.status == kIOReturnSuccess)
                    written.push_back(static_cast<UInt32>(seen.value));
            }
        }
        EXPECT_EQ(written, c.written);
        EXPECT_EQ(net().testNode(1).sampleRate(), c.kept);
        m_transporter.reset();
    }
}

TEST_F(TestTransporterTest, ItsHALPropertiesAreTheOnesTheEnablerUses) {
    CTestTransporter* t = startWithTestNode();
    EXPECT_EQ(property("selInputChanMask"), "XXXXXXXXXXXXXXXX");
    EXPECT_EQ(property("selOutputChanMask"), "XXXXXXXXXXXXXXXX");
    EXPECT_EQ(property("IsWordClockMaster"), "Off");
    EXPECT_EQ(property("ActualSFC"), "Error");  // not claimed yet
    ASSERT_EQ(t->SetEnablerAddress(), noErr);
    EXPECT_EQ(property("ActualSFC"), "48000");
    ASSERT_EQ(t->SetSFC(false, 0, 44100), noErr);
    EXPECT_EQ(property("ActualSFC"), "44100");
    // Its register keeps any rate set, 88.2 kHz too, which its streams do not list.
    EXPECT_EQ(property("SupportedSFCList"), "44100,48000,88200,96000");

    const std::vector<char> list = t->GetHALPropertyList();
    EXPECT_EQ(std::string(list.begin(), list.end()),
              "<PropertyList><name>ActualSFC</name><name>IsWordClockMaster</name><name>RecoverDefParams</name>"
              "<name>SupportedSFCList</name><name>WordClockMaster</name><name>selInputChanMask</name>"
              "<name>selOutputChanMask</name></PropertyList>");
    std::string value;
    EXPECT_EQ(t->GetHALPropertyValue("NoSuchProperty", value), resNotFound);
}

// A device reports the word-clock role it runs in: the one it was last given, as a studio's devices do; a script's
// answer stands for a device that does not follow its role.
TEST_F(TestTransporterTest, ItReportsTheWordClockRoleItWasGivenUnlessTheScriptAnswers) {
    CTestTransporter* t = startWithTestNode();
    EXPECT_EQ(property("IsWordClockMaster"), "Off");
    for (const char* role : {"On", "Off", "On"}) {
        ASSERT_TRUE(t->SetHALProperty("WordClockMaster", role));
        EXPECT_EQ(property("IsWordClockMaster"), role);
    }
    t->script().halProperties["IsWordClockMaster"] = "On";
    ASSERT_TRUE(t->SetHALProperty("WordClockMaster", "Off"));
    EXPECT_EQ(property("IsWordClockMaster"), "On");
}

TEST_F(TestTransporterTest, EverySuccessfulSetButRecoverDefParamsRaisesTheSubject) {
    CTestTransporter* t = startWithTestNode();
    Counter changes(&subject);
    EXPECT_TRUE(t->SetHALProperty("WordClockMaster", "On"));
    EXPECT_EQ(changes.count, 1);
    EXPECT_EQ(property("IsWordClockMaster"), "On");  // the device reports the role it was given
    EXPECT_TRUE(t->SetHALProperty("selOutputChanMask", "XX--------------"));
    EXPECT_EQ(changes.count, 2);
    EXPECT_EQ(property("selOutputChanMask"), "XX--------------");
    EXPECT_TRUE(t->SetHALProperty("RecoverDefParams", "1"));
    EXPECT_EQ(changes.count, 2);

    t->script().fail("SetHALProperty", paramErr, 1);
    EXPECT_FALSE(t->SetHALProperty("selInputChanMask", "-"));
    EXPECT_EQ(changes.count, 2);
    EXPECT_EQ(t->script().log(),
              (std::vector<std::string>{"SetHALProperty(WordClockMaster=On)",
                                        "SetHALProperty(selOutputChanMask=XX--------------)",
                                        "SetHALProperty(RecoverDefParams=1)", "SetHALProperty(selInputChanMask=-)"}));
}

// A test node runs as fast as its link, which is its node's speed: the programs find it reached as fast as it runs.
TEST_F(TestTransporterTest, ItRunsAtTheSpeedOfItsNode) {
    start(TestNode{.speed = Speed::S100}, TestNode{.speed = Speed::S200}, TestNode{}, TestNode{.speed = Speed::S800});
    const UInt32 expected[] = {100, 200, 400, 800};
    for (UInt8 node = 1; node <= 4; ++node) {
        TransporterPtr transporter = create(node);
        UInt32 speed = 0;
        EXPECT_EQ(transporter->GetMaxSpeed(&speed), noErr);
        EXPECT_EQ(speed, expected[node - 1]) << "node " << int{node};
    }
}

TEST_F(TestTransporterTest, TestsScriptNodesByGUIDBeforeTheTransporterIsMade) {
    start(TestNode{}, TestNode{});
    TestTransporters::script(guidOf(2), [](CTestTransporter& t) {
        t.script().stream(false, 0).sfc = 96000;
        t.script().halProperties["IsWordClockMaster"] = "On";
        t.script().fail("Start", kFWBusyErr);
    });
    TestTransporters::script(tarn_test::kAnyNode, [](CTestTransporter& t) { t.script().maxSpeed = 200; });
    TransporterPtr first = create(1);
    TransporterPtr second = create(2);
    EXPECT_EQ(TestTransporters::live(), (std::vector<CTestTransporter*>{
                                            static_cast<CTestTransporter*>(first.get()),
                                            static_cast<CTestTransporter*>(second.get())}));
    CTestTransporter* scripted = TestTransporters::forGUID(guidOf(2));
    ASSERT_EQ(scripted, second.get());
    UInt32 rate = 0;
    EXPECT_EQ(scripted->GetSFC(false, 0, &rate), noErr);
    EXPECT_EQ(rate, 96000u);
    EXPECT_EQ(scripted->Start(false), kFWBusyErr);
    EXPECT_EQ(first->Start(false), noErr);
    UInt32 speed = 0;
    EXPECT_EQ(first->GetMaxSpeed(&speed), noErr);
    EXPECT_EQ(speed, 200u);
    std::string value;
    EXPECT_EQ(second->GetHALPropertyValue("IsWordClockMaster", value), noErr);
    EXPECT_EQ(value, "On");
    EXPECT_EQ(TestTransporters::calls().size(), 2u);

    TestTransporters::reset();
    EXPECT_TRUE(TestTransporters::calls().empty());
    EXPECT_EQ(TestTransporters::live().size(), 2u);  // live transporters stay
}

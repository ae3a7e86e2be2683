// The generic transporter's rate, SYT sync, input phase and HAL properties on the simulated KSV device.
#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include "KsvTransporterFixture.h"
#include "TarnStatus.h"

using namespace fwsim;

namespace {

class GenericRate : public KsvTransporterFixture {
protected:
    std::string read(const std::string& name) {
        std::string value;
        t().GetHALPropertyValue(name, value);
        return value;
    }
    UInt32 sourceQuadlet(UInt32 source, UInt32 reg) {
        return dev().quadlet(ksv::kSpaces[ksv::kCoreSpace].offset + ksv::syncSourceRegister(source, reg));
    }
};

constexpr UInt32 k44And48 = 0x06;
constexpr UInt32 kAllRates = 0x7F;

TEST_F(GenericRate, ARateTheInternalClockCannotMakeIsRememberedWhileTheDeviceRunsTheFirstItCan) {
    start();
    // The local source makes only 44.1 and 48 kHz, the SYT source every rate: the lists differ.
    const UInt32 core = ksv::kSpaces[ksv::kCoreSpace].offset;
    dev().setQuadlet(core + ksv::syncSourceRegister(0, ksv::kSyncSrcSupportedSfc), k44And48);
    dev().setQuadlet(core + ksv::syncSourceRegister(1, ksv::kSyncSrcSupportedSfc), kAllRates);
    ASSERT_EQ(t().SetEnablerAddress(), noErr);
    std::vector<UInt32> internal;
    ASSERT_EQ(t().GetSFCListByClockType(true, false, 0, internal), noErr);
    EXPECT_EQ(internal, (std::vector<UInt32>{44100, 48000}));

    ASSERT_EQ(t().SetSFC(false, 0, 192000), noErr);
    EXPECT_EQ(sourceQuadlet(0, ksv::kSyncSrcSfc), 0x02u);  // 44.1 kHz on the device
    UInt32 rate = 0;
    EXPECT_EQ(t().GetSFC(false, 0, &rate), noErr);
    EXPECT_EQ(rate, 192000u);
}

TEST_F(GenericRate, WithoutRememberingTheRateIsTheDevicesAndTheSameRateChangesNothing) {
    startClaimed();
    UInt32 rate = 0;
    ASSERT_EQ(t().GetSFC(false, 0, &rate), noErr);
    EXPECT_EQ(rate, 48000u);
    dev().clearLog();
    EXPECT_EQ(t().SetSFC(false, 0, 48000), noErr);
    for (const auto& tx : dev().log()) EXPECT_NE(tx.kind, TxKind::WriteQuadlet);
    ASSERT_EQ(t().SetSFC(false, 0, 44100), noErr);
    EXPECT_EQ(sourceQuadlet(0, ksv::kSyncSrcSfc), 0x02u);
}

TEST_F(GenericRate, TheBroadcastChannelIsRefusedWithoutTouchingTheDevice) {
    startClaimed();
    EXPECT_EQ(t().SetSYTSynchChannel(31), -4183);
    EXPECT_TRUE(dev().log().empty());
}

TEST_F(GenericRate, CodeConversionsAndTheNominalRateOfAMeasuredOne) {
    EXPECT_EQ(CGenericTransporter::EncodeSFC(22050), 2u);
    EXPECT_EQ(CGenericTransporter::DecodeSFC(7), 48000u);
    EXPECT_EQ(CGenericTransporter::EncodeNominalSFC(96000), 0x10u);
    EXPECT_EQ(CGenericTransporter::DecodeNominalSFC(0x3), 48000u);
    const std::pair<UInt32, UInt32> periods[] = {{512, 48000}, {557, 44100}, {256, 96000}, {128, 96000}};
    for (const auto& [period, rate] : periods) EXPECT_EQ(CGenericTransporter::CheckFsRange(24576000 / period), rate);
}

TEST_F(GenericRate, PropertiesNameTheTwelveRowsInOrderAndAnswerAsTheDeviceStands) {
    start();
    EXPECT_EQ(read("ActualSFC"), "Error");  // not under control
    ASSERT_EQ(t().SetEnablerAddress(), noErr);
    const std::vector<char> list = t().GetHALPropertyList();
    const std::string text(list.begin(), list.end());
    std::vector<std::string> names;
    const std::regex name("<name>([^<]*)</name>");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), name); it != std::sregex_iterator(); ++it)
        names.push_back((*it)[1]);
    EXPECT_EQ(names, (std::vector<std::string>{"audioInputChanMask", "audioOutputChanMask", "selInputChanMask",
                                               "selOutputChanMask", "inputConnectionOrder", "outputConnectionOrder",
                                               "WordClockMaster", "IsWordClockMaster", "ActualSFC", "Identify",
                                               "RecoverDefParams", "SupportedSFCList"}));
    const std::pair<const char*, const char*> cases[] = {
        {"audioInputChanMask", "AAAA"}, {"audioOutputChanMask", "AAAA"}, {"selInputChanMask", "XXXX"},
        {"inputConnectionOrder", "A"},  {"outputConnectionOrder", "A"},  {"IsWordClockMaster", "Off"},
        {"WordClockMaster", "Off"},     {"ActualSFC", "48000"}};
    for (const auto& [n, value] : cases) EXPECT_EQ(read(n), value) << n;
    EXPECT_TRUE(t().SetHALProperty("WordClockMaster", "on"));
    EXPECT_FALSE(t().SetHALProperty("audioInputChanMask", "AA"));
    const UInt32 before = dev().identifyCount();
    EXPECT_TRUE(t().SetHALProperty("Identify", "On"));
    EXPECT_EQ(dev().identifyCount(), before + 1);
}

// "IsWordClockMaster" is what the device does, read from its sync registers: master while its clock is its own
// (its group selects the local source) and goes out in the time stamps of a stream it sends; "WordClockMaster" reads
// back the role the computer gave it, which writes nothing to the device.
TEST_F(GenericRate, TheWordClockStateIsReadFromTheSyncRegistersAndTheRoleGivenReadsBack) {
    startClaimed();
    const UInt32 selection = ksv::kSpaces[ksv::kCoreSpace].offset + ksv::syncGroupRegister(ksv::kSyncGroupCurrentSel);
    const UInt64 selectionAddress = ksv::kWindowBase + selection;
    // On its own clock, sending nothing: it clocks nobody.
    EXPECT_EQ(read("IsWordClockMaster"), "Off");
    ASSERT_EQ(t().Start(false), noErr);
    dev().clearLog();
    EXPECT_EQ(read("IsWordClockMaster"), "On");
    EXPECT_EQ(dev().log(), (TransactionLog{traffic::readQuadlet(selectionAddress),
                                           traffic::readQuadlet(ksv_at::isp(0, ksv::kIspRunning)),
                                           traffic::readQuadlet(ksv_at::isp(1, ksv::kIspRunning))}));

    // Following the time stamps of a stream it receives.
    ASSERT_EQ(t().SetSYTSynchChannel(5), noErr);
    ASSERT_EQ(dev().quadlet(selection), 1u);
    dev().clearLog();
    EXPECT_EQ(read("IsWordClockMaster"), "Off");
    EXPECT_EQ(dev().log(), (TransactionLog{traffic::readQuadlet(selectionAddress)}));
    // The device goes back to its own clock by itself (a person at its panel): the registers say so.
    dev().setQuadlet(selection, 0);
    EXPECT_EQ(read("IsWordClockMaster"), "On");
    // A selection the device cannot read is no answer.
    dev().answerNext(static_cast<IOReturn>(0xE00002D6), 100, selection);
    EXPECT_EQ(read("IsWordClockMaster"), "Error");

    dev().clearLog();
    for (const char* role : {"On", "Off", "On"}) {
        ASSERT_TRUE(t().SetHALProperty("WordClockMaster", role));
        EXPECT_EQ(read("WordClockMaster"), role);
    }
    EXPECT_TRUE(dev().log().empty());
}

TEST_F(GenericRate, EverySetRaisesTheChangeSubjectButRecoveringTheDefaults) {
    startClaimed();
    const std::pair<const char*, const char*> sets[] = {
        {"selInputChanMask", "XX--"}, {"selOutputChanMask", "X---"}, {"WordClockMaster", "On"},
        {"Identify", "On"},           {"audioInputChanMask", "AA"},  {"ActualSFC", "44100"}};
    for (const auto& [n, value] : sets) {
        const UInt32 before = subject.eventCount();
        t().SetHALProperty(n, value);
        EXPECT_EQ(subject.eventCount(), before + 1) << n;
    }
    const UInt32 before = subject.eventCount();
    t().SetHALProperty("RecoverDefParams", "On");
    EXPECT_EQ(subject.eventCount(), before);
}

TEST_F(GenericRate, TheActualRateFollowsTheSyncOutputsPeriodAndAZeroPeriodReadsError) {
    startClaimed();
    const UInt32 core = ksv::kSpaces[ksv::kCoreSpace].offset;
    // The device's own source changes rate behind the transporter's back: the period shows it.
    const std::pair<UInt32, const char*> rates[] = {{0x02, "44100"}, {0x10, "96000"}, {0x04, "48000"}};
    for (const auto& [bits, text] : rates) {
        dev().setQuadlet(core + ksv::syncSourceRegister(0, ksv::kSyncSrcSfc), bits);
        EXPECT_EQ(read("ActualSFC"), text);
    }
    // A source whose rate bits are all clear gives the output no period.
    dev().setQuadlet(core + ksv::syncSourceRegister(0, ksv::kSyncSrcSfc), 0);
    UInt32 rate = 1;
    EXPECT_EQ(t().GetActualSFC(&rate), kTarnBadState);
    EXPECT_EQ(read("ActualSFC"), "Error");
}

TEST_F(GenericRate, PlugIdentifiersAreTheFixedOnesAndTheNullOneForAnAbsentKey) {
    startClaimed();
    EXPECT_EQ(t().getPlugHALID(false, 1, 0, 3, 0), "{d986101d-7395-11da-96cd-000a9567373a}");
    EXPECT_EQ(t().getPlugHALID(false, 0, 16, 0, 0), "{00000000-0000-0000-0000-000000000000}");
    EXPECT_EQ(t().getPlugHALID(true, 0, 0, 0, 0), "{d7f53d7d-6879-11da-b813-000a9567373a}");
    EXPECT_NE(t().getPlugHALID(true, 2, 0, 0, 0), t().getPlugHALID(true, 2, 0, 0, 0));
    // Another plug type gets a fresh identifier of the same form, never the null one.
    const std::string fresh = t().getPlugHALID(true, 2, 0, 0, 0);
    EXPECT_EQ(fresh.size(), 38u) << fresh;
    EXPECT_EQ(fresh.front(), '{') << fresh;
    EXPECT_EQ(fresh.back(), '}') << fresh;
    EXPECT_NE(fresh, "{00000000-0000-0000-0000-000000000000}");
}

// The rates the device can be set to are those of all its plug layouts, since a rate its current layout lacks
// switches it to one that has it: the studio set's two layouts give four, the MIDI interface's one layout two. The
// current layout's own list stays its own.
TEST_F(GenericRate, TheSupportedRatesAreThoseOfEveryPlugLayout) {
    const std::pair<UInt32, const char*> cases[] = {{0, "44100,48000,88200,96000"}, {1, "44100,48000"}};
    for (const auto& [plugLayouts, rates] : cases) {
        SCOPED_TRACE(plugLayouts);
        start(KsvDevice{.plugLayouts = plugLayouts});
        ASSERT_EQ(t().SetEnablerAddress(), noErr);
        EXPECT_EQ(read("SupportedSFCList"), rates);
        std::vector<UInt32> current;
        ASSERT_EQ(t().GetSFCList(false, 0, current), noErr);
        EXPECT_EQ(current, (std::vector<UInt32>{44100, 48000}));
    }
}

// The input audio channels are the input streams that carry audio, one a stream, as many as the device's audio
// input plugs: the studio device's five receiving connection points hold four audio channels beside its MIDI
// port; the MIDI interface's two hold one audio channel beside its MIDI port, however many MIDI ports it sends
// (four subsequences of one MIDI sequence). The input MIDI identifiers follow the input audio channels.
TEST_F(GenericRate, TheInputAudioChannelsAreTheInputStreamsThatCarryAudio) {
    const char* const kInputMidiIds[] = {"{dfee4d50-6879-11da-9dfa-000a9567373a}",
                                         "{422142aa-3c74-11da-a8a9-000a9567373a}",
                                         "{2099fa26-09c0-11da-b530-000a9567373a}",
                                         "{52c0cf0f-0ab3-11da-9fd3-000a9567373a}"};
    struct Case {
        UInt32 plugLayouts;
        UInt32 inputStreams;
        UInt32 outputMidiPorts;
        const char* inputMask;
    };
    const Case cases[] = {{0, 5, 1, "AAAA"}, {1, 2, 4, "A"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.plugLayouts);
        start(KsvDevice{.plugLayouts = c.plugLayouts});
        ASSERT_EQ(t().SetEnablerAddress(), noErr);
        UInt32 count = 0;
        ASSERT_EQ(t().GetMaxIsochChannels(true, &count), noErr);
        EXPECT_EQ(count, c.inputStreams);
        ASSERT_EQ(t().GetMaxSubsequences(false, 0, 1, 0, &count), noErr);
        EXPECT_EQ(count, c.outputMidiPorts);
        ASSERT_EQ(t().GetMaxSequences(false, 0, 1, &count), noErr);
        EXPECT_EQ(count, 1u);  // up to seven MIDI ports share one sequence
        EXPECT_EQ(read("audioInputChanMask"), c.inputMask);
        const std::size_t inputAudio = std::strlen(c.inputMask);
        EXPECT_EQ(read("selInputChanMask"), std::string(inputAudio, 'X'));  // every channel selected
        EXPECT_EQ(read("audioOutputChanMask"), "AAAA");
        const auto key = [&](UInt32 k) { return static_cast<UInt32>(inputAudio) + k; };
        for (UInt32 k = 0; k < 4; ++k) EXPECT_EQ(t().getPlugHALID(true, 1, 0, 0, key(k)), kInputMidiIds[k]);
        EXPECT_EQ(t().getPlugHALID(true, 1, 0, 0, key(4)), "{00000000-0000-0000-0000-000000000000}");
    }
}

// A rate of the studio set's other layout switches the device to it, and the channel maps follow the layout the
// device now runs: two audio channels each way at 88.2 and 96 kHz, four again at 44.1 and 48 kHz. A channel the
// map keeps keeps its selection, one it gains back has the selection it had (one the person left out stays out); the
// input MIDI plug's identifier follows the input audio channels.
TEST_F(GenericRate, TheChannelMapsFollowThePlugLayoutARateSwitchesTo) {
    startClaimed();
    ASSERT_TRUE(t().SetHALProperty("selInputChanMask", "X-X-"));
    ASSERT_TRUE(t().SetHALProperty("selOutputChanMask", "XX-X"));
    struct Step {
        UInt32 rate;
        UInt32 layout;
        const char* inputMask;
        const char* inputSelection;
        const char* outputMask;
        const char* outputSelection;
    };
    const Step steps[] = {{96000, 1, "AA", "X-", "AA", "XX"},
                          {88200, 1, "AA", "X-", "AA", "XX"},
                          {48000, 0, "AAAA", "X-X-", "AAAA", "XX-X"},
                          {88200, 1, "AA", "X-", "AA", "XX"}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.rate);
        ASSERT_EQ(t().SetSFC(false, 0, step.rate), noErr);
        EXPECT_EQ(dev().quadlet(ksv_at::ncWindow(ksv::kCurrentPlugLayout)), step.layout);
        EXPECT_EQ(read("audioInputChanMask"), step.inputMask);
        EXPECT_EQ(read("selInputChanMask"), step.inputSelection);
        EXPECT_EQ(read("audioOutputChanMask"), step.outputMask);
        EXPECT_EQ(read("selOutputChanMask"), step.outputSelection);
        const auto inputAudio = static_cast<UInt32>(std::strlen(step.inputMask));
        EXPECT_EQ(t().getPlugHALID(true, 1, 0, 0, inputAudio), "{dfee4d50-6879-11da-9dfa-000a9567373a}");
    }
}

}  // namespace

// The steps of a claim after the register spaces are read: the rate lists, the second output stream and the
// channel maps. The stream model is scripted here through the transporter's own operations.
#include <vector>

#include "KsvTransporterFixture.h"
#include "MacErrors.h"

using namespace fwsim;

namespace {

class ScriptedStreams : public CGenericTransporter {
public:
    using CGenericTransporter::CGenericTransporter;

    OSStatus GetSFCListByClockType(bool internalClock, bool input, UInt32 stream,
                                   std::vector<UInt32>& list) override {
        if (internalClock ? failInternal : failExternal) return kFWBusyErr;
        return CGenericTransporter::GetSFCListByClockType(internalClock, input, stream, list);
    }
    OSStatus GetMaxIsochChannels(bool, UInt32* count) override {
        *count = outputChannels;
        return noErr;
    }
    OSStatus Use2ndIsochChannel(bool use2nd) override {
        calls.push_back(use2nd);
        return noErr;
    }

    bool failInternal = false;
    bool failExternal = false;
    UInt32 outputChannels = 0;
    std::vector<bool> calls;
};

class ClaimSteps : public KsvTransporterFixture {
protected:
    ScriptedStreams& make() {
        m_scripted.reset();  // before the network it was made on goes
        start();
        m_scripted = std::make_unique<ScriptedStreams>(sim().bus(), sim().node(1), nullptr, nullptr);
        return *m_scripted;
    }
    void TearDown() override { m_scripted.reset(); }

private:
    std::unique_ptr<ScriptedStreams> m_scripted;
};

}  // namespace

// The device's layout has two output ports: with one of them in use the MIDI stays where it is; with both, it
// goes to the first; with neither, to the second.
TEST_F(ClaimSteps, OnALayoutOfTwoOutputPortsTheMidiMovesByHowManyCarrySequences) {
    struct Case {
        UInt32 outputChannels;
        std::vector<bool> calls;
    };
    const Case cases[] = {{0, {true}}, {1, {}}, {2, {false}}};
    for (const Case& c : cases) {
        ScriptedStreams& t = make();
        t.outputChannels = c.outputChannels;
        EXPECT_EQ(t.SetEnablerAddress(), noErr) << c.outputChannels;
        EXPECT_EQ(t.calls, c.calls) << c.outputChannels;
        EXPECT_TRUE(t.IsUnderControl()) << c.outputChannels;
    }
}

TEST_F(ClaimSteps, AFailedRateQueryGivesTheDeviceBackWithTheQuerysStatus) {
    for (bool internal : {true, false}) {
        ScriptedStreams& t = make();
        (internal ? t.failInternal : t.failExternal) = true;
        t.outputChannels = 2;
        EXPECT_EQ(t.SetEnablerAddress(), kFWBusyErr);
        EXPECT_FALSE(t.IsUnderControl());
        EXPECT_EQ(dev().enablerAddress(), ksv::kFreeEnablerAddress);
        EXPECT_TRUE(t.calls.empty());
    }
}

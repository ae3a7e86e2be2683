// Configurations the restorer could apply only in part are refused with 1021 before anything of the network
// changes: rates no stream can carry, a computer plug without a rate, devices at different rates, two plugs
// under one endpoint id, a NUL character anywhere in the text. After each refusal the network is as it was and the user can patch by hand. Patches
// that name no plug or run the wrong way are skipped, each with a trace line.
#include <string>
#include <vector>

#include "ApplicableConfiguration.h"
#include "ServiceNetworkFixture.h"

using namespace fwsim;

namespace tarn_test {
namespace {

// Replaces every occurrence (or only the first) of what with by.
std::string replaced(std::string text, const std::string& what, const std::string& by, bool all = true) {
    for (std::string::size_type at = text.find(what); at != std::string::npos; at = text.find(what, at + by.size())) {
        text.replace(at, what.size(), by);
        if (!all) break;
    }
    return text;
}

// The value of the n-th (0-based) occurrence of the attribute.
std::string attributeValue(const std::string& text, const std::string& attribute, int n) {
    std::string::size_type at = 0;
    for (int k = 0; k <= n; ++k) at = text.find(attribute + "=\"", at) + attribute.size() + 2;
    return text.substr(at, text.find('"', at) - at);
}

struct MalformedFile {
    const char* name;
    std::string (*make)(const std::string& configuration);
};

class RefusedApply : public ServiceNetworkFixture, public testing::WithParamInterface<MalformedFile> {
protected:
    void SetUp() override { start(SimNetwork::withComputerAnd(TestNode{.guid = kGuidA}, TestNode{.guid = kGuidB})); }
    ETarnCode apply(const std::string& text) {
        return failureOf([&] { service().setConfiguration(text, false, false, true); });
    }
};

TEST_P(RefusedApply, LeavesTheNetworkAsItWasAndAHandPatchSucceeds) {
    connectStudio();
    const std::string text = GetParam().make(configuration());
    const std::set<Connection> before = connections();
    const UInt32 rate = busManager().getSampleRate();
    const std::size_t computerOutputs = computer()->getNumPlugs(kOut, kPlugTypeAudio);
    const std::size_t computerInputs = computer()->getNumPlugs(kIn, kPlugTypeAudio);

    EXPECT_EQ(apply(text), 1021);

    EXPECT_EQ(connections(), before);
    EXPECT_EQ(busManager().getSampleRate(), rate);
    EXPECT_EQ(device(kGuidA)->getSampleRate(), rate);
    EXPECT_EQ(device(kGuidB)->getSampleRate(), rate);
    EXPECT_EQ(computer()->getNumPlugs(kOut, kPlugTypeAudio), computerOutputs);
    EXPECT_EQ(computer()->getNumPlugs(kIn, kPlugTypeAudio), computerInputs);
    // By hand: everything apart, then the computer to B and A to B again.
    service().disconnectAll();
    EXPECT_EQ(failureOf([&] { connectFromComputer(plug(device(kGuidB), kIn, kPlugTypeAudio, 2), "By hand"); }), 0);
    EXPECT_EQ(failureOf([&] {
                  plug(device(kGuidA), kOut, kPlugTypeAudio)->connect(plug(device(kGuidB), kIn, kPlugTypeAudio), false);
              }),
              0);
    EXPECT_EQ(connections().size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(
    Files, RefusedApply,
    testing::Values(
        MalformedFile{"ARateOf1",
                      [](const std::string& text) { return replaced(text, "SampleRate=\"48000\"", "SampleRate=\"1\""); }},
        MalformedFile{"ARateOf12345",
                      [](const std::string& text) { return replaced(text, "SampleRate=\"48000\"", "SampleRate=\"12345\""); }},
        MalformedFile{"ARateOf4294967295",
                      [](const std::string& text) {
                          return replaced(text, "SampleRate=\"48000\"", "SampleRate=\"4294967295\"");
                      }},
        MalformedFile{"ARateOf0", [](const std::string& text) { return replaced(text, "SampleRate=\"48000\"", "SampleRate=\"0\""); }},
        MalformedFile{"AnUnparsableRate",
                      [](const std::string& text) { return replaced(text, "SampleRate=\"48000\"", "SampleRate=\"fast\""); }},
        MalformedFile{"MixedRates",
                      [](const std::string& text) {
                          return replaced(text, "SampleRate=\"48000\"", "SampleRate=\"96000\"", false);
                      }},
        // XML has no NUL character: a text cut at one could read as another configuration than the file holds.
        MalformedFile{"ANulCharacterAfterTheDocument",
                      [](const std::string& text) { return text + std::string("\0<!-- more -->", 14); }},
        MalformedFile{"ANulCharacterInAName",
                      [](const std::string& text) {
                          return replaced(text, "nickName=\"", std::string("nickName=\"\0", 11), false);
                      }},
        MalformedFile{"TwoPlugsWithOneEndpointId",
                      [](const std::string& text) {
                          const std::string second = attributeValue(text, "uniqueStreamEndpointID", 1);
                          return replaced(text, "\"" + second + "\"", "\"" + attributeValue(text, "uniqueStreamEndpointID", 0) + "\"");
                      }}),
    [](const testing::TestParamInfo<MalformedFile>& tested) { return std::string(tested.param.name); });

TEST_F(RefusedApply, PatchesToNoPlugOrTheWrongWayAreSkippedWithATraceLine) {
    connectStudio();
    std::string text = configuration();
    const std::string output = attributeValue(text, "srcEndPointLocator", 0);
    const std::string input = attributeValue(text, "destEndPointLocator", 0);
    text = replaced(text, "</Connections>",
                    "<Patch srcEndPointLocator=\"" + output + "\" destEndPointLocator=\"{nowhere}\"/>"
                    "<Patch srcEndPointLocator=\"" + input + "\" destEndPointLocator=\"" + output + "\"/></Connections>");
    const std::set<Connection> studio = connections();

    testing::internal::CaptureStdout();
    const ETarnCode code = apply(text);
    const std::string printed = testing::internal::GetCapturedStdout();

    EXPECT_EQ(code, 0);
    EXPECT_EQ(connections().size(), studio.size());
    EXPECT_NE(printed.find("skipping the patch from '" + output + "' to '{nowhere}': no plug has that endpoint id"),
              std::string::npos);
    EXPECT_NE(printed.find("skipping the patch from '" + input + "' to '" + output +
                           "': it does not run from an output to an input"),
              std::string::npos);
}

// Rates must agree only where connections join devices: a device the network leaves out (nothing connects it to
// the others) keeps its own rate and the rest is restored; devices joined by a patch at two rates are refused,
// the reason naming both.
class RatesOfJoinedDevices : public ServiceNetworkFixture {
protected:
    void SetUp() override {
        start(SimNetwork::withComputerAnd(TestNode{.guid = kGuidA}, TestNode{.guid = kGuidB}, TestNode{.guid = kGuidC}));
    }
};

TEST_F(RatesOfJoinedDevices, ADeviceNothingJoinsKeepsItsOwnRate) {
    connectStudio();
    device(kGuidC)->setSampleRate(96000);
    const std::string text = configuration();
    const std::set<Connection> studio = connections();
    service().disconnectAll();
    device(kGuidC)->setSampleRate(48000);
    std::string why;
    EXPECT_TRUE(VelmorTarn::isApplicableConfiguration(text, why)) << why;

    EXPECT_EQ(failureOf([&] { service().setConfiguration(text, false, false, true); }), 0);

    EXPECT_EQ(connections(), studio);
    EXPECT_EQ(device(kGuidA)->getSampleRate(), 48000u);
    EXPECT_EQ(device(kGuidB)->getSampleRate(), 48000u);
    EXPECT_EQ(device(kGuidC)->getSampleRate(), 96000u);
}

TEST_F(RatesOfJoinedDevices, DevicesAPatchJoinsAtTwoRatesAreRefusedByName) {
    connectStudio();
    device(kGuidC)->setSampleRate(96000);
    std::string text = configuration();
    // C's first output patched to A's first input, as a person's file could do: C runs at 96 kHz, A at 48 kHz.
    std::vector<unsigned int> outputs;
    device(kGuidC)->getPlugIds(kOut, kPlugTypeAudio, outputs);
    const std::string output = device(kGuidC)->getPlug(kOut, kPlugTypeAudio, outputs.front())->getUniqueStreamEndpointId();
    const std::string input = plug(device(kGuidA), kIn, kPlugTypeAudio)->getUniqueStreamEndpointId();
    text = replaced(text, "</Connections>",
                    "<Patch srcEndPointLocator=\"" + output + "\" destEndPointLocator=\"" + input + "\"/></Connections>");
    const std::set<Connection> before = connections();

    std::string why;
    EXPECT_FALSE(VelmorTarn::isApplicableConfiguration(text, why));
    EXPECT_NE(why.find("the device Tarn Test Node (4c7e150000000003) runs at 96000 Hz"), std::string::npos) << why;
    EXPECT_NE(why.find("(4c7e150000000001), which connections join to it, runs at 48000 Hz"), std::string::npos) << why;
    EXPECT_EQ(failureOf([&] { service().setConfiguration(text, false, false, true); }), 1021);
    EXPECT_EQ(connections(), before);
    EXPECT_EQ(device(kGuidC)->getSampleRate(), 96000u);
}

}  // namespace
}  // namespace tarn_test

// The names a configuration gives the devices, as the devices keep them: a configuration applied by the service
// (as every program applies one: the menu application's load, the patchbay's Apply, the connection manager's
// presets) writes each device's nickname from the file into the device's own memory, whatever its family, names
// beyond ASCII and beyond Mac Roman included; a template leaves every device its own name, and so does an apply
// that fails. A device keeps so many bytes of a name: a longer one, whether a program names the device or a file
// does, is kept up to its last whole character (never part of a character, nor a letter without its accent), and
// the service says which names it shortened. What each device keeps is read off the simulated device
// (SimulatedDeviceNames.h).
#include <map>
#include <string>
#include <vector>

#include "DeviceFamilies.h"
#include "FailureOf.h"
#include "GuidText.h"
#include "MacErrors.h"
#include "NicknameCases.h"
#include "RenamedConfiguration.h"
#include "ServiceNetworkFixture.h"
#include "SimulatedDeviceNames.h"

using namespace fwsim;

namespace tarn_test {
namespace {

// A concert hall's names, as the file holds them (UTF-8): two of Mac Roman's letters beyond ASCII, one beyond Mac
// Roman.
const std::string kStage = "B\xC3\xBChne S\xC3\xBC" "d";
const std::string kRack = "Rack B \xE2\x80\x93 S\xC3\xBC" "d";
const std::string kHall = "Sal\xC4\x83 Mare";

class NamesOnTheNetwork : public ServiceNetworkFixture {
protected:
    // The network's configuration once the first device sends the second its audio and its word clock; empty where
    // either is missing.
    std::string configurationOfASendingToB() {
        VelmorTarn::ITarnDevice* a = device(kGuidA);
        VelmorTarn::ITarnDevice* b = device(kGuidB);
        EXPECT_NE(a, nullptr);
        EXPECT_NE(b, nullptr);
        if (a == nullptr || b == nullptr) return {};
        plug(a, kOut, kPlugTypeAudio)->connect(plug(b, kIn, kPlugTypeAudio), false);
        plug(a, kOut, kPlugTypeWordClock)->connect(plug(b, kIn, kPlugTypeWordClock), false);
        return configuration();
    }
};

class RestoredNames : public NamesOnTheNetwork, public testing::WithParamInterface<TwoOfAFamily> {
protected:
    ETarnCode apply(const std::string& text, bool asTemplate) {
        return failureOf([&] { service().setConfiguration(text, asTemplate, false, true); });
    }
    std::string kept(UInt64 guid) {
        const std::map<UInt64, std::string> names = nicknamesOnTheDevices(net());
        const auto found = names.find(guid);
        return found == names.end() ? "(no name kept)" : found->second;
    }
};

TEST_P(RestoredNames, AConfigurationNamesTheDevicesAndATemplateLeavesThemTheirOwn) {
    start(GetParam().network());
    const std::string saved = configurationOfASendingToB();
    ASSERT_FALSE(saved.empty());

    ASSERT_EQ(apply(renamed(saved, {{kGuidA, kRack}, {kGuidB, kHall}}), false), 0);
    EXPECT_EQ(kept(kGuidA), kRack);
    EXPECT_EQ(kept(kGuidB), kHall);

    // Applied as a template, the same text with other names names no device.
    ASSERT_EQ(apply(renamed(saved, {{kGuidA, kStage}, {kGuidB, kStage}}), true), 0);
    EXPECT_EQ(kept(kGuidA), kRack);
    EXPECT_EQ(kept(kGuidB), kHall);

    // The network's own configuration gives each device back the name it keeps.
    const std::string now = configuration();
    EXPECT_NE(now.find("nickName=\"" + kRack + "\""), std::string::npos) << now;
    EXPECT_NE(now.find("nickName=\"" + kHall + "\""), std::string::npos) << now;
}

// The bytes of a nickname the devices of a family keep, as their memory holds it: a KSV's name record has 31 text
// bytes; the HB7 family's 32-byte field holds a name and the NUL that ends it; the VTR08's 32-byte field is filled
// whole.
std::size_t bytesKept(const TwoOfAFamily& family) { return std::string(family.family) == "S200 VTR08s" ? 32 : 31; }

// Each case of the family's limit, named by a program through the enabler (the transporter's nickname property).
TEST_P(RestoredNames, ANameTypedIsKeptUpToItsLastWholeCharacter) {
    start(GetParam().network());
    VelmorTarn::ITarnDevice* a = device(kGuidA);
    ASSERT_NE(a, nullptr);
    for (const NicknameCase& c : nicknameCasesAt(bytesKept(GetParam()))) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(a->setNameString(VelmorTarn::kNameStringNickName, c.name), 0);
        EXPECT_EQ(kept(kGuidA), c.kept);
    }
}

// Unicode's characters of several code points (joined emoji, flags, letters with points or stacked marks, Hangul
// jamo, Thai SARA AM, Arabic shadda and number signs, a joiner after a letter, Devanagari conjuncts), the family's
// limit falling at every byte of each: the device's memory holds each character whole or not at all.
TEST_P(RestoredNames, ACharacterOfSeveralCodePointsIsKeptWholeOrLeftOut) {
    start(GetParam().network());
    VelmorTarn::ITarnDevice* a = device(kGuidA);
    ASSERT_NE(a, nullptr);
    for (const NicknameCase& c : characterCasesAt(bytesKept(GetParam()))) {
        EXPECT_EQ(a->setNameString(VelmorTarn::kNameStringNickName, c.name), 0) << c.what;
        EXPECT_EQ(kept(kGuidA), c.kept) << c.what;
    }
}

// Each case of the family's limit in a configuration, two at a time (one for each device): the devices keep the
// names up to their last whole character, and the service names those it shortened, by GUID, with both names.
TEST_P(RestoredNames, AFilesNameIsKeptUpToItsLastWholeCharacterAndSaidToBeShortened) {
    start(GetParam().network());
    const std::string saved = configurationOfASendingToB();
    const std::vector<NicknameCase> cases = nicknameCasesAt(bytesKept(GetParam()));
    for (std::size_t i = 0; i < cases.size(); i += 2) {
        const NicknameCase& forA = cases[i];
        const NicknameCase& forB = cases[(i + 1) % cases.size()];
        SCOPED_TRACE(forA.what + " and " + forB.what);
        ASSERT_EQ(apply(renamed(saved, {{kGuidA, forA.name}, {kGuidB, forB.name}}), false), 0);
        EXPECT_EQ(kept(kGuidA), forA.kept);
        EXPECT_EQ(kept(kGuidB), forB.kept);
        std::vector<std::string> said;
        for (const VelmorTarn::ShortenedNickname& name : service().getShortenedNicknames())
            said.push_back(guidText(name.guid) + " \"" + name.given + "\" as \"" + name.kept + "\"");
        std::vector<std::string> shortened;
        if (!forA.fits()) shortened.push_back(guidText(kGuidA) + " \"" + forA.name + "\" as \"" + forA.kept + "\"");
        if (!forB.fits()) shortened.push_back(guidText(kGuidB) + " \"" + forB.name + "\" as \"" + forB.kept + "\"");
        EXPECT_EQ(said, shortened);
    }
}

// An apply that fails after the restore (here the input phase: the file joins a device to the computer for MIDI
// alone, so no device is the word-clock master) renames nobody: each device keeps the name it had.
TEST_P(RestoredNames, AnApplyThatFailsRenamesNobody) {
    start(GetParam().network());
    VelmorTarn::ITarnDevice* a = device(kGuidA);
    ASSERT_NE(a, nullptr);
    connectFromComputer(plug(a, kIn, kPlugTypeMIDI), "To A");
    connectToComputer(plug(a, kOut, kPlugTypeMIDI), "From A");
    const std::string text = renamed(configuration(), {{kGuidA, kRack}, {kGuidB, kHall}});
    const std::map<UInt64, std::string> before = nicknamesOnTheDevices(net());
    service().disconnectAll();

    EXPECT_EQ(apply(text, false), kIOReturnNoSpace);
    EXPECT_EQ(nicknamesOnTheDevices(net()), before);
    EXPECT_TRUE(service().getShortenedNicknames().empty());
}

// A device that keeps no name of the user's: a test node has no name register, and its transporter answers that it
// took a name it does not keep. A file's names for two test nodes (one short, one that would fill a VTR08's 32
// bytes) are kept by neither: each keeps the name its configuration ROM gives it, which the network's own
// configuration (what a program then saves) carries, and the service says so of both, with the name each keeps. The
// KSV beside them keeps the file's name in its memory and is not named.
using NamesOfTestNodes = NamesOnTheNetwork;

TEST_F(NamesOfTestNodes, AreSaidNotToBeKeptWithTheNamesTheNodesKeep) {
    constexpr UInt64 kKsv = 0x4C7E15F000070001ull;
    const std::string kBeat = "Nh\xE1\xBB\x8Bp A";  // "Nhịp A", 8 bytes
    // "Ca sĩ đêm nay – 👩‍🎤" (a woman singer: two emoji joined), 32 bytes.
    const std::string kSinger =
        "Ca s\xC4\xA9 \xC4\x91\xC3\xAAm nay \xE2\x80\x93 \xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x8E\xA4";
    start(SimNetwork::withComputerAnd(TestNode{.guid = kGuidA, .modelName = "Tarn Test Node A"},
                                      TestNode{.guid = kGuidB, .modelName = "Tarn Test Node B"},
                                      KsvDevice{.guid = kKsv}));
    const std::string text = renamed(configurationOfASendingToB(), {{kGuidA, kBeat}, {kGuidB, kSinger}, {kKsv, kHall}});

    ASSERT_EQ(failureOf([&] { service().setConfiguration(text, false, false, true); }), 0);

    std::vector<std::string> said;
    for (const VelmorTarn::ShortenedNickname& name : service().getShortenedNicknames())
        said.push_back(guidText(name.guid) + " \"" + name.given + "\" as \"" + name.kept + "\"");
    EXPECT_EQ(said, (std::vector<std::string>{guidText(kGuidA) + " \"" + kBeat + "\" as \"Tarn Test Node A\"",
                                              guidText(kGuidB) + " \"" + kSinger + "\" as \"Tarn Test Node B\""}));
    EXPECT_EQ(nicknamesOnTheDevices(net())[kKsv], kHall);
    const std::string now = configuration();
    EXPECT_NE(now.find("nickName=\"Tarn Test Node A\""), std::string::npos) << now;
    EXPECT_NE(now.find("nickName=\"Tarn Test Node B\""), std::string::npos) << now;
    EXPECT_EQ(now.find(kSinger), std::string::npos) << now;
}

INSTANTIATE_TEST_SUITE_P(EachFamily, RestoredNames, testing::ValuesIn(twoOfEachFamily()),
                         [](const auto& param) { return testNameOf(param.param.family); });

}  // namespace
}  // namespace tarn_test

// Default plug names and numbered module names, cut to their buffers.
#include <gtest/gtest.h>

#include "ModelBuilder.h"

namespace patchbay_test {
namespace {

struct NamingCase {
    const char* name;
    std::uint32_t elementType;
    std::string module;
    std::uint32_t number;
    std::vector<std::string> expected;  // audio in 1, audio in 2, MIDI in 1, MIDI out 1, module name
};

class PatchbayPlugNames : public testing::TestWithParam<NamingCase> {};

TEST_P(PatchbayPlugNames, NamesEveryPlugAndNumbersTheModule) {
    const NamingCase& c = GetParam();
    std::unique_ptr<CTarnNodeList> list(MakeNode({.guid = 1, .module = c.module, .audioIn = {{}, {}},
                                                  .midiIn = {{}}, .midiOut = {{}}, .elementType = c.elementType}));
    list->GetMIDINode()->GetMIDIIn(0)->SetPlugName(DupXMLstr("old"));
    CTarnAppMgr::SetOriginalPlugName(list.get(), c.number);
    CTarnAudioNode& audio = *list->GetAudioNode();
    CTarnMIDINode& midi = *list->GetMIDINode();
    auto text = [](const char* t) { return t ? std::string(t) : std::string("(none)"); };
    const std::vector<std::string> names{text(audio.GetAudioIn(0)->GetPlugName()), text(audio.GetAudioIn(1)->GetNickname()),
                                         text(midi.GetMIDIIn(0)->GetPlugName()), text(midi.GetMIDIOut(0)->GetNickname()),
                                         text(list->GetModuleName())};
    EXPECT_EQ(names, c.expected);
}

const std::string kLong(255, 'M');

INSTANTIATE_TEST_SUITE_P(
    Cases, PatchbayPlugNames,
    testing::Values(
        NamingCase{"ComputerAlone", 0, "X", 0, {"Audio In1", "Audio In2", "X:1", "X:1", "X"}},
        NamingCase{"ComputerSecond", 0, "X", 1, {"Audio In1", "Audio In2", "X 2:1", "X 2:1", "X 2"}},
        NamingCase{"DeviceKeepsAudioNames", 2, "Rack", 2, {"(none)", "(none)", "Rack 3:1", "Rack 3:1", "Rack 3"}},
        NamingCase{"LongModuleIsCut", 2, kLong, 1, {"(none)", "(none)", kLong, kLong, kLong}}),
    [](const testing::TestParamInfo<NamingCase>& param) { return std::string(param.param.name); });

TEST(PatchbayPlugNamesSource, TheCardModelTakesItsSubModuleName) {
    std::unique_ptr<CTarnNodeList> list(MakeNode({.guid = 1, .module = "Card", .midiIn = {{}}}));
    list->SetModelID(DupXMLstr("1048591"));
    list->SetSubModuleName(DupXMLstr("Mode B"));
    CTarnAppMgr::SetOriginalPlugName(list.get(), 0);
    EXPECT_STREQ(list->GetMIDINode()->GetMIDIIn(0)->GetPlugName(), "Mode B:1");
}

TEST(PatchbayKind, ModuleNameContainsTheText) {
    std::unique_ptr<CTarnNodeList> list(MakeNode({.guid = 1, .module = "KSV HB7"}));
    EXPECT_TRUE(CTarnAppMgr::chkKindKSV(list.get(), "HB7"));
    EXPECT_FALSE(CTarnAppMgr::chkKindKSV(list.get(), "ZK16"));
    EXPECT_FALSE(CTarnAppMgr::chkKindKSV(nullptr, "HB7"));
    std::uint32_t master = 7;
    list->GetAudioNode()->GetWClkNode()->SetMaster(true);
    EXPECT_EQ(CTarnAppMgr::IsWordClockMaster(list->GetAudioNode(), &master), 0);
    EXPECT_EQ(master, 1u);
}

}  // namespace
}  // namespace patchbay_test

// Default plug names and numbered module names, cut to their buffers.
#include <gtest/gtest.h>

#include "ModelBuilder.h"

namespace patchbay_test {
namespace {

// The number counts from zero: 0 leaves the module name as it is, and n above 0 appends n + 1, so
// 1 gives "X 2". The MIDI plug names are built from the resulting module name.
struct NamingCase {
    const char* name;
    // With 0 the audio plugs get default names; with 2 they are left without any.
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
    // A name already on the plug, to show that it is replaced and not kept.
    list->GetMIDINode()->GetMIDIIn(0)->SetPlugName(DupXMLstr("old"));
    CTarnAppMgr::SetOriginalPlugName(list.get(), c.number);
    CTarnAudioNode& audio = *list->GetAudioNode();
    CTarnMIDINode& midi = *list->GetMIDINode();
    // A missing name is a null pointer, from which a string must not be built. The substitute lets
    // it be compared in the same list as the others.
    auto text = [](const char* t) { return t ? std::string(t) : std::string("(none)"); };
    // Some entries read the plug name and others the nickname, so both fields are checked for the
    // audio and the MIDI plugs.
    const std::vector<std::string> names{text(audio.GetAudioIn(0)->GetPlugName()), text(audio.GetAudioIn(1)->GetNickname()),
                                         text(midi.GetMIDIIn(0)->GetPlugName()), text(midi.GetMIDIOut(0)->GetNickname()),
                                         text(list->GetModuleName())};
    EXPECT_EQ(names, c.expected);
}

// With number 1 the full module name would be 257 characters and the MIDI name 259. Both are cut
// to 255, which drops the " 2" and the ":1" and leaves just these letters.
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
    // This model ID makes the sub-module name the base of the plug name. By the module name the
    // plug would be "Card:1".
    list->SetModelID(DupXMLstr("1048591"));
    list->SetSubModuleName(DupXMLstr("Mode B"));
    CTarnAppMgr::SetOriginalPlugName(list.get(), 0);
    EXPECT_STREQ(list->GetMIDINode()->GetMIDIIn(0)->GetPlugName(), "Mode B:1");
}

// A device numbered again (its name read from a document, or numbered at an earlier read of the network) keeps
// one number: the one it gets now. A model whose own name ends in a number keeps it.
struct RenumberCase {
    const char* name;
    std::string module;
    // The model's own name, against which a number at the end of the module name is judged; null
    // leaves it unset on the list.
    const char* subModule;
    std::uint32_t number;
    std::string module2;  // the module name after the numbering, also after a second one
    std::string midi;     // its first MIDI input
};

// Found by googletest through the namespace of RenumberCase, so it has to stay in that namespace.
// It prints the case name in place of the raw bytes of the struct.
void PrintTo(const RenumberCase& c, std::ostream* os) { *os << c.name; }

class PatchbayRenumbering : public testing::TestWithParam<RenumberCase> {};

TEST_P(PatchbayRenumbering, NumbersADeviceOnce) {
    const RenumberCase& c = GetParam();
    std::unique_ptr<CTarnNodeList> list(MakeNode({.guid = 1, .module = c.module, .midiIn = {{}}}));
    if (c.subModule != nullptr) list->SetSubModuleName(DupXMLstr(c.subModule));
    // The second round starts from the name the first one wrote. Appending without looking would
    // turn "KSV Device 2" into "KSV Device 2 2".
    for (int round = 1; round <= 2; ++round) {
        CTarnAppMgr::SetOriginalPlugName(list.get(), c.number);
        EXPECT_STREQ(list->GetModuleName(), c.module2.c_str()) << "round " << round;
        EXPECT_STREQ(list->GetMIDINode()->GetMIDIIn(0)->GetPlugName(), c.midi.c_str()) << "round " << round;
    }
}

// "ZK16 2" with model name "ZK16" and number 2 loses its old " 2" and becomes "ZK16 3". "Desk 2"
// is itself the model name, so its 2 stays and the result is "Desk 2 2". "02" does not count as a
// device number and is kept as part of the name. Number 0 changes nothing, even where the name
// already ends in a number. "Motif 2" does not begin with its model name "WV9", yet it is not
// given the same 2 again.
INSTANTIATE_TEST_SUITE_P(
    Cases, PatchbayRenumbering,
    testing::Values(RenumberCase{"SecondOfItsModel", "KSV Device", "KSV Device", 1, "KSV Device 2", "KSV Device 2:1"},
                    RenumberCase{"ReadNumbered", "KSV Device 2", "KSV Device", 1, "KSV Device 2", "KSV Device 2:1"},
                    RenumberCase{"NumberedAnew", "ZK16 2", "ZK16", 2, "ZK16 3", "ZK16 3:1"},
                    RenumberCase{"FirstKeepsItsName", "ZK16 2", "ZK16", 0, "ZK16 2", "ZK16 2:1"},
                    RenumberCase{"ModelNameEndsInANumber", "Desk 2", "Desk 2", 1, "Desk 2 2", "Desk 2 2:1"},
                    RenumberCase{"ReadModelNameEndingInANumber", "Desk 2 2", "Desk 2", 1, "Desk 2 2", "Desk 2 2:1"},
                    RenumberCase{"NotADeviceNumber", "KSV Device 02", "KSV Device", 1, "KSV Device 02 2",
                                 "KSV Device 02 2:1"},
                    RenumberCase{"HostsName", "Motif", nullptr, 1, "Motif 2", "Motif 2:1"},
                    RenumberCase{"HostsNameRead", "Motif 2", "WV9", 1, "Motif 2", "Motif 2:1"}),
    [](const testing::TestParamInfo<RenumberCase>& param) { return std::string(param.param.name); });

TEST(PatchbayKind, ModuleNameContainsTheText) {
    std::unique_ptr<CTarnNodeList> list(MakeNode({.guid = 1, .module = "KSV HB7"}));
    EXPECT_TRUE(CTarnAppMgr::chkKindKSV(list.get(), "HB7"));
    EXPECT_FALSE(CTarnAppMgr::chkKindKSV(list.get(), "ZK16"));
    // A null node list gives false and is not read.
    EXPECT_FALSE(CTarnAppMgr::chkKindKSV(nullptr, "HB7"));
    // Starts at a value that is neither answer, so the 1 below shows that the call stored it. The
    // return value 0 is not the answer, as it comes back for a node that is master.
    std::uint32_t master = 7;
    list->GetAudioNode()->GetWClkNode()->SetMaster(true);
    EXPECT_EQ(CTarnAppMgr::IsWordClockMaster(list->GetAudioNode(), &master), 0);
    EXPECT_EQ(master, 1u);
}

}  // namespace
}  // namespace patchbay_test

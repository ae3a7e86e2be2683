/*
 * Checks how a channel map turns a type mask and a selection mask into channel lists per type, and
 * how it builds the strings back. The first tests drive standalone maps through parsing, selection
 * by mask and by count, and layouts that shrink and grow. The later ones build a map over a fake
 * device, whose properties and plug counts decide what the constructor finds, and whose record of
 * writes shows which changes go back to the device. Equality is checked against the masks a map
 * has stored and the device it belongs to, not against the strings it builds.
 */
#include "ChannelMap.h"

#include "InterfaceStubs.h"

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace {

// A device as the enabler presents it: named HAL properties (a missing one throws the enabler's 1016) and the
// plug count of each direction.
class FakeDevice : public tarn_test::StubTarnDevice {
public:
    std::string getNameString(unsigned int) override { return "FakeDevice"; }
    // Only plug type 0 has plugs here. Destination plugs count as inputs, so a map built as an
    // input map sees inputPlugs and an output map sees outputPlugs.
    UInt32 getNumPlugs(bool isDst, UInt32 type) override {
        if (plugsFail) throw ETarnCode{1010};
        return type == 0 ? (isDst ? inputPlugs : outputPlugs) : 0;
    }
    OSStatus getHALProperty(const std::string& name, std::string& value) override {
        const auto found = properties.find(name);
        if (found == properties.end()) throw ETarnCode{1016};
        value = found->second;
        return noErr;
    }
    // A write is recorded but not put into properties, so a later read still returns the old
    // value.
    bool setHALProperty(const std::string& name, const std::string& value) override {
        writes.emplace_back(name, value);
        return true;
    }

    std::map<std::string, std::string> properties;
    UInt32 inputPlugs = 0;
    UInt32 outputPlugs = 0;
    bool plugsFail = false;
    std::vector<std::pair<std::string, std::string>> writes;
};

struct Chan {
    unsigned seqId;
    bool selected;
    bool operator==(const Chan&) const = default;
};

// Copies out the two compared fields so that whole lists can be matched with one EXPECT_EQ. The
// type must be present in the map, because the lookup throws EInvalidChanType for a missing one.
std::vector<Chan> channelsOf(ChannelMap& map, char type) {
    std::vector<Chan> out;
    for (const ChannelMap::Channel& c : map.getChanContainerForType(type)) out.push_back({c.seqId, c.selected});
    return out;
}

// The map goes on using the device after construction, for instance to write a changed selection,
// so the device has to outlive it.
ChannelMap outputMap(FakeDevice& device) {
    return ChannelMap(false, &device, "audioOutputChanMask", "selOutputChanMask", "outputConnectionOrder");
}

// GoogleTest supports one stdout capture at a time, so the action must not start another.
std::string captured(const std::function<void()>& action) {
    testing::internal::CaptureStdout();
    action();
    return testing::internal::GetCapturedStdout();
}

}  // namespace

TEST(ChannelMap, MasksParseIntoChannelsAndBuildBack) {
    struct Case {
        const char* order;
        const char* typeMask;
        const char* selMask;
        std::vector<Chan> audio;
        const char* builtTypes;
        const char* builtSel;
        // One past the last selected position in the built selection string, or 0 with nothing
        // selected. With order A and masks AMAM and -XXX, the selected channel has seqId 2 but
        // stands second among the A channels, so the range is 2 and not 3.
        unsigned range;
    };
    // A channel's seqId is its position in the type mask, and the shorter mask ends the walk: AAAA
    // with XX gives two channels. '1', 'x' and 'X' all select, and building writes each of them as
    // 'X'. Building goes type by type in the order string, so AMAM with order MA comes back as
    // MMAA, with the selection regrouped from X-X- to --XX.
    const Case cases[] = {
        {"A", "AAAA", "X-X-", {{0, true}, {1, false}, {2, true}, {3, false}}, "AAAA", "X-X-", 3},
        {"A", "AAAA", "XX", {{0, true}, {1, true}}, "AA", "XX", 2},
        {"A", "AAAA", "1x-X", {{0, true}, {1, true}, {2, false}, {3, true}}, "AAAA", "XX-X", 4},
        {"A", "AAAA", "----", {{0, false}, {1, false}, {2, false}, {3, false}}, "AAAA", "----", 0},
        // Only types in the order string are walked.
        {"A", "AMAM", "-XXX", {{0, false}, {2, true}}, "AA", "-X", 2},
        {"MA", "AMAM", "X-X-", {{0, true}, {2, true}}, "MMAA", "--XX", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.order) + " " + c.typeMask + " " + c.selMask);
        ChannelMap map(c.order);
        map.parseChanMaskFromStrings(c.typeMask, c.selMask);
        EXPECT_EQ(channelsOf(map, 'A'), c.audio);
        EXPECT_EQ(map.buildChannelTypeMaskString(), c.builtTypes);
        EXPECT_EQ(map.buildChannelSelMaskString(), c.builtSel);
        EXPECT_EQ(map.getSelChannelRange(), c.range);
    }
}

TEST(ChannelMap, TheStoredMasksAreTheStringsPassedIn) {
    ChannelMap longer("A");
    longer.parseChanMaskFromStrings("AAAA", "XX");
    ChannelMap shorter("A");
    shorter.parseChanMaskFromStrings("AA", "XX");
    EXPECT_EQ(longer.buildChannelTypeMaskString(), shorter.buildChannelTypeMaskString());
    // Both maps hold two selected channels and build AA, but one stored AAAA and the other AA, and
    // equality goes by the stored strings.
    EXPECT_FALSE(longer == shorter);
    ChannelMap same("A");
    same.parseChanMaskFromStrings("AAAA", "XX");
    EXPECT_TRUE(longer == same);
}

TEST(ChannelMap, ParsingTheSameStringsAgainLeavesTheChannels) {
    ChannelMap map("A");
    map.parseChanMaskFromStrings("AAAA", "XXXX");
    map.setChannelSelMask("-");
    // The strings match the stored ones, so the parse leaves the channels alone and the deselected
    // first channel survives. Code that wants to reset a selection cannot do it by parsing the
    // same masks again.
    map.parseChanMaskFromStrings("AAAA", "XXXX");
    EXPECT_EQ(map.buildChannelSelMaskString(), "-XXX");
    // One differing character in the selection mask is enough for a full parse, which also
    // overwrites the earlier deselection.
    map.parseChanMaskFromStrings("AAAA", "XXX-");
    EXPECT_EQ(map.buildChannelSelMaskString(), "XXX-");
}

TEST(ChannelMap, SelectionMaskSetsChannelsInWalkOrderUntilItRunsOut) {
    ChannelMap map("A");
    map.parseChanMaskFromStrings("AAAA", "----");
    // A mask shorter than the channel list changes just the channels it reaches; the other three
    // keep their state.
    const std::string out = captured([&] { map.setChannelSelMask("X"); });
    EXPECT_EQ(map.buildChannelSelMaskString(), "X---");
    EXPECT_EQ(out, "ChannelMap::setChannelSelMask X\n");
    // Six characters for four channels: '-', '1', '-' and 'x' are used and the last two are
    // ignored, which gives -X-X.
    map.setChannelSelMask("-1-x-X");
    EXPECT_EQ(map.buildChannelSelMaskString(), "-X-X");
}

TEST(ChannelMap, TransporterFillsAMapByCountAllSelected) {
    ChannelMap map("A");
    const std::string out = captured([&] {
        map.setMaxChanCount('A', 8);
        map.setSelChanCount('A', 8);
    });
    // Compares just the first line of the trace, so whatever setSelChanCount prints after it does
    // not matter here.
    EXPECT_EQ(out.substr(0, out.find('\n') + 1), "ChannelMap::setMaxChanCount A 8\n");
    EXPECT_EQ(map.buildChannelTypeMaskString(), "AAAAAAAA");
    EXPECT_EQ(map.buildChannelSelMaskString(), "XXXXXXXX");
    EXPECT_EQ(map.getSelChannelRange(), 8u);
    // Channels made by count have seqId 0 throughout, unlike parsed ones, whose seqId is their
    // mask position.
    EXPECT_EQ(channelsOf(map, 'A'), std::vector<Chan>(8, Chan{0, true}));

    map.setMaxChanCount('A', 3);
    EXPECT_EQ(map.buildChannelSelMaskString(), "XXX");
    // Growing with the plain setter adds the two new channels deselected, although the channels
    // dropped from those places had been selected.
    map.setMaxChanCount('A', 5);
    EXPECT_EQ(map.buildChannelSelMaskString(), "XXX--");
    map.setSelChanCount('A', 1);
    EXPECT_EQ(map.getSelChanCount('A'), 1u);
    EXPECT_EQ(map.getMaxChanCount('A'), 5u);

    // A count of 0 empties the type but keeps it in the map: the next call returns 0, where a type
    // that was never added would throw.
    map.setMaxChanCount('A', 0);
    EXPECT_EQ(map.getMaxChanCount('A'), 0u);
    EXPECT_EQ(map.getSelChannelRange(), 0u);
}

// A layout that grows with the device: the channels gained are selected, as at a claim; those kept keep their
// selection; a type not there yet gains every channel.
TEST(ChannelMap, ALayoutThatGrowsSelectsTheChannelsItGains) {
    ChannelMap map("AM");
    map.setMaxChanCountSelectingGained('A', 2);
    EXPECT_EQ(map.buildChannelSelMaskString(), "XX");
    map.setChannelSelMask("-X");
    map.setMaxChanCountSelectingGained('A', 5);
    EXPECT_EQ(map.buildChannelSelMaskString(), "-XXXX");
    map.setMaxChanCountSelectingGained('A', 3);
    EXPECT_EQ(map.buildChannelSelMaskString(), "-XX");
    // The plain setter adds both M channels deselected. The selecting call that follows asks for
    // the same count, gains nothing and so must not select them.
    map.setMaxChanCount('M', 2);
    map.setMaxChanCountSelectingGained('M', 2);
    EXPECT_EQ(map.buildChannelSelMaskString(), "-XX--");
}

// A layout that shrinks and grows back (a rate with less room, then the rate before): the channels it gains back come
// back as they were, a deselected one deselected; those it never had come selected. A layout set anew forgets.
TEST(ChannelMap, ALayoutThatGrowsBackGivesItsChannelsTheSelectionTheyHad) {
    ChannelMap map("A");
    map.setMaxChanCountSelectingGained('A', 6);
    map.setChannelSelMask("X-XX-X");
    map.setMaxChanCountSelectingGained('A', 2);
    EXPECT_EQ(map.buildChannelSelMaskString(), "X-");
    // Changes the channels still present: the second one, deselected before the layout shrank, is
    // now selected and has to stay so when the layout grows.
    map.setChannelSelMask("XX");
    map.setMaxChanCountSelectingGained('A', 4);
    EXPECT_EQ(map.buildChannelSelMaskString(), "XXXX");
    // Channels 4 and 5 return as '-' and 'X' from the mask X-XX-X set while there were six;
    // channels 6 and 7 did not exist before and come selected.
    map.setMaxChanCountSelectingGained('A', 8);
    EXPECT_EQ(map.buildChannelSelMaskString(), "XXXX-XXX");
    map.setMaxChanCountSelectingGained('A', 3);
    map.setMaxChanCountSelectingGained('A', 5);
    EXPECT_EQ(map.buildChannelSelMaskString(), "XXXX-");

    // The plain setter drops what was remembered, so the fifth channel, deselected a moment ago,
    // comes back selected in the next growth.
    map.setMaxChanCount('A', 2);
    map.setMaxChanCountSelectingGained('A', 5);
    EXPECT_EQ(map.buildChannelSelMaskString(), "XXXXX");
}

TEST(ChannelMap, MissingTypesAndExcessiveCountsThrowAndChangeNothing) {
    // Naming a type in the order string does not create it; with no channels set up, each lookup
    // throws.
    ChannelMap empty("A");
    EXPECT_THROW(empty.getMaxChanCount('A'), ChannelMap::EInvalidChanType);
    EXPECT_THROW(empty.getSelChanCount('A'), ChannelMap::EInvalidChanType);
    EXPECT_THROW(empty.getChanContainerForType('A'), ChannelMap::EInvalidChanType);

    ChannelMap map("A");
    map.parseChanMaskFromStrings("AAAA", "X-X-");
    // Five is more than the four channels present. The refusal has to come before any channel is
    // touched, which the unchanged X-X- below confirms.
    EXPECT_THROW(map.setSelChanCount('A', 5), ChannelMap::EInvalidChanIndex);
    EXPECT_THROW(map.setSelChanCount('B', 1), ChannelMap::EInvalidChanType);
    EXPECT_EQ(map.buildChannelSelMaskString(), "X-X-");
}

TEST(ChannelMap, DebugListsEveryTypeAndChannel) {
    ChannelMap map("A");
    // M is added first and is missing from the order string, yet the listing shows it, after A.
    // The order string governs the built masks, not this listing.
    map.parseChanMaskCharacter('M', 7, true);
    map.parseChanMaskCharacter('A', 0, false);
    EXPECT_EQ(captured([&] { map.debug(); }),
              "Channel Type: A\n\tChannel - SeqId: 0 Connected: 0\n"
              "Channel Type: M\n\tChannel - SeqId: 7 Connected: 1\n");
}

TEST(ChannelMapOverDevice, ReadsTheMaskPropertiesWhenTheDeviceHasThem) {
    FakeDevice device;
    device.properties = {{"audioOutputChanMask", "AAAA"}, {"selOutputChanMask", "XX--"},
                         {"outputConnectionOrder", "A"}};
    // Nine plugs against a mask of four characters: the map has four channels, so the mask
    // properties win over the plug count.
    device.outputPlugs = 9;
    ChannelMap map = outputMap(device);
    EXPECT_EQ(channelsOf(map, 'A'), (std::vector<Chan>{{0, true}, {1, true}, {2, false}, {3, false}}));
    EXPECT_EQ(map.getSelChannelRange(), 2u);
    EXPECT_TRUE(device.writes.empty());
}

TEST(ChannelMapOverDevice, FallsBackToPlugCountPropertiesAndThenToThePlugCount) {
    struct Case {
        const char* what;
        bool isInput;
        std::map<std::string, std::string> properties;
        std::vector<Chan> audio;
        std::vector<Chan> monitor;  // empty: no 'M' type
        const char* builtSel;
    };
    // With eight output plugs this describes six audio channels at 0 to 5 and monitor channels
    // from 6 on. The cases below change or remove one entry at a time.
    const std::map<std::string, std::string> outputOld = {
        {"NumAudioOutput", "6"}, {"NumMonitorInputs", "2"}, {"FirstMonitorInput", "6"},
        {"MonitorInputsEnabled", "On"}};
    auto with = [&](const char* key, const char* value) {
        auto p = outputOld;
        p[key] = value;
        return p;
    };
    auto without = [&](const char* key) {
        auto p = outputOld;
        p.erase(key);
        return p;
    };
    const std::vector<Chan> sixSelected = {{0, true}, {1, true}, {2, true}, {3, true}, {4, true}, {5, true}};
    const std::vector<Chan> sixOfEight = {{0, true}, {1, true}, {2, true}, {3, true},
                                          {4, true}, {5, true}, {6, false}, {7, false}};
    std::vector<Chan> eightSelected;
    for (unsigned i = 0; i < 8; ++i) eightSelected.push_back({i, true});
    // With monitors On, plugs from FirstMonitorInput upward become selected M channels; otherwise
    // every plug is audio, and those below NumAudioOutput are selected. "six" reads as 0, so no
    // audio channel is selected. A first monitor of -3 lies below every plug, so all eight become
    // monitors although NumMonitorInputs says 2. One missing property gives up this whole scheme,
    // and the bare plug count then yields selected audio channels. The built mask shows no M
    // channels, as the order has no M.
    const Case cases[] = {
        {"monitors on", false, outputOld, sixSelected, {{6, true}, {7, true}}, "XXXXXX"},
        {"monitors off", false, with("MonitorInputsEnabled", "Off"), sixOfEight, {}, "XXXXXX--"},
        {"monitors 'on' is not On", false, with("MonitorInputsEnabled", "on"), sixOfEight, {}, "XXXXXX--"},
        {"audio count not a number", false, with("NumAudioOutput", "six"),
         {{0, false}, {1, false}, {2, false}, {3, false}, {4, false}, {5, false}}, {{6, true}, {7, true}},
         "------"},
        {"first monitor past the plugs", false, with("FirstMonitorInput", "100000000"), sixOfEight, {},
         "XXXXXX--"},
        {"negative first monitor", false, with("FirstMonitorInput", "-3"), {},
         {{0, true}, {1, true}, {2, true}, {3, true}, {4, true}, {5, true}, {6, true}, {7, true}}, ""},
        {"input", true, {{"NumAudioInput", "3"}}, {{0, true}, {1, true}, {2, true}, {3, false}}, {}, "XXX-"},
        {"monitor switch missing", false, without("MonitorInputsEnabled"), eightSelected, {}, "XXXXXXXX"},
        {"no properties at all", true, {}, {{0, true}, {1, true}, {2, true}, {3, true}}, {}, "XXXX"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeDevice device;
        device.properties = c.properties;
        device.inputPlugs = 4;
        device.outputPlugs = 8;
        ChannelMap map = c.isInput ? ChannelMap(true, &device, "audioInputChanMask", "selInputChanMask",
                                                "inputConnectionOrder")
                                   : outputMap(device);
        // An empty list stands for a type the map does not have, which shows as an exception
        // rather than as an empty container.
        if (c.audio.empty()) {
            EXPECT_THROW(map.getChanContainerForType('A'), ChannelMap::EInvalidChanType);
        } else {
            EXPECT_EQ(channelsOf(map, 'A'), c.audio);
        }
        if (c.monitor.empty()) {
            EXPECT_THROW(map.getChanContainerForType('M'), ChannelMap::EInvalidChanType);
        } else {
            EXPECT_EQ(channelsOf(map, 'M'), c.monitor);
        }
        EXPECT_EQ(map.buildChannelSelMaskString(), c.builtSel);
        EXPECT_TRUE(device.writes.empty());
    }
}

TEST(ChannelMapOverDevice, OldStyleTypeMaskCountsMonitorInputsAsAudio) {
    FakeDevice device;
    device.outputPlugs = 8;
    device.properties = {{"NumAudioOutput", "6"}, {"NumMonitorInputs", "2"}, {"FirstMonitorInput", "6"},
                         {"MonitorInputsEnabled", "On"}};
    ChannelMap oldStyle = outputMap(device);
    // Six letters, because building covers the A channels; the two monitor channels are in the map
    // under M.
    EXPECT_EQ(oldStyle.buildChannelTypeMaskString(), "AAAAAA");
    EXPECT_EQ(oldStyle.getSelChannelRange(), 6u);

    // A map over the same device that reads type mask AAAAAAAA and an empty selection mask stores exactly what
    // the fallback stored.
    device.properties = {{"audioOutputChanMask", "AAAAAAAA"}, {"selOutputChanMask", ""},
                         {"outputConnectionOrder", "A"}};
    // The first map builds just six letters, yet the two are equal, because the comparison uses
    // the stored eight-letter mask.
    EXPECT_TRUE(oldStyle == outputMap(device));
}

TEST(ChannelMapOverDevice, AFailingPlugCountLeavesTheConstructor) {
    FakeDevice device;
    device.plugsFail = true;
    // The device has no properties, so the constructor gets as far as the plug count. A missing
    // property leads to the next fallback, but nothing stands behind the plug count, so its
    // exception reaches the caller.
    EXPECT_THROW(outputMap(device), ETarnCode);
}

TEST(ChannelMapOverDevice, ChangingTheSelectedCountWritesTheSelectionProperty) {
    FakeDevice device;
    device.properties = {{"audioInputChanMask", "AAAA"}, {"selInputChanMask", "XXXX"},
                         {"inputConnectionOrder", "A"}};
    ChannelMap map(true, &device, "audioInputChanMask", "selInputChanMask", "inputConnectionOrder");
    // Four channels are selected already, so the call changes nothing and must not cause a write.
    map.setSelChanCount('A', 4);
    EXPECT_TRUE(device.writes.empty());
    map.setSelChanCount('A', 2);
    EXPECT_EQ(device.writes, (std::vector<std::pair<std::string, std::string>>{{"selInputChanMask", "XX--"}}));
    // Setting the selection by mask stays inside the map: the write count remains at the one from
    // setSelChanCount. A caller that wants the device to know has to write the property itself.
    map.setChannelSelMask("XXXX");
    EXPECT_EQ(device.writes.size(), 1u);
}

TEST(ChannelMapOverDevice, EqualityNeedsTheSameDeviceAndAssignmentKeepsOwnDevice) {
    FakeDevice device;
    device.properties = {{"audioOutputChanMask", "AAAA"}, {"selOutputChanMask", "X-X-"},
                         {"outputConnectionOrder", "A"}};
    ChannelMap fromDevice = outputMap(device);
    ChannelMap sameMasks("A");
    sameMasks.parseChanMaskFromStrings("AAAA", "X-X-");
    // The masks are the same, but one map belongs to a device and the other has none.
    EXPECT_FALSE(fromDevice == sameMasks);
    EXPECT_TRUE(fromDevice == outputMap(device));

    ChannelMap copy("A");
    // Assignment takes over the masks and leaves the target's own device, here none, in place.
    // That is why the copy differs from its source.
    copy = fromDevice;
    EXPECT_EQ(copy.buildChannelSelMaskString(), "X-X-");
    EXPECT_FALSE(copy == fromDevice);
    // Goes from two selected channels to one, a change that a map over a device would write to its
    // selection property.
    copy.setSelChanCount('A', 1);
    EXPECT_TRUE(device.writes.empty());

    // Assigned to itself (through a second name, as code that does it by accident would), a map keeps its masks.
    const ChannelMap& itself = fromDevice;
    fromDevice = itself;
    EXPECT_EQ(fromDevice.buildChannelSelMaskString(), "X-X-");
}

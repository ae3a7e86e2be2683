// Files compared link by link as the round trip compares them (FileLinks.h), on files written here by hand: a
// device's plug known by its number among the device's plugs of its kind and direction, whatever the ids the writer
// gave it, the computer's as the computer; a plug linked elsewhere is changed, not lost and added; a device whose
// audio is linked without a word clock is found, one whose clock comes from a master that takes no part is not (the
// device that stands in for it clocks it); a linked device at another rate is found, an unlinked one is not; and the
// names (FileNames.h): a device's nickname or a linked plug's name that did not come through byte for byte is found,
// against the file before, the devices' own memory and the studio's file.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "ConfigurationFile.h"
#include "FileLinks.h"
#include "FileNames.h"

namespace tarn_test::studios {
namespace {

struct TextPlug {
    std::string id;  // its endpoint id, which the patches name
    std::string kind;
    std::string direction;
    std::string name = {};  // its "plugName"; none when empty
};
struct TextDevice {
    std::string guid;
    bool computer;
    std::string rate;  // "" for none
    std::vector<TextPlug> plugs;
    std::string nickname = {};  // its "nickName"; none when empty
};
struct TextPatch {
    std::string from;
    std::string to;
};

// A configuration of one bus in the format's words, each device's plugs in the order given.
std::string fileOf(const std::vector<TextDevice>& devices, const std::vector<TextPatch>& patches) {
    std::string network;
    std::string hals;
    for (const TextDevice& device : devices) {
        const std::string transporter = "{t-" + device.guid + "}";
        const std::string nickname = device.nickname.empty() ? "" : " nickName=\"" + device.nickname + "\"";
        network += "<IEEE1394Device GUID=\"" + device.guid + "\"" + nickname + "><TarnDevice>" +
                   (device.computer ? "<TarnPC associatedPCTransporter=\"" : "<TarnTransporter associatedDeviceTransporter=\"") +
                   transporter + "\">";
        for (const TextPlug& plug : device.plugs) {
            const std::string name = plug.name.empty() ? "" : " plugName=\"" + plug.name + "\"";
            network += "<TarnDevicePlug uniqueStreamEndpointID=\"" + plug.id + "\" plugType=\"" + plug.kind +
                       "\" direction=\"" + plug.direction + "\"" + name + "/>";
        }
        network += std::string(device.computer ? "</TarnPC>" : "</TarnTransporter>") + "</TarnDevice></IEEE1394Device>";
        hals += "<Transporter halID=\"" + transporter + "\"><DeviceTransporter><NodeController>"
                "<NodeControlPlugProfile profileSampleRate=\"" + device.rate + "\"/></NodeController>"
                "</DeviceTransporter></Transporter>";
    }
    std::string connections;
    for (const TextPatch& patch : patches) {
        connections += "<Patch srcEndPointLocator=\"" + patch.from + "\" destEndPointLocator=\"" + patch.to +
                       "\"/>";
    }
    return "<TarnConfiguration><IEEE1394Network><IEEE1394Bus>" + network + "</IEEE1394Bus></IEEE1394Network><HALs>" +
           hals + "</HALs><Connections>" + connections + "</Connections></TarnConfiguration>";
}

const GeneratedStudio kNoStudio;
constexpr std::uint64_t kKsv = 0x4C7E15F000000001;
constexpr std::uint64_t kQd4 = 0x4C7E150D40000002;
constexpr std::uint64_t kOtherQd4 = 0x4C7E150D40000003;

// The computer, a KSV with two audio outputs, a clock input and a MIDI input, a QD4 with an audio input and a clock
// output; every id prefixed, so that two writers' files of one network differ in them.
std::vector<TextDevice> network(const std::string& prefix, const std::string& ksvRate = "48000") {
    return {
        {"a270000000001", true, "48000",
         {{prefix + "pc-in", "audio", "in"}, {prefix + "pc-midi", "midi", "out"}, {prefix + "pc-clock", "clock", "out"},
          {prefix + "pc-clock-in", "clock", "in"}}},
        {"4c7e15f000000001", false, ksvRate,
         {{prefix + "ksv-out1", "audio", "out"}, {prefix + "ksv-midi", "midi", "in"}, {prefix + "ksv-out2", "audio", "out"},
          {prefix + "ksv-clock", "clock", "in"}}},
        {"4c7e150d40000002", false, "48000", {{prefix + "qd4-in", "audio", "in"}, {prefix + "qd4-clock", "clock", "out"}}},
    };
}

TEST(FileLinks, TwoWritersFilesOfOneNetworkHaveTheSameLinks) {
    const std::string first = fileOf(network("a-"), {{"a-ksv-out1", "a-pc-in"}, {"a-pc-clock", "a-ksv-clock"}});
    const std::string second = fileOf(network("b-"), {{"b-pc-clock", "b-ksv-clock"}, {"b-ksv-out1", "b-pc-in"}});
    const std::multiset<FileLink> links = linksOf(readConfigurationFile(first));
    EXPECT_EQ(links, (std::multiset<FileLink>{{FilePlugKind::Audio, {kKsv, false, 1}, {0, true, 0}},
                                              {FilePlugKind::Clock, {0, true, 0}, {kKsv, false, 1}}}));
    EXPECT_TRUE(compareLinks(links, linksOf(readConfigurationFile(second))).none());
}

TEST(FileLinks, APlugLinkedElsewhereIsChangedAndTheOthersLostOrAdded) {
    const std::multiset<FileLink> before = linksOf(readConfigurationFile(
        fileOf(network("a-"), {{"a-ksv-out1", "a-pc-in"}, {"a-ksv-out1", "a-qd4-in"}, {"a-pc-midi", "a-ksv-midi"}})));
    const std::multiset<FileLink> after = linksOf(readConfigurationFile(
        fileOf(network("b-"), {{"b-ksv-out1", "b-pc-in"}, {"b-ksv-out2", "b-qd4-in"}, {"b-qd4-clock", "b-ksv-clock"}})));
    const LinkChanges changes = compareLinks(before, after);
    EXPECT_EQ(changesText(kNoStudio, changes),
              "\n  lost: MIDI: the computer -> a device not of the studio (4c7e15f000000001) in 1"
              "\n  added: word clock: a device not of the studio (4c7e150d40000002) out 1 -> a device not of the studio "
              "(4c7e15f000000001) in 1"
              "\n  changed: audio: a device not of the studio (4c7e15f000000001) out 1 -> a device not of the studio "
              "(4c7e150d40000002) in 1 became audio: a device not of the studio (4c7e15f000000001) out 2 -> a device not "
              "of the studio (4c7e150d40000002) in 1");
}

TEST(FileLinks, ADeviceWhoseAudioIsLinkedWithoutAWordClockIsUnclocked) {
    // The KSV feeds the QD4, the QD4's clock feeds the KSV: the QD4, its master, clocks itself; the computer, which
    // takes the KSV's audio, follows no clock.
    const ConfigurationFile file = readConfigurationFile(
        fileOf(network("a-"), {{"a-ksv-out1", "a-qd4-in"}, {"a-ksv-out2", "a-pc-in"}, {"a-qd4-clock", "a-ksv-clock"}}));
    EXPECT_EQ(unclockedDevices(file), std::vector<std::uint64_t>{0});
    // A template whose QD4 place takes no part: the KSV's audio to it goes nowhere, the computer's is still
    // unclocked, and the KSV's clock comes from the device that stands in for the QD4.
    const Places places(std::map<std::uint64_t, std::uint64_t>{{kKsv, kKsv}});
    EXPECT_EQ(unclockedDevices(file, places), std::vector<std::uint64_t>{0});
    // With the QD4 placed at another device, the KSV follows it and the computer still no clock.
    EXPECT_EQ(unclockedDevices(file, Places(std::map<std::uint64_t, std::uint64_t>{{kKsv, kKsv}, {kQd4, kOtherQd4}})), std::vector<std::uint64_t>{0});
    const ConfigurationFile withoutComputer =
        readConfigurationFile(fileOf(network("a-"), {{"a-ksv-out1", "a-qd4-in"}, {"a-qd4-clock", "a-ksv-clock"}}));
    EXPECT_EQ(unclockedDevices(withoutComputer, places), std::vector<std::uint64_t>{});
}

TEST(FileLinks, ALinkedDeviceAtAnotherRateIsFound) {
    const std::string text = fileOf(network("a-", "96000"), {{"a-qd4-clock", "a-ksv-clock"}});
    EXPECT_EQ(devicesAtAnotherRate(readConfigurationFile(text), 48000),
              (std::map<std::uint64_t, std::uint32_t>{{kKsv, 96000}}));
    // Unlinked, or a profile without a rate (MIDI alone): none.
    EXPECT_TRUE(devicesAtAnotherRate(readConfigurationFile(fileOf(network("a-", "96000"), {})), 48000).empty());
    EXPECT_TRUE(devicesAtAnotherRate(readConfigurationFile(fileOf(network("a-", ""), {{"a-qd4-clock", "a-ksv-clock"}})),
                                     48000)
                    .empty());
}

// A KSV named beyond Mac Roman, with a MIDI input named after it: a file whose writer lost the letter Mac Roman
// lacks ("Sal? Mare") is found wherever the name went, and one that kept it is not; the computer's plugs, which each
// program names by its own layout of streams, are not compared.
TEST(FileNames, ANameThatDidNotComeThroughByteForByteIsFound) {
    const std::string hall = "Sal\xC4\x83 Mare";
    const std::string lost = "Sal? Mare";
    const auto file = [](const std::string& nickname, const std::string& computerPlug) {
        return fileOf({{"a27000000001", true, "48000", {{"pc-in", "audio", "in", computerPlug}}},
                       {"4c7e15f000000001", false, "48000",
                        {{"out", "audio", "out", "Audio Out1"}, {"midi", "midi", "in", nickname + ":1"}}, nickname}},
                      {{"out", "pc-in"}});
    };
    const FileNames before = namesOf(file(hall, "Audio In1"));
    EXPECT_EQ(before.nicknames, (std::map<std::uint64_t, std::string>{{kKsv, hall}}));
    EXPECT_EQ(before.plugs.size(), 2u);
    EXPECT_EQ(before.plugs.at({{kKsv, false, 1}, FilePlugKind::MIDI, true}), hall + ":1");

    EXPECT_EQ(namesChanged(kNoStudio, before, namesOf(file(hall, "Audio In3"))), std::vector<std::string>{});
    const std::vector<std::string> changed = namesChanged(kNoStudio, before, namesOf(file(lost, "Audio In1")));
    ASSERT_EQ(changed.size(), 2u);
    EXPECT_NE(changed[0].find("is named \"" + lost + "\", not \"" + hall + "\""), std::string::npos) << changed[0];
    EXPECT_NE(changed[1].find("MIDI in 1 is named \"" + lost + ":1\""), std::string::npos) << changed[1];

    EXPECT_EQ(namesNotOnTheDevices(kNoStudio, before, {{kKsv, hall}}), std::vector<std::string>{});
    EXPECT_EQ(namesNotOnTheDevices(kNoStudio, before, {{kKsv, lost}}).size(), 1u);
    // A device that keeps no name of its own is not judged.
    EXPECT_EQ(namesNotOnTheDevices(kNoStudio, before, {}), std::vector<std::string>{});
}

}  // namespace
}  // namespace tarn_test::studios

// The connections a document draws, taken before Apply, against the tree the network is read back into: a tree of
// node lists of its own, as every read-back is, whose devices are known by GUID and plug.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Answerer.h"
#include "BidiIsolation.h"
#include "ModelBuilder.h"
#include "PatchbayMessages.h"
#include "TarnDrawnConnections.h"
#include "TarnResources.h"

namespace patchbay_test {
namespace {

// The lines as a person reads them (the isolation of names shows nothing).
std::vector<std::string> Read(const std::vector<std::string>& lines) {
    std::vector<std::string> read;
    for (const std::string& line : lines) read.push_back(platform::WithoutIsolation(line));
    return read;
}

constexpr std::uint64_t kKeys = 0x4C7E150000000001ull;
constexpr std::uint64_t kDrums = 0x4C7E150000000002ull;

// The computer, Keys (two audio outputs, one input) and Drums (four audio inputs), each on the network; plugs named
// "in n" and "out n" from 1.
std::vector<NodeDesc> Studio(std::size_t drumsInputs) {
    return {{.guid = 0, .module = "Computer", .audioIn = std::vector<PlugDesc>(2), .audioOut = std::vector<PlugDesc>(2),
             .elementType = 0},
            {.guid = kKeys, .module = "Keys", .audioIn = std::vector<PlugDesc>(1), .audioOut = std::vector<PlugDesc>(2)},
            {.guid = kDrums, .module = "Drums", .audioIn = std::vector<PlugDesc>(drumsInputs)}};
}

void NamePlugsAndJoin(CTarnAppMgr& manager) {
    for (std::size_t i = 0; i < 3; ++i) {
        CTarnNodeList& list = *NodeListAt(manager, i);
        list.SetStatus(1);
        CTarnAudioNode& audio = *list.GetAudioNode();
        for (bool input : {true, false}) {
            const std::uint32_t count = input ? audio.GetInPlugNum() : audio.GetOutPlugNum();
            for (std::uint32_t p = 0; p < count; ++p) {
                CTarnAudioPlug* plug = input ? audio.GetAudioIn(p) : audio.GetAudioOut(p);
                plug->SetPlugName(Text((input ? "in " : "out ") + std::to_string(p + 1)));
            }
        }
    }
}

// Keys out 1 -> Drums in 4, the computer's out 1 -> Keys in 1: a record at both ends of each.
void Connect(CTarnAppMgr& manager, std::uint64_t drums = kDrums) {
    CTarnAudioNode& keys = *manager.SearchAudioNode(kKeys);
    CTarnAudioNode& computer = *manager.SearchAudioNode(0);
    if (CTarnAudioPlug* drumsIn4 = manager.SearchAudioNode(drums)->GetAudioIn(3)) {
        AddRecord(*keys.GetAudioOut(0), drums, 3);
        AddRecord(*drumsIn4, kKeys, 0);
    }
    AddRecord(*computer.GetAudioOut(0), kKeys, 0);
    AddRecord(*keys.GetAudioIn(0), 0, 0);
}

class PatchbayDrawnConnections : public testing::Test {
protected:
    PatchbayDrawnConnections() {
        TarnForgetResources();
        RegisterPatchbayMessages();
        GiveTree(document, {Studio(4)});
        NamePlugsAndJoin(document);
        Connect(document);
    }
    ~PatchbayDrawnConnections() override {
        document.ReleaseEnablerCtrl();
        readBack.ReleaseEnablerCtrl();
        TarnForgetResources();
    }

    CTarnAppMgr document;
    CTarnAppMgr readBack;
};

TEST_F(PatchbayDrawnConnections, TheReadBackTreeTellsWhichConnectionsTheNetworkMadeAndWhyNot) {
    const std::string keysToDrums = "Keys out 1 -> Drums in 4: ";
    struct Case {
        const char* name;
        std::size_t drumsInputs;
        std::function<void(CTarnAppMgr&)> network;  // what the network made, after the tree was read back
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"EveryConnectionMade", 4, [](CTarnAppMgr& m) { Connect(m); }, {}},
        {"AnInputTheDeviceDoesNotHave", 2, [](CTarnAppMgr& m) { Connect(m); }, {keysToDrums + "Drums has no such input."}},
        {"ADeviceNotOnTheNetwork", 4,
         [](CTarnAppMgr& m) {
             NodeListAt(m, 2)->SetStatus(0);
             AddRecord(*m.SearchAudioNode(0)->GetAudioOut(0), kKeys, 0);
             AddRecord(*m.SearchAudioNode(kKeys)->GetAudioIn(0), 0, 0);
         },
         {keysToDrums + "Drums is not on the network."}},
        {"NothingMade", 4, [](CTarnAppMgr&) {},
         {"Computer out 1 -> Keys in 1: the network did not make it.", keysToDrums + "the network did not make it."}},
    };
    const std::vector<DrawnConnection> drawn = DrawnConnections(document);
    ASSERT_EQ(drawn.size(), 2u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GiveTree(readBack, {Studio(c.drumsInputs)});
        NamePlugsAndJoin(readBack);
        c.network(readBack);
        EXPECT_EQ(Read(ConnectionsNotMade(readBack, drawn)), c.lines);
        readBack.ReleaseEnablerCtrl();
    }
}

// Apply's look at the network gives an offline template the GUID of the live device of its model before the
// document is written: a connection drawn to the template is followed to that device.
TEST_F(PatchbayDrawnConnections, AConnectionDrawnToATemplateFollowsItToTheDeviceItWasGiven) {
    constexpr std::uint64_t kTemplate = (std::uint64_t{1} << 56) - 1;
    constexpr std::uint64_t kLive = 0x4C7E150000000003ull;
    GiveTree(document, {{Studio(4)[0], Studio(4)[1],
                         {.guid = kTemplate, .module = "Drums", .audioIn = std::vector<PlugDesc>(4)}}});
    NamePlugsAndJoin(document);
    NodeListAt(document, 2)->SetStatus(0);
    Connect(document, kTemplate);
    const std::vector<DrawnConnection> drawn = DrawnConnections(document);
    ASSERT_EQ(drawn.size(), 2u);

    GiveTree(readBack, {{{.guid = kLive, .module = "Drums", .audioIn = std::vector<PlugDesc>(4)}}});
    document.CopyNodeListGUID(NodeListAt(readBack, 0), NodeListAt(document, 2), false);
    NodeListAt(document, 2)->SetStatus(1);
    EXPECT_EQ(document.CurrentGuid(kTemplate), kLive);
    EXPECT_EQ(document.CurrentGuid(kKeys), kKeys);
    EXPECT_EQ(Read(ConnectionsNotMade(document, drawn)), std::vector<std::string>{});

    // Had the network not made it, the line names the device the template became.
    CTarnAudioPlug* drumsIn4 = document.SearchAudioNode(kLive)->GetAudioIn(3);
    drumsIn4->SetConnectionPoint(nullptr);
    drumsIn4->SetNumberOfConnection(0);
    EXPECT_EQ(Read(ConnectionsNotMade(document, drawn)),
              std::vector<std::string>{"Keys out 1 -> Drums in 4: the network did not make it."});
}

}  // namespace
}  // namespace patchbay_test

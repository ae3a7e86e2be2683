// Offline nodes placed by the user: template GUIDs counting down, the channel selection record, plugs from
// the plug table, and the computer's own node.
#include <gtest/gtest.h>

#include <regex>

#include "ModelBuilder.h"
#include "PatchbayBundle.h"

namespace patchbay_test {
namespace {

// Adds offline nodes from a parameter record and checks what NodeAddition builds from it. The
// fixture first writes the HALUUID list, from which plugs take their stream and UUID; each test
// then adds nodes to an empty manager and reads them back in order through At. Template GUIDs
// start at 2^56 - 1, which is fourteen f digits in hex, and go down by one for each node added
// before.
constexpr std::uint64_t kFirstTemplate = (std::uint64_t{1} << 56) - 1;

class PatchbayNodeAddition : public PatchbayBundleFixture {
protected:
    // The table is keyed by model ID, and 212 matches the modelID in QD4. It describes one audio
    // input only, so a second input has no entry to draw on.
    PatchbayNodeAddition() {
        WriteList("HALUUID", Plist("<dict><key>212</key><dict><key>AudioIn</key><array><dict><key>isochID</key>"
                                   "<string>5</string><key>HALUUID</key><string>ABCDEF01-0000-0000-0000-000000000001"
                                   "</string></dict></array></dict></dict>"));
    }
    ~PatchbayNodeAddition() override { manager.ReleaseEnablerCtrl(); }
    // Channel and plug counts differ on the input side, 4 against 2, so the selection record shows
    // both marks. Nine MIDI outputs are enough to reach a second sequence.
    static SNodeAdditionParam QD4() {
        SNodeAdditionParam param;
        param.vendorName = "Velmor";
        param.vendorID = "5013013";
        param.moduleName = "QD4";
        param.modelID = "212";
        param.nickname = "Stage box";
        param.currentRate = 48000;
        param.masterRates = 30;
        param.slaveRates = 30;
        param.audioInChannels = 4;
        param.audioIns = 2;
        param.audioOutChannels = 3;
        param.audioOuts = 3;
        param.midiOuts = 9;
        param.icon = 4;
        return param;
    }
    // Nodes are in the order they were added. The index must be below the number of nodes, as the
    // walk does not look for the end of the chain.
    CTarnNodeList& At(std::uint32_t index) {
        CTarnNodeList* list = manager.GetInterfaceList(0)->GetBusList(0)->GetRootNode();
        while (index-- > 0) list = list->GetNextNode();
        return *list;
    }

    CTarnAppMgr manager;
};

TEST_F(PatchbayNodeAddition, OfflineNodesCountDownFromTheTemplateGuid) {
    SNodeAdditionParam param = QD4();
    EXPECT_EQ(manager.NodeAddition(&param), 1);
    EXPECT_EQ(manager.NodeAddition(&param), 1);
    // The test gives the manager no tree, so interface 0 and bus 0 have to be there through the
    // additions, and both nodes must land on that bus.
    EXPECT_EQ(manager.GetInterfaceList(0)->GetBusList(0)->GetNumberOfDevice(), 2u);
    for (std::uint32_t i : {0u, 1u}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(At(i).GetAudioNode()->GetGuid(), kFirstTemplate - i);
        EXPECT_EQ(At(i).GetMIDINode()->GetGuid(), kFirstTemplate - i);
        // Only the numeric GUID counts down; the text stays at fourteen f digits for both nodes,
        // which is the mark ChkNodeTemplete looks for.
        EXPECT_STREQ(At(i).GetGuidStr(), "ffffffffffffff");
        EXPECT_EQ(At(i).GetElementType(), 2u);
    }
    CTarnNodeList& node = At(0);
    // The vendor ID fills the upper 32 bits and the model ID the lower 32.
    EXPECT_EQ(node.GetAudioNode()->GetNodeID(), (std::uint64_t{5013013} << 32) | 212);
    EXPECT_EQ(node.GetAudioNode()->GetPosition(), (CPoint{3, 0}));
    EXPECT_FALSE(node.GetAudioNode()->IsNewNode());
    EXPECT_STREQ(node.GetNickname(), "Stage box");
    EXPECT_TRUE(std::regex_match(node.GetTransporterUUID(), std::regex("\\{[0-9a-f-]{36}\\}")));
    EXPECT_EQ(node.GetAudioNode()->GetWClkNode()->IsMasterNode(), 0u);

    // The channel selection the enabler keeps for the device, as its metadata record.
    ASSERT_EQ(node.GetNumberOfMetadata(), 1u);
    const MetadataInfo& record = *node.GetMetadata(0);
    EXPECT_STREQ(record.dataTypeID, "{00000000-0000-0000-0000-000000000000}");
    EXPECT_STREQ(record.classID, "{00000000-0000-0000-0000-000000000000}");
    EXPECT_STREQ(record.creatorID, "{6e634d65-49c2-44a0-8538-846f873d7894}");
    // One mark per channel, X for those in use: 2 of 4 inputs give XX--, 3 of 3 outputs give XXX.
    EXPECT_STREQ(record.data, "<tCMS><Device><selInputChannels>XX--</selInputChannels>"
                              "<selOutputChannels>XXX</selOutputChannels></Device></tCMS>");

    // Plugs from the plug table, and one word clock each way.
    const CTarnAudioNode& audio = *node.GetAudioNode();
    EXPECT_EQ(audio.GetInPlugNum(), 2u);
    EXPECT_EQ(audio.GetAudioIn(0)->GetIsochID(), 5u);
    // The table holds this UUID in upper case without braces; the plug gets it in lower case with
    // braces.
    EXPECT_STREQ(audio.GetAudioIn(0)->GetImplementsUUID(), "{abcdef01-0000-0000-0000-000000000001}");
    EXPECT_EQ(audio.GetAudioIn(1)->GetImplementsUUID(), nullptr);
    EXPECT_EQ(audio.GetOutPlugNum(), 3u);
    EXPECT_EQ(node.GetMIDINode()->GetOutPlugNum(), 9u);
    // The ninth output, index 8, is the first one in sequence 1.
    EXPECT_EQ(node.GetMIDINode()->GetMIDIOut(8)->GetSequence(), 1u);
    EXPECT_STREQ(audio.GetWClkNode()->GetWClkOut(0)->GetPlugName(), "Clock Out1");
    EXPECT_EQ(audio.GetWClkNode()->GetWClkIn(0)->GetOwner(), audio.GetWClkNode());
}

TEST_F(PatchbayNodeAddition, TheComputersNodeIsTheBussOwnAndWithoutAPlugTableNodesHaveNoPlugs) {
    // Replaces the table written by the constructor, so the plug counts in the parameters lead to
    // no plugs.
    WriteList("HALUUID", "missing");
    SNodeAdditionParam device = QD4();
    // The device goes in first, which puts the computer at index 1 and makes its GUID count down
    // by one.
    manager.NodeAddition(&device);
    SNodeAdditionParam computer = QD4();
    computer.moduleName = "Streaming Driver";
    computer.icon = 1;
    manager.NodeAddition(&computer);
    CTarnNodeList& mac = At(1);
    EXPECT_NE(mac.GetPCNode(), nullptr);
    EXPECT_EQ(manager.GetInterfaceList(0)->GetBusList(0)->GetLocalDevice(), &mac);
    EXPECT_STREQ(mac.GetGuidStr(), "0");
    EXPECT_EQ(mac.GetAudioNode()->GetGuid(), ~std::uint64_t{0});  // 0 less the one node added before
    EXPECT_EQ(mac.GetElementType(), 0u);
    EXPECT_EQ(mac.GetAudioNode()->GetWClkNode()->IsMasterNode(), 1u);
    EXPECT_EQ(mac.GetAudioNode()->GetWClkNode()->GetWClockNo(), 1u);
    // The parameters still carry 4 and 3 channels from QD4, yet the computer's record names none.
    EXPECT_STREQ(mac.GetMetadata(0)->data, "<tCMS><Device><selInputChannels/><selOutputChannels/></Device></tCMS>");
    EXPECT_EQ(At(0).GetAudioNode()->GetAudioIn(0), nullptr);
    EXPECT_EQ(At(0).GetAudioNode()->GetWClkNode()->GetWClkOut(0), nullptr);
}

}  // namespace
}  // namespace patchbay_test

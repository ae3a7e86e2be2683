// Connection records between their model form and their file form, and the word-clock master they imply.
#include <gtest/gtest.h>

#include "ModelBuilder.h"

namespace patchbay_test {
namespace {

// The two GUIDs differ only in the lowest byte and use the upper half too, so a value cut to 32
// bits anywhere on the way would match neither.
constexpr std::uint64_t kA = 0x4C7E1500000000A1ull;
constexpr std::uint64_t kB = 0x4C7E1500000000B2ull;

// Each plug's text spells out its device, kind and index, as in "B-ai1" for B's audio input 1. A
// record filled from another plug therefore shows in the comparison.
NodeDesc Device(std::uint64_t guid, const std::string& name) {
    return NodeDesc{.guid = guid, .module = name, .transporterUUID = "{transporter-" + name + "}",
                    .audioIn = {{name + "-ai0"}, {name + "-ai1"}}, .audioOut = {{name + "-ao0"}},
                    .midiIn = {{name + "-mi0"}}, .midiOut = {{name + "-mo0"}},
                    .clockIn = {{name + "-ci0"}}, .clockOut = {{name + "-co0"}}};
}

class PatchbayRecordSync : public testing::Test {
protected:
    // A's audio out 0 to B's audio in 1, A's MIDI out to B's MIDI in, A's word clock to B's: records at both ends.
    PatchbayRecordSync() {
        // Both interfaces hold the same GUIDs, so a node has to be looked up on one bus. The
        // second copy shows whether a call reaches beyond the first interface.
        GiveTree(manager, {{Device(kA, "A"), Device(kB, "B")}, {Device(kA, "A"), Device(kB, "B")}});
        for (std::uint32_t i = 0; i < 2; ++i) {
            CTarnBusList* bus = manager.GetInterfaceList(i)->GetBusList(0);
            CTarnAudioNode* a = CTarnAppMgr::SearchAudioNode(bus, kA);
            CTarnAudioNode* b = CTarnAppMgr::SearchAudioNode(bus, kB);
            // A record holds the peer's GUID and the peer's plug index. A link takes two of them:
            // A's output 0 stores (B, 1) and B's input 1 stores (A, 0).
            AddRecord(*a->GetAudioOut(0), kB, 1);
            AddRecord(*b->GetAudioIn(1), kA, 0);
            AddRecord(*CTarnAppMgr::SearchMIDINode(bus, kA)->GetMIDIOut(0), kB, 0);
            AddRecord(*CTarnAppMgr::SearchMIDINode(bus, kB)->GetMIDIIn(0), kA, 0);
            AddRecord(*a->GetWClkNode()->GetWClkOut(0), kB, 0);
            AddRecord(*b->GetWClkNode()->GetWClkIn(0), kA, 0);
        }
    }
    ~PatchbayRecordSync() override { manager.ReleaseEnablerCtrl(); }

    CTarnAudioNode* Audio(std::uint32_t interfaceIndex, std::uint64_t guid) const {
        return CTarnAppMgr::SearchAudioNode(manager.GetInterfaceList(interfaceIndex)->GetBusList(0), guid);
    }
    // Reads interface 0 whatever index Records is given, so the two MIDI entries are from there.
    CTarnMIDINode* MIDI(std::uint64_t guid) const {
        return CTarnAppMgr::SearchMIDINode(manager.GetInterfaceList(0)->GetBusList(0), guid);
    }
    // Every record of interface 0 as "guid/plug/transporter/plug UUID".
    std::vector<std::string> Records(std::uint32_t interfaceIndex = 0) const {
        std::vector<std::string> all;
        auto add = [&all](const tag_TarnConnectInfo* r) {
            all.push_back(std::to_string(r->Guid()) + "/" + std::to_string(r->plugID) + "/" + r->transporterUUID +
                          "/" + r->plugUniqueUUID);
        };
        // The order here fixes the order of the expected lists: audio then clock for A, the same
        // for B, and the two MIDI records last. A is read at its outputs and B at its inputs, the
        // ends that the constructor gave records.
        for (std::uint64_t guid : {kA, kB}) {
            CTarnAudioNode* audio = Audio(interfaceIndex, guid);
            add(guid == kA ? audio->GetAudioOut(0)->GetConnectionPoint(0) : audio->GetAudioIn(1)->GetConnectionPoint(0));
            add(guid == kA ? audio->GetWClkNode()->GetWClkOut(0)->GetConnectionPoint(0)
                           : audio->GetWClkNode()->GetWClkIn(0)->GetConnectionPoint(0));
        }
        add(MIDI(kA)->GetMIDIOut(0)->GetConnectionPoint(0));
        add(MIDI(kB)->GetMIDIIn(0)->GetConnectionPoint(0));
        return all;
    }

    CTarnAppMgr manager;
};

TEST_F(PatchbayRecordSync, WritingFillsTheFileFormOfEveryKindOnTheFirstInterfaceOnly) {
    manager.SetConnectPlugData();
    // Each text comes from the plug at the other end, in the opposite direction. A's audio output
    // holds (B, 1), so it gets B's transporter and the UUID of B's audio input 1, "B-ai1".
    EXPECT_EQ(Records(), (std::vector<std::string>{
                             std::to_string(kB) + "/1/{transporter-B}/B-ai1",
                             std::to_string(kB) + "/0/{transporter-B}/B-ci0",
                             std::to_string(kA) + "/0/{transporter-A}/A-ao0",
                             std::to_string(kA) + "/0/{transporter-A}/A-co0",
                             std::to_string(kB) + "/0/{transporter-B}/B-mi0",
                             std::to_string(kA) + "/0/{transporter-A}/A-mo0",
                         }));
    // The same record on the second interface still has an empty text, so writing stopped after
    // the first.
    EXPECT_STREQ(Audio(1, kA)->GetAudioOut(0)->GetConnectionPoint(0)->plugUniqueUUID, "");
}

TEST_F(PatchbayRecordSync, ATreeSurvivesWritingThenReadingUnchanged) {
    manager.SetConnectPlugData();
    const std::vector<std::string> written = Records();
    // Reading restores the model form from the texts alone.
    for (tag_TarnConnectInfo* record : {Audio(0, kA)->GetAudioOut(0)->GetConnectionPoint(0),
                                        Audio(0, kB)->GetAudioIn(1)->GetConnectionPoint(0),
                                        MIDI(kB)->GetMIDIIn(0)->GetConnectionPoint(0),
                                        Audio(0, kB)->GetWClkNode()->GetWClkIn(0)->GetConnectionPoint(0)}) {
        // GUID 0 and plug 7 fit no plug in the tree, so the right values can only come back
        // through the texts. The two records not overwritten must come through unchanged.
        record->SetGuid(0);
        record->plugID = 7;
    }
    manager.SetConnectPlugUUIDData();
    EXPECT_EQ(Records(), written);
    // The master role follows from the clock records: A's clock output has a connection and its
    // input none, while B's input is fed.
    EXPECT_EQ(Audio(0, kA)->GetWClkNode()->IsMasterNode(), 1u);
    EXPECT_EQ(Audio(0, kB)->GetWClkNode()->IsMasterNode(), 0u);
    EXPECT_EQ(Audio(1, kA)->GetWClkNode()->IsMasterNode(), 0u);  // the second interface is left alone
}

TEST_F(PatchbayRecordSync, AnUnmatchedUUIDKeepsTheOldPeer) {
    tag_TarnConnectInfo* record = Audio(0, kA)->GetAudioOut(0)->GetConnectionPoint(0);
    // Only the plug's text is filled and it fits no plug. The transporter text stays empty, as
    // SetConnectPlugData has not run.
    TarnCopyRecordText(record->plugUniqueUUID, "no-such-plug");
    manager.SetConnectPlugUUIDData();
    // With no match the record keeps GUID B and plug 1, so a connection to a device that is absent
    // is not lost by reading.
    EXPECT_EQ(record->Guid(), kB);
    EXPECT_EQ(record->plugID, 1u);
    EXPECT_STREQ(record->transporterUUID, "");
}

TEST_F(PatchbayRecordSync, APlugFedAndFeedingEndsNotMaster) {
    CTarnBusList* bus = manager.GetInterfaceList(0)->GetBusList(0);
    // Closes a ring: A already feeds B, and now B feeds A, with a record at each end.
    AddRecord(*Audio(0, kB)->GetWClkNode()->GetWClkOut(0), kA, 0);
    AddRecord(*Audio(0, kA)->GetWClkNode()->GetWClkIn(0), kB, 0);
    // Has to come first, since the next call finds the peers by the texts that this one writes.
    manager.SetConnectPlugData();
    CTarnAppMgr::SetConnectWClkPlugUUIDData(bus);
    // Both nodes feed and are fed, and being fed decides, whichever of the two plugs is looked at
    // first.
    EXPECT_EQ(Audio(0, kA)->GetWClkNode()->IsMasterNode(), 0u);
    EXPECT_EQ(Audio(0, kB)->GetWClkNode()->IsMasterNode(), 0u);
}

TEST_F(PatchbayRecordSync, ConnectedPlugsAreFoundFromTheirRecords) {
    CTarnBusList* bus = manager.GetInterfaceList(0)->GetBusList(0);
    const tag_TarnConnectInfo* toB = Audio(0, kA)->GetAudioOut(0)->GetConnectionPoint(0);
    // True says that the record belongs to an output, so the peer's inputs are searched: B's input
    // 1. With false the outputs are searched, and B has no output 1, so the result is null.
    EXPECT_EQ(CTarnAppMgr::SearchConnectAudioPlug(true, toB, bus), Audio(0, kB)->GetAudioIn(1));
    EXPECT_EQ(CTarnAppMgr::SearchConnectAudioPlug(false, toB, bus), nullptr);
    EXPECT_EQ(CTarnAppMgr::SearchConnectAudioPlug(true, nullptr, bus), nullptr);
    EXPECT_EQ(CTarnAppMgr::SearchConnectWClkPlug(true, Audio(0, kA)->GetWClkNode()->GetWClkOut(0)->GetConnectionPoint(0), bus),
              Audio(0, kB)->GetWClkNode()->GetWClkIn(0));
    EXPECT_EQ(CTarnAppMgr::SearchConnectMIDIPlug(true, MIDI(kA)->GetMIDIOut(0)->GetConnectionPoint(0), bus),
              MIDI(kB)->GetMIDIIn(0));

    EXPECT_TRUE(CTarnAppMgr::CheckDeviceIsConnected(bus->GetRootNode()));
    // A list without any nodes counts as not connected and must not be read through its null
    // pointers.
    CTarnNodeList idle;
    EXPECT_FALSE(CTarnAppMgr::CheckDeviceIsConnected(&idle));
}

TEST_F(PatchbayRecordSync, SearchNodeStoresOnlyTheOutArgumentsGiven) {
    CTarnBusList* bus = nullptr;
    // A marker that is not null and not a real interface list. It is only compared, never read
    // through, and shows whether the failed search below wrote to its argument.
    CTarnInterfaceList* untouched = reinterpret_cast<CTarnInterfaceList*>(&bus);
    CTarnInterfaceList* interfaceOut = untouched;
    EXPECT_EQ(manager.SearchNode(kB, nullptr, &bus, nullptr), Audio(0, kB));
    EXPECT_EQ(bus, manager.GetInterfaceList(0)->GetBusList(0));
    EXPECT_EQ(manager.SearchNode(0x1234, &interfaceOut, &bus, nullptr), nullptr);
    EXPECT_EQ(interfaceOut, untouched);
    // Three answers: -1 for no node, 0 for a node whose list has no PC node, 1 once it has one.
    EXPECT_EQ(CTarnAppMgr::IsLocalDevice(nullptr), -1);
    EXPECT_EQ(CTarnAppMgr::IsLocalDevice(Audio(0, kA)), 0);
    // Set on the node list that A's audio and MIDI nodes share, so the MIDI node answers for it as
    // well.
    Audio(0, kA)->GetOwner()->SetPCNode(new CTarnPCNode);
    EXPECT_EQ(CTarnAppMgr::IsLocalDevice(MIDI(kA)), 1);
    // Starts with one entry, so the empty vector below shows that a failed selection also clears
    // what the caller passed in.
    std::vector<CTarnBaseNode*> changed{Audio(0, kA)};
    EXPECT_FALSE(manager.SelectNode(0x1234, &changed));
    EXPECT_TRUE(changed.empty());
}

}  // namespace
}  // namespace patchbay_test

// What the writer writes, the reader reads back: every plug field, every metadata item and every connection of
// a fake network.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "FakeNetwork.h"
#include "Reader.h"
#include "TarnBusManagerRead.h"
#include "TarnConfigurationRead.h"
#include "TarnDeviceRead.h"
#include "TarnNetworkRead.h"
#include "TarnPlugRead.h"
#include "Writer.h"

using namespace tarn_test;
using Info = VelmorTarn::ITarnOpaqueMetadata::MetadataInfo;

namespace {

// A metadata item reduced to plain values, so that items held by two unrelated containers can be
// compared by content rather than by pointer.
struct Item {
    std::string bytes;
    QUuid dataType;
    QUuid creator;
    QUuid cls;
    bool operator==(const Item&) const = default;
};

// GoogleTest picks this up when an item comparison fails, so the message shows text and ids
// instead of a raw byte dump.
std::ostream& operator<<(std::ostream& out, const Item& item) {
    return out << "[" << item.bytes << " " << item.dataType.toString().toStdString() << " "
               << item.creator.toString().toStdString() << " " << item.cls.toString().toStdString() << "]";
}

// Serves both the fake's container and the one rebuilt by the reader. The order of the items is
// kept, so comparing two results checks order as well as content. The default Info passed to
// getData has to match items whatever their ids are, yet leave out the non-persistent one.
std::vector<Item> itemsOf(VelmorTarn::ITarnOpaqueMetadataContainer* container) {
    std::vector<VelmorTarn::ITarnOpaqueMetadata*> items;
    container->getData(items, Info{});
    std::vector<Item> result;
    for (const VelmorTarn::ITarnOpaqueMetadata* item : items) {
        std::vector<unsigned char> bytes;
        item->getData(bytes);
        EXPECT_TRUE(item->isPersistent());
        result.push_back(
            {std::string(bytes.begin(), bytes.end()), item->getDataTypeId(), item->getCreatorId(), item->getClsId()});
    }
    return result;
}

// m_isPersistent is left at its default here; the one item that must not be saved sets it
// separately.
Info info(const char* dataType, const char* creator, const char* cls) {
    Info result;
    result.m_dataTypeId = QUuid(QString::fromLatin1(dataType));
    result.m_creatorId = QUuid(QString::fromLatin1(creator));
    result.m_clsId = QUuid(QString::fromLatin1(cls));
    return result;
}

// Two buses: a word-clock master feeding the computer and a second device, every plug type in both directions,
// names with markup, non-ASCII text, tabs and line breaks, and metadata of every shape on buses, devices and plugs.
class RoundTrip : public ::testing::Test {
protected:
    RoundTrip() {
        first.nickname = "Studio <A> & \"B\"";
        first.generation = 5;
        // The CR LF pair is deliberate: an XML parser turns a raw CR LF into a single LF, so the
        // bytes survive only if the writer protects them.
        first.addMetadata("preset=Live\r\nline two",
                          info("{11111111-1111-4111-8111-111111111111}", "{86e7bf21-8bcf-4021-a8b6-a45de36aded3}", ""));
        // The byte E9 followed by a blank is not valid UTF-8, and "]]>" would end a CDATA section
        // early, so the payload has to travel as bytes and not as plain text.
        first.addMetadata("caf\xe9 ]]> <x/>", Info{});
        Info hidden;
        hidden.m_isPersistent = false;
        first.addMetadata("not saved", hidden);
        second.nickname = "Stage";

        FakeDevice& qd4 = first.addDevice(0x0001F2FFFE00ABCDull);
        // The nickname mixes a two-byte UTF-8 letter with a tab, LF and CR, which XML normalises
        // to blanks when they stand raw in an attribute.
        qd4.names = {{VelmorTarn::kNameStringVendor, "Velmor"},
                     {VelmorTarn::kNameStringModel, "QD4"},
                     {VelmorTarn::kNameStringNickName, "B\xc3\xbchne links\tRack 2\nrow\r3"}};
        qd4.halID = {0x4c7e15, 0xf00007};
        qd4.properties["IsWordClockMaster"] = "On";
        // This text, not the 48000 set on the plugs below, is the rate expected back for the
        // device: 96000.
        qd4.properties["ActualSFC"] = "96000";
        qd4.properties["selInputChanMask"] = "1-8, 11";
        qd4.addMetadata("device note", info("", "{22222222-2222-4222-8222-222222222222}", ""));
        // The order matters, because the connections below pick plugs by index: 0 is the audio
        // output, 1 the audio input, 3 the MIDI input and 4 the word-clock output.
        const struct {
            bool destination;
            UInt32 type;
            std::vector<UInt32> dataTypes;
        } plugs[] = {
            {false, VelmorTarn::kPlugTypeAudio, {0, 6}},       {true, VelmorTarn::kPlugTypeAudio, {6}},
            {false, VelmorTarn::kPlugTypeMIDI, {0x80}},        {true, VelmorTarn::kPlugTypeMIDI, {}},
            {false, VelmorTarn::kPlugTypeWordClock, {0x1000}}, {true, VelmorTarn::kPlugTypeWordClock, {0x1000}},
        };
        UInt32 n = 0;
        for (const auto& p : plugs) {
            FakePlug& plug = qd4.addPlug(p.destination, p.type);
            // The increment happens here, before n is used again. The first plug gets isochID 1,
            // sequence 11 and subSequence 21, the sixth 6, 16 and 26; the ranges never overlap, so
            // a mix-up of two fields shows.
            plug.name = "Plug \xe2\x84\x96" + std::to_string(++n);
            plug.isochID = n;
            plug.sequence = 10 + n;
            plug.subSequence = 20 + n;
            // The current type is the first capability, so {0, 6} gives 0, and the MIDI input with
            // no capabilities falls back to kDataTypeNone.
            plug.dataType = p.dataTypes.empty() ? VelmorTarn::kDataTypeNone : p.dataTypes.front();
            plug.dataTypes = p.dataTypes;
            plug.sampleRate = 48000;
            plug.addMetadata("plug " + std::to_string(n), info("{33333333-3333-4333-8333-333333333333}", "",
                                                               "{44444444-4444-4444-8444-444444444444}"));
        }
        FakePlug& pcIn = first.computer->addPlug(true, VelmorTarn::kPlugTypeAudio);
        pcIn.isochID = 60;
        pcIn.sampleRate = 96000;
        FakePlug& pcOut = first.computer->addPlug(false, VelmorTarn::kPlugTypeMIDI);
        FakeDevice& rack = second.addDevice(0x99);
        FakePlug& rackIn = rack.addPlug(true, VelmorTarn::kPlugTypeAudio);
        FakePlug& rackClock = rack.addPlug(true, VelmorTarn::kPlugTypeWordClock);
        // Type 2 is expected to come back as kPlugTypeVoid, while its three data types must
        // survive unchanged.
        FakePlug& odd = rack.addPlug(false, 2);
        odd.dataTypes = {1, 2, 3};

        // One output feeds three inputs: the computer, the same device and a device on the other
        // bus. pcIn was taken before another plug was added to the computer, so the fake must keep
        // plugs at stable addresses.
        connect(*qd4.plugs[0], pcIn);
        connect(*qd4.plugs[0], *qd4.plugs[1]);
        connect(*qd4.plugs[0], rackIn);
        connect(*qd4.plugs[4], rackClock);
        connect(pcOut, *qd4.plugs[3]);
    }

    // The text is the sole link between the two halves. The reader is a fixture member, so it is
    // still alive while the test uses the returned configuration. The checks are EXPECT because
    // ASSERT cannot be used in a function that returns a value.
    TarnConfigurationRead* writeAndRead() {
        Writer writer;
        writer.setBusMgrs({&first, &second});
        QString text;
        EXPECT_TRUE(writer.write(text));
        EXPECT_TRUE(reader.read(text)) << reader.getErrorMessage().toStdString();
        return reader.getConfiguration();
    }

    FakeBusManager first;
    FakeBusManager second;
    Reader reader;
};

}  // namespace

// Walks the fakes and the read objects in parallel by index, so a changed order of buses, devices
// or plugs fails too.
TEST_F(RoundTrip, EveryBusDeviceAndPlugFieldComesBack) {
    TarnConfigurationRead* configuration = writeAndRead();
    std::vector<TarnBusManagerRead*> buses;
    configuration->m_network->getBusManagers(buses);
    ASSERT_EQ(buses.size(), 2u);
    FakeBusManager* fakes[] = {&first, &second};
    for (std::size_t b = 0; b < 2; ++b) {
        EXPECT_EQ(buses[b]->m_nickname, fakes[b]->nickname);
        std::vector<VelmorTarn::ITarnDevice*> devices;
        fakes[b]->getDeviceList(devices, false);
        // ASSERT, since the loop indexes both lists and would run past the end of the shorter one.
        ASSERT_EQ(buses[b]->m_devices.size(), devices.size());
        for (std::size_t d = 0; d < devices.size(); ++d) {
            auto* fake = static_cast<FakeDevice*>(devices[d]);
            const TarnDeviceRead* read = buses[b]->m_devices[d];
            SCOPED_TRACE(fake->guid);
            EXPECT_EQ(read->m_guid, fake->guid);
            EXPECT_EQ(read->m_vendorID, fake->halID.vendorID);
            EXPECT_EQ(read->m_modelID, fake->halID.modelID);
            EXPECT_EQ(read->m_kind, fake->streamingDriver ? 0u : 1u);
            EXPECT_EQ(read->m_vendor, fake->getNameString(VelmorTarn::kNameStringVendor));
            EXPECT_EQ(read->m_model, fake->getNameString(VelmorTarn::kNameStringModel));
            EXPECT_EQ(read->m_nickname, fake->getNameString(VelmorTarn::kNameStringNickName));
            ASSERT_EQ(read->m_plugs.size(), fake->plugs.size());
            for (std::size_t p = 0; p < fake->plugs.size(); ++p) {
                const FakePlug& live = *fake->plugs[p];
                const TarnPlugRead& plug = *read->m_plugs[p];
                SCOPED_TRACE(p);
                // The odd plug on the second bus is the case that takes the first branch.
                EXPECT_EQ(plug.m_plugType, live.type == 2 ? VelmorTarn::kPlugTypeVoid : live.type);
                EXPECT_EQ(plug.m_isDestination, live.destination);
                EXPECT_EQ(plug.m_uniqueStreamEndpointID, live.endpointID);
                EXPECT_EQ(plug.m_plugName, live.name);
                EXPECT_EQ(plug.m_halID, live.halID);
                EXPECT_EQ(plug.m_isochID, live.isochID);
                EXPECT_EQ(plug.m_sequence, live.sequence);
                EXPECT_EQ(plug.m_subsequence, live.subSequence);
                EXPECT_EQ(plug.m_dataType, live.dataType);
                EXPECT_EQ(plug.m_dataTypeCapabilities, live.dataTypes);
                // Plugs come back with the device's rate, not their own: the first device's plugs
                // were given 48000 but return 96000. The literal rates after the loops pin the
                // device value itself.
                EXPECT_EQ(plug.m_sampleRate, read->m_profileSampleRate);
                EXPECT_EQ(plug.m_sampleRates, std::vector<UInt32>{read->m_profileSampleRate});
                // The fake has no counterpart for this id, so it is just checked for being set.
                EXPECT_FALSE(plug.m_plugID.isNull());
                EXPECT_EQ(plug.m_parent, read);
            }
        }
    }
    EXPECT_EQ(buses[0]->m_devices[0]->m_profileSampleRate, 96000u);  // the word-clock master's measured rate
    EXPECT_EQ(buses[0]->m_devices[1]->m_profileSampleRate, 96000u);  // the computer's first input audio plug
    EXPECT_EQ(buses[1]->m_devices[0]->m_profileSampleRate, 0u);      // its audio plug reports no rate
}

TEST_F(RoundTrip, EveryPersistentMetadataItemComesBackWithItsIdsAndBytes) {
    TarnConfigurationRead* configuration = writeAndRead();
    TarnBusManagerRead* bus = configuration->m_network->m_busManagers[0];
    // Three items were added to this bus, and both sides must list the same two.
    EXPECT_EQ(itemsOf(bus->m_metadataContainer), itemsOf(first.getMetadataContainer()));
    EXPECT_EQ(itemsOf(bus->m_metadataContainer).size(), 2u);  // the non-persistent item stays home
    EXPECT_EQ(itemsOf(bus->m_metadataContainer)[0].bytes, "preset=Live\r\nline two");

    TarnDeviceRead* qd4 = bus->m_devices[0];
    // The device's own item, then the service's selected-channel item that the write refreshed, blanks kept.
    const std::vector<Item> deviceItems = itemsOf(qd4->m_metadataContainer);
    // Must follow writeAndRead, because the write itself changes the fake's container.
    EXPECT_EQ(deviceItems, itemsOf(first.devices[0]->getMetadataContainer()));
    ASSERT_EQ(deviceItems.size(), 2u);
    // The input mask is copied with its blank after the comma; no output mask was set, so that
    // element stays empty.
    EXPECT_EQ(deviceItems[1].bytes,
              "<tCMS><Device><selInputChannels>1-8, 11</selInputChannels><selOutputChannels></selOutputChannels>"
              "</Device></tCMS>");
    for (std::size_t p = 0; p < qd4->m_plugs.size(); ++p) {
        EXPECT_EQ(itemsOf(qd4->m_plugs[p]->m_metadataContainer),
                  itemsOf(first.devices[0]->plugs[p]->getMetadataContainer()));
    }
}

// Turns both sides into maps from a plug's endpoint id to the ids of its peers, since live and
// read plugs are different objects.
TEST_F(RoundTrip, EveryConnectionComesBackOnBothPlugs) {
    TarnConfigurationRead* configuration = writeAndRead();
    std::map<std::string, std::vector<std::string>> written;
    std::map<std::string, std::vector<std::string>> read;
    for (FakeBusManager* bus : {&first, &second}) {
        std::vector<VelmorTarn::ITarnDevice*> devices;
        bus->getDeviceList(devices, false);
        for (VelmorTarn::ITarnDevice* device : devices) {
            for (const auto& plug : static_cast<FakeDevice*>(device)->plugs) {
                for (VelmorTarn::ITarnPlug* peer : plug->connections) {
                    // The key is created only when a peer exists, here and in the loop over the
                    // read plugs, so unconnected plugs appear in neither map.
                    written[plug->endpointID].push_back(peer->getUniqueStreamEndpointId());
                }
            }
        }
    }
    // Using the map's own key also checks that plugs are filed under their endpoint id.
    for (const auto& [id, plug] : configuration->m_plugMap) {
        for (const TarnPlugRead* peer : plug->m_connectedPlugs) read[id].push_back(peer->m_uniqueStreamEndpointID);
    }
    EXPECT_EQ(read, written);
    EXPECT_TRUE(configuration->m_network->m_busManagers[0]->m_devices[0]->clockmaster());
    EXPECT_TRUE(configuration->m_network->m_busManagers[0]->m_devices[0]->hasOutputConnections());
    // The rack receives word clock over a connection, which must not make it a master.
    EXPECT_FALSE(configuration->m_network->m_busManagers[1]->m_devices[0]->clockmaster());
}

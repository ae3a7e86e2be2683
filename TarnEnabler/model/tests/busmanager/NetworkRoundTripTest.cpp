// A network built on the simulated bus, written as a configuration and read back: every device and plug field,
// every metadata item and every connection of the live model comes back from the document.
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QString>
#include <QUuid>

#include "BusManagerFixture.h"
#include "ITarnOpaqueMetadata.h"
#include "ITarnOpaqueMetadataContainer.h"
#include "Reader.h"
#include "TarnBusManagerRead.h"
#include "TarnConfigurationRead.h"
#include "TarnDeviceRead.h"
#include "TarnNetworkRead.h"
#include "TarnOpaqueMetadataContainer.h"
#include "TarnPlugRead.h"
#include "Writer.h"

using namespace fwsim;
using Info = VelmorTarn::ITarnOpaqueMetadata::MetadataInfo;

namespace tarn_test {
namespace {

// Fills the arguments of addDynamicPlug that SetUp leaves unassigned. Zero would not do for this,
// since the MIDI input below passes 0 as a real value in two of the same positions.
constexpr UInt32 kNone = 0xFFFFFFFF;
constexpr UInt32 kAudioData = 0x40;
constexpr UInt32 kMIDIData = 0x80;

// A metadata item copied out by value. The live model and the one read back hold different
// objects, so comparing pointers would always fail; the defaulted equality compares the bytes and
// all three ids instead.
struct Item {
    std::string bytes;
    QUuid dataType;
    QUuid creator;
    QUuid cls;
    bool operator==(const Item&) const = default;
};

// Used by GoogleTest when a comparison fails. The creator and class ids are left out, so two items
// that print alike can still be unequal.
std::ostream& operator<<(std::ostream& out, const Item& item) {
    return out << "[" << item.bytes << " " << item.dataType.toString().toStdString() << "]";
}

// Keeps the order in which the container returns its items, so comparing two results checks order
// as well as content.
std::vector<Item> itemsOf(VelmorTarn::ITarnOpaqueMetadataContainer* container) {
    std::vector<VelmorTarn::ITarnOpaqueMetadata*> items;
    container->getData(items, Info{});
    std::vector<Item> result;
    for (const VelmorTarn::ITarnOpaqueMetadata* item : items) {
        std::vector<unsigned char> bytes;
        item->getData(bytes);
        // Built from the byte range rather than a C string, so a zero byte would not cut the item
        // short.
        result.push_back(
            {std::string(bytes.begin(), bytes.end()), item->getDataTypeId(), item->getCreatorId(), item->getClsId()});
    }
    return result;
}

// Every item gets the same creator and its own data type. The class id stays as Info's default,
// and the round trip must bring that default back too.
void addItem(VelmorTarn::ITarnObject* object, const std::string& text, const char* dataType) {
    Info info;
    info.m_dataTypeId = QUuid(QString::fromLatin1(dataType));
    info.m_creatorId = QUuid(QString::fromLatin1("{86e7bf21-8bcf-4021-a8b6-a45de36aded3}"));
    object->getMetadataContainer()->addMetadata(std::vector<unsigned char>(text.begin(), text.end()), info);
}

// The computer feeding the low device, the low device feeding the high one and clocking the computer, the high
// device's MIDI received by the computer; metadata on the bus, a device and plugs.
class NetworkRoundTrip : public BusManagerFixture {
protected:
    void SetUp() override {
        // Puts output stream 0 of the low device on channel 10 and that of any other scripted node
        // on 20. The computer's MIDI input below is given the same 20, so the two numbers have to
        // change together.
        TestTransporters::script(kAnyNode, [](CTestTransporter& t) {
            t.script().stream(false, 0).channel = t.guid() == kGuidLow ? 10 : 20;
        });
        start(SimNetwork::withComputerAnd(TestNode{.guid = kGuidHigh}, TestNode{.guid = kGuidLow}));
        // Markup characters and quotes come back unchanged only if the writer and the reader agree
        // on how to escape them.
        busManager().setNickname("Studio <A> & \"B\"");
        // The two-character line ending is part of the check: the metadata test expects these
        // exact bytes, so a document format that turned it into a single newline would fail there.
        addItem(&busManager(), "preset=Live\r\nline two", "{11111111-1111-4111-8111-111111111111}");
        CTarnTransporter* low = device(kGuidLow);
        CTarnTransporter* high = device(kGuidHigh);
        addItem(low, "device note", "{22222222-2222-4222-8222-222222222222}");

        const UInt32 out = computer().addDynamicPlug(kOut, kNone, kPlugTypeAudio, kNone, kNone, kAudioData, 48000,
                                                     kNone, "{5e1b0000-0000-4000-8000-000000000001}", "To low");
        VelmorTarn::ITarnPlug* computerOut = computer().getPlug(out);
        addItem(computerOut, "plug note", "{33333333-3333-4333-8333-333333333333}");
        // The device plugs joined here and on the next line sit at indexes 2, 1 and 4, so a reader
        // that tied each link to the first plug of its type would fail the connection test.
        computerOut->connect(plug(low, kIn, kPlugTypeAudio, 2), false);
        plug(low, kOut, kPlugTypeAudio, 1)->connect(plug(high, kIn, kPlugTypeAudio, 4), false);
        plug(low, kOut, kPlugTypeWordClock)->connect(plug(&computer(), kIn, kPlugTypeWordClock), false);
        const UInt32 midiIn = computer().addDynamicPlug(kIn, kNone, kPlugTypeMIDI, 0, 0, kMIDIData, 48000, 20,
                                                        "{5e1b0000-0000-4000-8000-000000000002}", "From high");
        plug(high, kOut, kPlugTypeMIDI)->connect(computer().getPlug(midiIn), false);
        addItem(plug(high, kOut, kPlugTypeMIDI), "midi note", "{44444444-4444-4444-8444-444444444444}");
    }

    TarnConfigurationRead* writeAndRead() {
        Writer writer;
        writer.setBusMgrs({&busManager()});
        QString text;
        // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in
        // a function that returns one. After a failure the function still goes on and returns what
        // the reader has.
        EXPECT_TRUE(writer.write(text));
        EXPECT_TRUE(reader.read(text)) << reader.getErrorMessage().toStdString();
        return reader.getConfiguration();
    }
    // Gives null when the document holds no bus, which is why the tests assert on the result
    // before using it.
    TarnBusManagerRead* readBus() {
        TarnConfigurationRead* configuration = writeAndRead();
        std::vector<TarnBusManagerRead*> buses;
        configuration->m_network->getBusManagers(buses);
        EXPECT_EQ(buses.size(), 1u);
        return buses.empty() ? nullptr : buses[0];
    }
    std::vector<VelmorTarn::ITarnDevice*> liveDevices() {
        std::vector<VelmorTarn::ITarnDevice*> devices;
        busManager().getDeviceList(devices, false);
        return devices;
    }

    // A member rather than a local of writeAndRead, because the tests go on following pointers
    // into its configuration after that function has returned.
    Reader reader;
};

TEST_F(NetworkRoundTrip, EveryDeviceAndPlugFieldComesBack) {
    TarnBusManagerRead* bus = readBus();
    ASSERT_NE(bus, nullptr);
    EXPECT_EQ(bus->m_nickname, "Studio <A> & \"B\"");
    const std::vector<VelmorTarn::ITarnDevice*> devices = liveDevices();
    // Live and read devices are paired by position, so the counts must agree before the loop
    // indexes both lists. This also makes device order part of what is checked; the plugs below
    // are treated the same way.
    ASSERT_EQ(bus->m_devices.size(), devices.size());
    for (std::size_t d = 0; d < devices.size(); ++d) {
        VelmorTarn::ITarnDevice* live = devices[d];
        const TarnDeviceRead* read = bus->m_devices[d];
        SCOPED_TRACE(d);
        EXPECT_EQ(read->m_guid, live->getGUID());
        // A streaming driver is expected as kind 0, any other device as kind 1.
        EXPECT_EQ(read->m_kind, live->isStreamingDriver() ? 0u : 1u);
        EXPECT_EQ(read->m_vendorID, live->getHALID().vendorID);
        EXPECT_EQ(read->m_modelID, live->getHALID().modelID);
        EXPECT_EQ(read->m_vendor, live->getNameString(VelmorTarn::kNameStringVendor));
        EXPECT_EQ(read->m_model, live->getNameString(VelmorTarn::kNameStringModel));
        EXPECT_EQ(read->m_nickname, live->getNameString(VelmorTarn::kNameStringNickName));
        std::vector<VelmorTarn::ITarnPlug*> plugs;
        live->getPlugs(plugs);
        ASSERT_EQ(read->m_plugs.size(), plugs.size());
        for (std::size_t p = 0; p < plugs.size(); ++p) {
            VelmorTarn::ITarnPlug* plug = plugs[p];
            const TarnPlugRead& back = *read->m_plugs[p];
            SCOPED_TRACE(p);
            EXPECT_EQ(back.m_plugType, plug->getPlugType());
            EXPECT_EQ(back.m_isDestination, plug->isDestination());
            EXPECT_EQ(back.m_uniqueStreamEndpointID, plug->getUniqueStreamEndpointId());
            EXPECT_EQ(back.m_plugName, plug->getPlugName());
            EXPECT_EQ(back.m_halID, plug->getPlugHALID());
            EXPECT_EQ(back.m_isochID, plug->getIsochID());
            EXPECT_EQ(back.m_sequence, plug->getSeqID());
            EXPECT_EQ(back.m_subsequence, plug->getSubSeqID());
            EXPECT_EQ(back.m_dataType, plug->getDataType());
            std::vector<UInt32> dataTypes;
            plug->getDataTypeList(dataTypes);
            EXPECT_EQ(back.m_dataTypeCapabilities, dataTypes);
            // Compared with the profile rate of the device read from the same document, not with
            // the live plug.
            EXPECT_EQ(back.m_sampleRate, read->m_profileSampleRate);
            // The back pointer must lead to the device object the reader made, not to the live
            // one.
            EXPECT_EQ(back.m_parent, read);
        }
    }
}

TEST_F(NetworkRoundTrip, EveryMetadataItemComesBackWithItsIdsAndBytes) {
    TarnBusManagerRead* bus = readBus();
    ASSERT_NE(bus, nullptr);
    EXPECT_EQ(itemsOf(bus->m_metadataContainer), itemsOf(busManager().getMetadataContainer()));
    // Without a fixed count, two empty lists would compare equal and an item missing on both sides
    // would go unnoticed.
    ASSERT_EQ(itemsOf(bus->m_metadataContainer).size(), 1u);
    EXPECT_EQ(itemsOf(bus->m_metadataContainer)[0].bytes, "preset=Live\r\nline two");
    const std::vector<VelmorTarn::ITarnDevice*> devices = liveDevices();
    // Counts the live plugs' items for the same reason: SetUp adds one to the computer's output
    // and one to the high device's MIDI output, hence the 2 expected at the end.
    std::size_t plugItems = 0;
    for (std::size_t d = 0; d < devices.size(); ++d) {
        EXPECT_EQ(itemsOf(bus->m_devices[d]->m_metadataContainer), itemsOf(devices[d]->getMetadataContainer()));
        std::vector<VelmorTarn::ITarnPlug*> plugs;
        devices[d]->getPlugs(plugs);
        for (std::size_t p = 0; p < plugs.size(); ++p) {
            const std::vector<Item> items = itemsOf(plugs[p]->getMetadataContainer());
            EXPECT_EQ(itemsOf(bus->m_devices[d]->m_plugs[p]->m_metadataContainer), items);
            plugItems += items.size();
        }
    }
    EXPECT_EQ(plugItems, 2u);
}

TEST_F(NetworkRoundTrip, EveryConnectionComesBackOnBothPlugs) {
    TarnConfigurationRead* configuration = writeAndRead();
    // Maps a plug's endpoint id to the ids of its peers. An entry appears only when a peer is
    // added, so unconnected plugs are absent from both maps and do not disturb the comparison.
    std::map<std::string, std::vector<std::string>> written;
    for (VelmorTarn::ITarnDevice* device : liveDevices()) {
        std::vector<VelmorTarn::ITarnPlug*> plugs;
        device->getPlugs(plugs);
        for (VelmorTarn::ITarnPlug* plug : plugs) {
            for (VelmorTarn::ITarnPlug* peer : connectionsOf(plug)) {
                written[plug->getUniqueStreamEndpointId()].push_back(peer->getUniqueStreamEndpointId());
            }
        }
    }
    std::map<std::string, std::vector<std::string>> read;
    for (const auto& [id, plug] : configuration->m_plugMap) {
        for (const TarnPlugRead* peer : plug->m_connectedPlugs) read[id].push_back(peer->m_uniqueStreamEndpointID);
    }
    // SetUp makes four connections between eight different plugs, and each is entered from both
    // its ends: 4 x 2 = 8 keys with one peer each.
    EXPECT_EQ(written.size(), 8u);
    EXPECT_EQ(read, written);
    // The low device clocks the network in the document as on the bus.
    TarnBusManagerRead* bus = configuration->m_network->m_busManagers[0];
    // The low device comes first in the list although SetUp hands the high one to the network
    // first.
    EXPECT_EQ(bus->m_devices[0]->m_guid, kGuidLow);
    EXPECT_TRUE(bus->m_devices[0]->clockmaster());
    EXPECT_EQ(busManager().getClockMaster(), device(kGuidLow));
}

}  // namespace
}  // namespace tarn_test

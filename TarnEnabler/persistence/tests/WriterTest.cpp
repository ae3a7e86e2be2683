// The configuration writer against small fake networks: whole documents compared with fixed texts, and the
// rules for the profile sample rate, plug words, lists, connections, device order and failures.
#include <string>
#include <vector>

#include <QDomDocument>
#include <QDomNodeList>

#include <gtest/gtest.h>

#include "ConfigurationText.h"
#include "FakeNetwork.h"
#include "Writer.h"

using namespace tarn_test;
using Info = VelmorTarn::ITarnOpaqueMetadata::MetadataInfo;

namespace {

// These two ids appear unchanged in the expected texts, because normaliseGeneratedIds() leaves
// fixed ids alone and renames the ones made during a write.
const QUuid kPresetCreator("{86e7bf21-8bcf-4021-a8b6-a45de36aded3}");
const QUuid kPresetType("{0a0b0c0d-0000-4000-8000-000000000001}");

// Runs one complete write with a fresh Writer, so no state carries over between calls. A failed
// write is recorded by EXPECT_TRUE without ending the test, and the caller then goes on with
// whatever text holds.
QString written(std::vector<VelmorTarn::ITarnBusManager*> buses) {
    Writer writer;
    writer.setBusMgrs(std::move(buses));
    QString text;
    EXPECT_TRUE(writer.write(text));
    return text;
}

QDomDocument parsed(const QString& text) {
    QDomDocument document;
    // The first closing angle bracket ends the XML declaration, so parsing starts at the root
    // element. Were there no bracket at all, indexOf() would give -1 and mid(0) would pass the
    // whole text.
    EXPECT_TRUE(document.setContent(text.mid(text.indexOf(u'>') + 1)));
    return document;
}

// The values of one attribute on every element of one name, in document order.
std::vector<QString> attributeValues(const QString& text, const QString& tag, const QString& attribute) {
    // The node list holds its own reference to the tree, so it stays usable after the temporary
    // document from parsed() is gone.
    const QDomNodeList elements = parsed(text).elementsByTagName(tag);
    std::vector<QString> values;
    // An element without the attribute still adds an empty string. The size of the result
    // therefore counts the elements, which the tests rely on, but a missing attribute and an empty
    // one look alike.
    for (int i = 0; i < elements.count(); ++i) values.push_back(elements.item(i).toElement().attribute(attribute));
    return values;
}

// Sets the creator and the data type and leaves the other members as Info initialises them.
Info presetInfo() {
    Info info;
    info.m_creatorId = kPresetCreator;
    info.m_dataTypeId = kPresetType;
    return info;
}

}  // namespace

// Fixes the smallest document: the computer gets a device element and a transporter even without
// plugs, and the empty containers are still written. The first generated id links the two,
// standing once as associatedPCTransporter and once as halID.
TEST(WriterDocument, ComputerAloneGivesOneBusOneDeviceOneTransporterAndNoConnections) {
    FakeBusManager bus;
    bus.nickname = "Home";
    bus.generation = 3;
    bus.computer->names[VelmorTarn::kNameStringNickName] = "Mac";

    // The comparison is exact, so indentation, attribute order and self-closed empty elements all
    // count. A deliberate change of format has to be made in this text and in the longer one of
    // the next test.
    const QString expected = QStringLiteral(
        R"(<?xml version="1.0" encoding="utf-8"?><TarnConfiguration xmlns="urn:velmor:tarn:configuration" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" xsi:noNamespaceSchemaLocation="TarnPersistenceSchema.xsd" schemaVersion="1">
 <IEEE1394Network busConfigGeneration="">
  <IEEE1394Bus busID="" virtualBusID="" deviceGeneration="3" busName="Home">
   <MetadataContainer/>
   <IEEE1394Device vendor="" model="" nickName="Mac" GUID="a95fffe000001" vendorID="0" modelID="0">
    <PHY>
     <Port id="" connectorType=""/>
    </PHY>
    <TarnDevice>
     <MetadataContainer>
      <Metadata dataTypeID="{00000000-0000-0000-0000-000000000000}" creatorID="{6e634d65-49c2-44a0-8538-846f873d7894}" classID="{00000000-0000-0000-0000-000000000000}"><![CDATA[<tCMS><Device><selInputChannels/><selOutputChannels/></Device></tCMS>]]></Metadata>
     </MetadataContainer>
     <TarnPC associatedPCTransporter="{uuid-1}"/>
    </TarnDevice>
   </IEEE1394Device>
  </IEEE1394Bus>
 </IEEE1394Network>
 <HALs>
  <Transporter halID="{uuid-1}">
   <DeviceTransporter>
    <NodeApplication/>
    <NodeController>
     <NodeControlPlugProfile profileSampleRate=""/>
    </NodeController>
   </DeviceTransporter>
  </Transporter>
 </HALs>
 <Connections/>
</TarnConfiguration>)");
    // Generated ids are renumbered by first appearance in the text, which makes the result
    // repeatable. Both sides become std::string because GoogleTest can print that readably when
    // they differ.
    EXPECT_EQ(normaliseGeneratedIds(written({&bus})).toStdString(), expected.toStdString());
}

// Covers the links between the two halves of the document. Main Out refers to uuid-2, the
// application plug uuid-2 implements hal-1, and hal-1 names the MUX plug uuid-6, which carries
// isochID 3. The hal numbers restart at 1 in each transporter, while generated ids are unique
// across the document.
TEST(WriterDocument, DeviceWithPlugsMetadataAndConnectionsInTheFormatsOrder) {
    FakeBusManager bus;
    bus.nickname = "Studio A";
    bus.generation = 12;
    // The ampersand must come out as it is, since metadata is written as CDATA. The device
    // nickname below goes into an attribute instead, where its angle brackets have to be escaped.
    bus.addMetadata("scene=Live & Loud", presetInfo());
    // The GUID is written in hexadecimal without leading zeros, so this value becomes
    // 1f2fffe00abcd.
    FakeDevice& qd4 = bus.addDevice(0x0001f2fffe00abcdull);
    qd4.names = {{VelmorTarn::kNameStringVendor, "Velmor"}, {VelmorTarn::kNameStringModel, "QD4"},
                 {VelmorTarn::kNameStringNickName, "Desk <L>"}};
    // Both parts are written in decimal: 0x4c7e15 becomes vendorID 5013013 and 0xf00007 becomes
    // modelID 15728647.
    qd4.halID = {0x4c7e15, 0xf00007};
    // With the device as word clock master, the profile rate is the 44100 of ActualSFC and not the
    // 48000 that its audio plug reports.
    qd4.properties["IsWordClockMaster"] = "On";
    qd4.properties["ActualSFC"] = "44100";
    qd4.properties["selInputChanMask"] = "1-4";
    qd4.properties["selOutputChanMask"] = "1-2";
    // The references to plugs stay valid while more plugs are added, because the fake device keeps
    // its plugs behind pointers.
    FakePlug& audioOut = qd4.addPlug(false, VelmorTarn::kPlugTypeAudio);
    audioOut.name = "Main Out";
    audioOut.isochID = 3;
    audioOut.sequence = 1;
    audioOut.subSequence = 2;
    audioOut.dataType = 6;
    audioOut.dataTypes = {6, 7};
    audioOut.sampleRate = 48000;
    audioOut.addMetadata("label", presetInfo());
    // The isochronous id and sequence numbers are not set here, so the expected text shows the
    // fake's defaults of 0 for them. The data type 0x1000 is written in decimal as 4096.
    FakePlug& clockOut = qd4.addPlug(false, VelmorTarn::kPlugTypeWordClock);
    clockOut.name = "Clock";
    clockOut.dataType = 0x1000;
    clockOut.dataTypes = {0x1000};
    // No data type is set on this plug. The expected 4294967295 is the fake's default printed as
    // an unsigned number, and the empty type list gives an empty dataTypeCapabilities.
    FakePlug& pcIn = bus.computer->addPlug(true, VelmorTarn::kPlugTypeAudio);
    pcIn.name = "PC In";
    pcIn.isochID = 1;
    pcIn.sampleRate = 48000;
    connect(audioOut, pcIn);

    const QString expected = QStringLiteral(
        R"(<?xml version="1.0" encoding="utf-8"?><TarnConfiguration xmlns="urn:velmor:tarn:configuration" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" xsi:noNamespaceSchemaLocation="TarnPersistenceSchema.xsd" schemaVersion="1">
 <IEEE1394Network busConfigGeneration="">
  <IEEE1394Bus busID="" virtualBusID="" deviceGeneration="12" busName="Studio A">
   <MetadataContainer>
    <Metadata dataTypeID="{0a0b0c0d-0000-4000-8000-000000000001}" creatorID="{86e7bf21-8bcf-4021-a8b6-a45de36aded3}" classID="{00000000-0000-0000-0000-000000000000}"><![CDATA[scene=Live & Loud]]></Metadata>
   </MetadataContainer>
   <IEEE1394Device vendor="Velmor" model="QD4" nickName="Desk &lt;L&gt;" GUID="1f2fffe00abcd" vendorID="5013013" modelID="15728647">
    <PHY>
     <Port id="" connectorType=""/>
    </PHY>
    <TarnDevice>
     <MetadataContainer>
      <Metadata dataTypeID="{00000000-0000-0000-0000-000000000000}" creatorID="{6e634d65-49c2-44a0-8538-846f873d7894}" classID="{00000000-0000-0000-0000-000000000000}"><![CDATA[<tCMS><Device><selInputChannels>1-4</selInputChannels><selOutputChannels>1-2</selOutputChannels></Device></tCMS>]]></Metadata>
     </MetadataContainer>
     <TarnTransporter associatedDeviceTransporter="{uuid-1}">
      <TarnDevicePlug uniqueStreamEndpointID="ENDPOINT-1" plugName="Main Out" plugType="audio" direction="out">
       <MetadataContainer>
        <Metadata dataTypeID="{0a0b0c0d-0000-4000-8000-000000000001}" creatorID="{86e7bf21-8bcf-4021-a8b6-a45de36aded3}" classID="{00000000-0000-0000-0000-000000000000}"><![CDATA[label]]></Metadata>
       </MetadataContainer>
       <TarnTransporterPlug nodeAppPlugID="{uuid-2}"/>
      </TarnDevicePlug>
      <TarnDevicePlug uniqueStreamEndpointID="ENDPOINT-2" plugName="Clock" plugType="clock" direction="out">
       <MetadataContainer/>
       <TarnTransporterPlug nodeAppPlugID="{uuid-3}"/>
      </TarnDevicePlug>
     </TarnTransporter>
    </TarnDevice>
   </IEEE1394Device>
   <IEEE1394Device vendor="" model="" nickName="" GUID="a95fffe000001" vendorID="0" modelID="0">
    <PHY>
     <Port id="" connectorType=""/>
    </PHY>
    <TarnDevice>
     <MetadataContainer>
      <Metadata dataTypeID="{00000000-0000-0000-0000-000000000000}" creatorID="{6e634d65-49c2-44a0-8538-846f873d7894}" classID="{00000000-0000-0000-0000-000000000000}"><![CDATA[<tCMS><Device><selInputChannels/><selOutputChannels/></Device></tCMS>]]></Metadata>
     </MetadataContainer>
     <TarnPC associatedPCTransporter="{uuid-4}">
      <TarnDevicePlug uniqueStreamEndpointID="ENDPOINT-3" plugName="PC In" plugType="audio" direction="in">
       <MetadataContainer/>
       <TarnPCPlug driverPlugID="{uuid-5}"/>
      </TarnDevicePlug>
     </TarnPC>
    </TarnDevice>
   </IEEE1394Device>
  </IEEE1394Bus>
 </IEEE1394Network>
 <HALs>
  <Transporter halID="{uuid-1}">
   <DeviceTransporter>
    <NodeApplication>
     <NodeApplicationPlug id="{uuid-2}" implements="hal-1"/>
     <NodeApplicationPlug id="{uuid-3}" implements="hal-2"/>
    </NodeApplication>
    <NodeController>
     <NodeControlPlugProfile profileSampleRate="44100">
      <NodeControlPlug id="hal-1" MUXPlugID="{uuid-6}" sequence="1" subSequence="2" dataType="6" dataTypeCapabilities="6,7"/>
      <NodeControlPlug id="hal-2" MUXPlugID="{uuid-7}" sequence="0" subSequence="0" dataType="4096" dataTypeCapabilities="4096"/>
     </NodeControlPlugProfile>
     <MUXPlug id="{uuid-6}" isochID="3"/>
     <MUXPlug id="{uuid-7}" isochID="0"/>
    </NodeController>
   </DeviceTransporter>
  </Transporter>
  <Transporter halID="{uuid-4}">
   <DeviceTransporter>
    <NodeApplication>
     <NodeApplicationPlug id="{uuid-5}" implements="hal-1"/>
    </NodeApplication>
    <NodeController>
     <NodeControlPlugProfile profileSampleRate="48000">
      <NodeControlPlug id="hal-1" MUXPlugID="{uuid-8}" sequence="0" subSequence="0" dataType="4294967295" dataTypeCapabilities=""/>
     </NodeControlPlugProfile>
     <MUXPlug id="{uuid-8}" isochID="1"/>
    </NodeController>
   </DeviceTransporter>
  </Transporter>
 </HALs>
 <Connections>
  <Patch srcEndPointLocator="ENDPOINT-1" destEndPointLocator="ENDPOINT-3"/>
 </Connections>
</TarnConfiguration>)");
    // The fake's endpoint ids hold process-wide plug numbers; name them by position instead.
    QString text = normaliseGeneratedIds(written({&bus}));
    // This runs after the write because the plugs' endpoint ids are known only at run time. The
    // replacements follow the order in which the plugs appear in the document.
    text.replace(QString::fromStdString(audioOut.endpointID), QStringLiteral("ENDPOINT-1"));
    text.replace(QString::fromStdString(clockOut.endpointID), QStringLiteral("ENDPOINT-2"));
    text.replace(QString::fromStdString(pcIn.endpointID), QStringLiteral("ENDPOINT-3"));
    EXPECT_EQ(text.toStdString(), expected.toStdString());
}

// The inequality shows that ids are made anew on each write; without it, the equality after
// normalising would also hold for a writer that reused its ids. Plugs 0 and 2 are inputs, 1 and 3
// outputs.
TEST(WriterDocument, TwoWritesOfAnUnchangedNetworkDifferOnlyInGeneratedIds) {
    FakeBusManager bus;
    FakeDevice& device = bus.addDevice(0x42);
    for (int i = 0; i < 4; ++i) device.addPlug(i % 2 == 0, VelmorTarn::kPlugTypeAudio).sampleRate = 48000;
    const QString first = written({&bus});
    const QString second = written({&bus});
    EXPECT_NE(first, second);
    EXPECT_EQ(normaliseGeneratedIds(first), normaliseGeneratedIds(second));
}

// One row of the rate table. In plugs, true means an input and false an output, and an empty
// expected string means that no rate is written.
struct ProfileRateCase {
    const char* name;
    bool streamingDriver;
    std::vector<std::pair<bool, UInt32>> plugs;  // direction, type; audio plugs report 10000 + index
    const char* wordClockMaster;                 // nullptr: property not answered with success
    const char* actualSFC;
    const char* expected;
};

// GoogleTest finds this through the argument's namespace, so it has to stay in the same namespace
// as ProfileRateCase. Without it, a failing case would be printed as raw bytes.
void PrintTo(const ProfileRateCase& c, std::ostream* out) { *out << c.name; }

class WriterProfileRate : public ::testing::TestWithParam<ProfileRateCase> {};

// The rule under test: a master with a usable ActualSFC takes that rate, otherwise the first audio
// input decides, then the first audio output, and failing those the rate is empty. An audio plug
// is needed even for a master: OnlyMidiPlugsGiveEmpty has "On" and "44100" and still expects an
// empty text.
TEST_P(WriterProfileRate, FollowsTheWordClockMasterAndTheFirstAudioPlug) {
    const ProfileRateCase& c = GetParam();
    FakeBusManager bus;
    FakeDevice& device = c.streamingDriver ? *bus.computer : bus.addDevice(0x10);
    for (std::size_t i = 0; i < c.plugs.size(); ++i) {
        // Every plug gets a rate of 10000 plus its index, whatever its type, so the written rate
        // tells which plug was chosen. For example, an output at index 0 and an input at index 1
        // give 10001 when the input wins.
        device.addPlug(c.plugs[i].first, c.plugs[i].second).sampleRate = 10000 + static_cast<UInt32>(i);
    }
    if (c.wordClockMaster != nullptr) {
        device.properties["IsWordClockMaster"] = c.wordClockMaster;
    } else {
        // A status other than success counts as "not master" and the write still succeeds. That
        // differs from a property missing from the fake altogether, which makes the write fail in
        // the WriterFailures test.
        device.statuses["IsWordClockMaster"] = unimpErr;
    }
    device.properties["ActualSFC"] = c.actualSFC;
    const std::vector<QString> rates = attributeValues(written({&bus}), QStringLiteral("NodeControlPlugProfile"),
                                                       QStringLiteral("profileSampleRate"));
    // The computer always has a profile of its own, so an added device makes two. The added device
    // is written first, which is why front() is the rate under test; the assertion also keeps
    // front() off an empty vector.
    ASSERT_EQ(rates.size(), c.streamingDriver ? 1u : 2u);
    EXPECT_EQ(rates.front().toStdString(), c.expected);
    if (c.streamingDriver) {
        // The properties were set on the computer above, yet none may be read: its rate has to
        // come from its plugs alone.
        EXPECT_TRUE(device.propertyReads.empty());
    }
}

// The lambda turns each case name into part of the test's name, so names must be unique and hold
// no characters but letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, WriterProfileRate,
    ::testing::Values(
        ProfileRateCase{"MasterTakesActualSFC", false, {{false, 0}, {true, 0}}, "On", "44100", "44100"},
        ProfileRateCase{"MasterWithEmptySFCTakesFirstInputAudio", false, {{false, 0}, {true, 0}}, "On", "", "10001"},
        ProfileRateCase{"MasterWithErrorSFCTakesThePlugsRate", false, {{true, 0}}, "On", "Error", "10000"},
        ProfileRateCase{"NotMasterIgnoresSFC", false, {{false, 0}, {true, 0}}, "Off", "44100", "10001"},
        ProfileRateCase{"RefusedMasterPropertyCountsAsNotMaster", false, {{true, 0}}, nullptr, "44100", "10000"},
        ProfileRateCase{"OutputAudioOnlyTakesFirstOutput", false, {{false, 1}, {false, 0}, {false, 0}}, "Off", "",
                        "10001"},
        ProfileRateCase{"OnlyMidiPlugsGiveEmpty", false, {{false, 1}, {true, 1}}, "On", "44100", ""},
        ProfileRateCase{"ClockPlugsAloneGiveEmpty", false, {{false, 0x1000}}, "Off", "", ""},
        ProfileRateCase{"NoPlugsGiveEmpty", false, {}, "Off", "", ""},
        ProfileRateCase{"StreamingDriverNeverAsksForSFC", true, {{true, 0}}, "On", "44100", "10000"}),
    [](const auto& tested) { return std::string(tested.param.name); });

// A type without a word, such as 2 or the void type, gives an empty plugType instead of a failure.
// The list row starting with 0 checks that a zero entry is written and not dropped.
TEST(WriterPlugs, TypeWordsListsAndDirections) {
    FakeBusManager bus;
    FakeDevice& device = bus.addDevice(0x10);
    struct Row {
        bool destination;
        UInt32 type;
        std::vector<UInt32> dataTypes;
        const char* typeWord;
        const char* direction;
        const char* capabilities;
    };
    const std::vector<Row> rows = {
        {false, VelmorTarn::kPlugTypeAudio, {6, 7}, "audio", "out", "6,7"},
        {true, VelmorTarn::kPlugTypeMIDI, {6}, "midi", "in", "6"},
        {true, VelmorTarn::kPlugTypeWordClock, {}, "clock", "in", ""},
        {false, 2, {0, 64, 128}, "", "out", "0,64,128"},
        {false, VelmorTarn::kPlugTypeVoid, {}, "", "out", ""},
    };
    // Plugs are added in row order and the computer has none, so element i of each attribute list
    // belongs to row i.
    for (const Row& row : rows) device.addPlug(row.destination, row.type).dataTypes = row.dataTypes;
    const QString text = written({&bus});
    const auto types = attributeValues(text, QStringLiteral("TarnDevicePlug"), QStringLiteral("plugType"));
    const auto directions = attributeValues(text, QStringLiteral("TarnDevicePlug"), QStringLiteral("direction"));
    const auto capabilities =
        attributeValues(text, QStringLiteral("NodeControlPlug"), QStringLiteral("dataTypeCapabilities"));
    ASSERT_EQ(types.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(types[i].toStdString(), rows[i].typeWord) << i;
        EXPECT_EQ(directions[i].toStdString(), rows[i].direction) << i;
        EXPECT_EQ(capabilities[i].toStdString(), rows[i].capabilities) << i;
    }
}

// A connection is known at both ends but must be written once, from the source. Three connections
// therefore give exactly three patches, where writing from both ends would give six.
TEST(WriterConnections, ASourceWithThreeDestinationsGivesThreePatchesAndDestinationsNone) {
    FakeBusManager bus;
    FakeDevice& device = bus.addDevice(0x10);
    FakePlug& source = device.addPlug(false, VelmorTarn::kPlugTypeAudio);
    std::vector<FakePlug*> destinations;
    for (int i = 0; i < 3; ++i) {
        destinations.push_back(&bus.computer->addPlug(true, VelmorTarn::kPlugTypeAudio));
        connect(source, *destinations.back());
    }
    const QString text = written({&bus});
    const auto sources = attributeValues(text, QStringLiteral("Patch"), QStringLiteral("srcEndPointLocator"));
    const auto targets = attributeValues(text, QStringLiteral("Patch"), QStringLiteral("destEndPointLocator"));
    ASSERT_EQ(sources.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        // Every patch repeats the same source, and the targets follow the order in which the
        // connections were made.
        EXPECT_EQ(sources[i].toStdString(), source.endpointID);
        EXPECT_EQ(targets[i].toStdString(), destinations[i]->endpointID);
    }
}

TEST(WriterDeviceOrder, DevicesFollowTheSavedOrderWhilePatchesFollowTheDeviceList) {
    FakeBusManager bus;
    FakeDevice& a = bus.addDevice(0xa);
    FakeDevice& b = bus.addDevice(0xb);
    FakeDevice& c = bus.addDevice(0xc);
    // This gives c its input as plug 0, so the output added in the next statement becomes plug 1.
    // The last check below depends on those indexes.
    connect(a.addPlug(false, VelmorTarn::kPlugTypeAudio), c.addPlug(true, VelmorTarn::kPlugTypeAudio));
    connect(c.addPlug(false, VelmorTarn::kPlugTypeAudio), b.addPlug(true, VelmorTarn::kPlugTypeAudio));

    const auto guids = [](const QString& text) {
        std::vector<std::string> values;
        for (const QString& value : attributeValues(text, QStringLiteral("IEEE1394Device"), QStringLiteral("GUID"))) {
            values.push_back(value.toStdString());
        }
        return values;
    };
    // Without a saved order, devices come in the order they were added, with the computer last.
    EXPECT_EQ(guids(written({&bus})), (std::vector<std::string>{"a", "b", "c", "a95fffe000001"}));

    // The saved order leaves out 0xb on purpose. The listed devices come first in the saved
    // sequence and the unlisted one follows them.
    bus.order = std::make_unique<DeviceOrder>(std::vector<UInt64>{0xa95fffe000001ull, 0xc, 0xa});
    const QString text = written({&bus});
    EXPECT_EQ(guids(text), (std::vector<std::string>{"a95fffe000001", "c", "a", "b"}));
    const auto sources = attributeValues(text, QStringLiteral("Patch"), QStringLiteral("srcEndPointLocator"));
    ASSERT_EQ(sources.size(), 2u);
    // The patches still start with a and then c, although c now stands before a among the device
    // elements. Sorting the devices must not reorder the connections.
    EXPECT_EQ(sources[0].toStdString(), a.plugs[0]->endpointID);
    EXPECT_EQ(sources[1].toStdString(), c.plugs[1]->endpointID);
}

// Covers two kinds of failure, a question the device does not answer and text that XML cannot
// hold. In both, write() returns false and the caller's string keeps its old content.
TEST(WriterFailures, ARefusedQuestionOrUnwritableTextFailsAndLeavesTheOutputAlone) {
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas below capture nothing.
        void (*spoil)(FakeBusManager&, FakeDevice&);
    };
    const Case cases[] = {
        {"word-clock property unknown to the transporter",
         [](FakeBusManager&, FakeDevice& d) { d.properties.erase("IsWordClockMaster"); }},
        {"selection mask refused with a status",
         [](FakeBusManager&, FakeDevice& d) { d.statuses["selOutputChanMask"] = unimpErr; }},
        {"control character in plug metadata",
         [](FakeBusManager&, FakeDevice& d) {
             // The hexadecimal escape ends at z, which is no hexadecimal digit, so the string
             // holds three characters with the control character 1 in the middle.
             d.addPlug(false, VelmorTarn::kPlugTypeAudio).addMetadata(std::string("a\x01z"), Info{});
         }},
        {"control character in a device name",
         [](FakeBusManager&, FakeDevice& d) { d.names[VelmorTarn::kNameStringNickName] = "tab\tok but bell\a"; }},
        {"control character in the bus nickname", [](FakeBusManager& b, FakeDevice&) { b.nickname = "\x1b[1m"; }},
    };
    // Each case builds its own network, so damage done by one cannot make the next fail.
    for (const Case& c : cases) {
        FakeBusManager bus;
        FakeDevice& device = bus.addDevice(0x10);
        device.addPlug(true, VelmorTarn::kPlugTypeAudio);
        c.spoil(bus, device);
        Writer writer;
        writer.setBusMgrs({&bus});
        // A non-empty starting value shows up both a cleared output and a partly written one.
        QString out = QStringLiteral("previous");
        EXPECT_FALSE(writer.write(out)) << c.name;
        EXPECT_EQ(out, QStringLiteral("previous")) << c.name;
    }
}

TEST(WriterTrace, EachDeviceIsAnnouncedByItsNickname) {
    FakeBusManager bus;
    bus.addDevice(0x10).names[VelmorTarn::kNameStringNickName] = "Rack";
    ::testing::internal::CaptureStdout();
    // The capture has to start before this write, and the returned document is not needed. The
    // search that follows accepts other trace lines around the expected one.
    written({&bus});
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Writer::addDeviceElement(): adding element for device Rack\n"), std::string::npos);
}

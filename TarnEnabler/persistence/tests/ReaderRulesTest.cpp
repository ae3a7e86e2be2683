// The reader's rules on hand-written documents: words, links, missing pieces, repeated ids, patches and the
// metadata of each object.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ITarnPlug.h"
#include "Reader.h"
#include "TarnBusManagerRead.h"
#include "TarnConfigurationRead.h"
#include "TarnDeviceRead.h"
#include "TarnNetworkRead.h"
#include "TarnOpaqueMetadataContainer.h"
#include "TarnPlugRead.h"

namespace {

using VelmorTarn::kPlugTypeVoid;

// A document with one bus holding the given devices, the given HALs content and connections.
std::string document(const std::string& devices, const std::string& hals, const std::string& connections = "",
                     const std::string& busBody = "<MetadataContainer/>") {
    // HALs and Connections are written even when empty, because a document without HALs is not
    // read at all. Cases about missing sections therefore spell out their own text. Passing an
    // empty busBody gives a bus without a metadata container.
    return R"(<?xml version="1.0" encoding="utf-8"?><TarnConfiguration schemaVersion="1"><IEEE1394Network>)"
           R"(<IEEE1394Bus busName="B">)" +
           busBody + devices + "</IEEE1394Bus></IEEE1394Network><HALs>" + hals + "</HALs><Connections>" +
           connections + "</Connections></TarnConfiguration>";
}

// A transporter device with the given plugs, linked to Transporter "{t}" whose NodeController holds controller.
std::string device(const std::string& plugs, const std::string& attributes = R"(GUID="1f")") {
    // The default GUID is hexadecimal, so "1f" is 31. Two devices made with the defaults share it,
    // so tests tell them apart by position.
    return "<IEEE1394Device " + attributes + R"(><TarnDevice><MetadataContainer/><TarnTransporter )"
           R"(associatedDeviceTransporter="{t}">)" + plugs + "</TarnTransporter></TarnDevice></IEEE1394Device>";
}

// An empty plugId leaves out the whole TarnTransporterPlug element instead of writing an empty
// attribute, so the plug then reads with a null plug id.
std::string plug(const std::string& endpoint, const std::string& type, const std::string& direction,
                 const std::string& plugId = "") {
    return R"(<TarnDevicePlug uniqueStreamEndpointID=")" + endpoint + R"(" plugType=")" + type +
           R"(" direction=")" + direction + R"("><MetadataContainer/>)" +
           (plugId.empty() ? std::string() : R"(<TarnTransporterPlug nodeAppPlugID=")" + plugId + R"("/>)") +
           "</TarnDevicePlug>";
}

// An empty argument still writes the attribute, with an empty value. A patch that lacks the
// attribute altogether has to be written by hand.
std::string patch(const std::string& source, const std::string& destination) {
    return R"(<Patch srcEndPointLocator=")" + source + R"(" destEndPointLocator=")" + destination + R"("/>)";
}

// It offers a rate but no control plugs, so a rate of 48000 on a device shows that its link to
// "{t}" was followed. The string must stay above kRuleCases, which copies it during static
// initialisation; objects in one source file are initialised in the order of their definition.
const std::string kTransporter =
    R"(<Transporter halID="{t}"><DeviceTransporter><NodeApplication/><NodeController>)"
    R"(<NodeControlPlugProfile profileSampleRate="48000"/></NodeController></DeviceTransporter></Transporter>)";

// A view for the checks, not an owner: what it hands out belongs to the tree behind the reader and
// is usable only while that Reader exists. The device and plug shortcuts look at the first bus,
// and a missing index throws, which fails the test.
struct Tree {
    bool result;
    Reader* reader;
    std::vector<TarnBusManagerRead*> buses() const {
        std::vector<TarnBusManagerRead*> list;
        reader->getConfiguration()->m_network->getBusManagers(list);
        return list;
    }
    TarnDeviceRead* device(std::size_t i = 0) const { return buses().at(0)->m_devices.at(i); }
    TarnPlugRead* plug(std::size_t d, std::size_t p) const { return device(d)->m_plugs.at(p); }
    // Goes through the endpoint map instead of the plug lists, so it shows which of several plugs
    // with the same id was registered.
    TarnPlugRead* byEndpoint(const std::string& id) const {
        return reader->getConfiguration()->m_plugMap.at(id);
    }
};

std::size_t itemCount(TarnOpaqueMetadataContainer* container) {
    std::vector<VelmorTarn::ITarnOpaqueMetadata*> items;
    container->getData(items, VelmorTarn::ITarnOpaqueMetadata::MetadataInfo{});
    return items.size();
}

std::string firstItemText(TarnOpaqueMetadataContainer* container) {
    std::vector<VelmorTarn::ITarnOpaqueMetadata*> items;
    container->getData(items, VelmorTarn::ITarnOpaqueMetadata::MetadataInfo{});
    // The marker keeps a container without items apart from an item whose content is empty.
    if (items.empty()) return "<none>";
    std::vector<unsigned char> bytes;
    items.front()->getData(bytes);
    return std::string(bytes.begin(), bytes.end());
}

struct RuleCase {
    const char* name;
    std::string text;
    std::function<void(const Tree&)> check;
};

// GoogleTest finds this function by argument-dependent lookup when it prints a parameter. Without
// it, a failing case would be shown as a dump of the struct's bytes.
void PrintTo(const RuleCase& c, std::ostream* out) { *out << c.name; }

class ReaderRules : public ::testing::TestWithParam<RuleCase> {};

TEST_P(ReaderRules, ReadAsTheFormatSays) {
    Reader reader;
    // The result is passed on instead of asserted, because some documents are expected to give
    // false. The reader is a local that outlives the check, so the pointers in the Tree stay valid
    // throughout.
    const bool result = reader.read(QString::fromStdString(GetParam().text));
    GetParam().check(Tree{result, &reader});
}

const std::vector<RuleCase> kRuleCases = {
    {"PlugTypeWordsAreCaseSensitiveAndUnknownOnesReadAsVoid",
     document(device(plug("a", "audio", "out") + plug("b", "Audio", "out") + plug("c", "void", "out") +
                     plug("d", "", "out") + plug("e", "midi", "out") + plug("f", "clock", "out") +
                     R"(<TarnDevicePlug uniqueStreamEndpointID="g"/>)"),
              kTransporter),
     [](const Tree& t) {
         EXPECT_TRUE(t.result);
         // In the order of plugs "a" to "g". Only the exact words "audio", "midi" and "clock" give
         // a real type; "Audio", "void", an empty value and a missing attribute end as void, and
         // the read still succeeds.
         const UInt32 expected[] = {0, kPlugTypeVoid, kPlugTypeVoid, kPlugTypeVoid, 1, 0x1000, kPlugTypeVoid};
         for (std::size_t i = 0; i < 7; ++i) EXPECT_EQ(t.plug(0, i)->m_plugType, expected[i]) << i;
     }},
    {"OnlyLowerCaseInIsADestination",
     document(device(plug("a", "audio", "in") + plug("b", "audio", "IN") + plug("c", "audio", "out") +
                     plug("d", "audio", "sideways")),
              kTransporter),
     [](const Tree& t) {
         EXPECT_TRUE(t.plug(0, 0)->m_isDestination);
         // Any other word, even "IN" or "sideways", makes the plug an output instead of causing an
         // error.
         EXPECT_FALSE(t.plug(0, 1)->m_isDestination);
         EXPECT_FALSE(t.plug(0, 2)->m_isDestination);
         EXPECT_FALSE(t.plug(0, 3)->m_isDestination);
     }},
    {"ADuplicateEndpointIdIsReadTwiceButLinksOnlyTheFirst",
     document(device(plug("dup", "audio", "out") + plug("dup", "audio", "out") + plug("in", "audio", "in")),
              kTransporter, patch("dup", "in")),
     [](const Tree& t) {
         ASSERT_EQ(t.device()->m_plugs.size(), 3u);
         // The map keeps the first plug registered under an id, and patches are resolved through
         // ids. The second "dup" stays in the device's list but no patch can reach it, and the
         // input links back to the first one alone.
         EXPECT_EQ(t.byEndpoint("dup"), t.plug(0, 0));
         EXPECT_EQ(t.plug(0, 0)->m_connectedPlugs, std::vector<TarnPlugRead*>{t.plug(0, 2)});
         EXPECT_TRUE(t.plug(0, 1)->m_connectedPlugs.empty());
         EXPECT_EQ(t.plug(0, 2)->m_connectedPlugs, std::vector<TarnPlugRead*>{t.plug(0, 0)});
     }},
    {"PatchesThatDoNotRunFromAnOutputToAnInputLinkNothing",
     document(device(plug("o1", "audio", "out") + plug("o2", "audio", "out") + plug("i1", "audio", "in") +
                     plug("", "audio", "in")),
              kTransporter,
              patch("o1", "o2") + patch("i1", "o1") + patch("o1", "missing") + patch("o1", "") +
                  R"(<Patch srcEndPointLocator="o1"/>)"),
     [](const Tree& t) {
         // The five patches run from output to output, from input to output, to an unknown id, to
         // an empty id and to no id at all. The fourth plug is an input whose own endpoint id is
         // empty, so it would be linked if empty ids took part in the lookup.
         for (std::size_t i = 0; i < 4; ++i) EXPECT_TRUE(t.plug(0, i)->m_connectedPlugs.empty()) << i;
     }},
    {"APatchListedTwiceLinksTwice",
     document(device(plug("o", "audio", "out") + plug("i", "audio", "in")), kTransporter,
              patch("o", "i") + patch("o", "i")),
     [](const Tree& t) {
         // Patches are not compared with earlier ones: each adds one entry on both sides, so two
         // equal patches leave two equal entries in each plug.
         EXPECT_EQ(t.plug(0, 0)->m_connectedPlugs.size(), 2u);
         EXPECT_EQ(t.plug(0, 1)->m_connectedPlugs.size(), 2u);
     }},
    {"WithoutHALsNothingIsRead",
     R"(<TarnConfiguration schemaVersion="1"><IEEE1394Network><IEEE1394Bus>)" + device(plug("o", "audio", "out")) +
         "</IEEE1394Bus></IEEE1394Network><Connections/></TarnConfiguration>",
     [](const Tree& t) {
         EXPECT_TRUE(t.result);
         // The document does contain a bus with a device and a plug, but none of it is read
         // without HALs. The read still counts as successful, so callers cannot tell this case by
         // the result.
         EXPECT_TRUE(t.buses().empty());
         EXPECT_TRUE(t.reader->getConfiguration()->m_plugMap.empty());
     }},
    {"WithoutNetworkNothingIsRead", R"(<TarnConfiguration><HALs/></TarnConfiguration>)",
     [](const Tree& t) {
         EXPECT_TRUE(t.result);
         EXPECT_TRUE(t.buses().empty());
     }},
    {"WithoutConnectionsNothingIsLinked",
     R"(<TarnConfiguration><IEEE1394Network><IEEE1394Bus>)" + device(plug("o", "audio", "out")) +
         "</IEEE1394Bus></IEEE1394Network><HALs>" + kTransporter + "</HALs></TarnConfiguration>",
     [](const Tree& t) {
         // Missing connections cost only the links. The device, its plug and the rate found
         // through the transporter are all there, unlike in the case without HALs.
         EXPECT_TRUE(t.result);
         EXPECT_TRUE(t.plug(0, 0)->m_connectedPlugs.empty());
         EXPECT_EQ(t.device()->m_profileSampleRate, 48000u);
     }},
    {"GuidsReadInEitherCaseAndEmptyReadsZero",
     document(device("", R"(GUID="00AbCdEf12345678")") + device("", R"(GUID="")") +
                  device("", R"(GUID="xyz" vendorID=" 42 " modelID="-1")") + device("", R"(GUID="1ffffffffffffffff")"),
              kTransporter),
     [](const Tree& t) {
         // GUIDs are read as hexadecimal in either case, vendor and model ids as decimal with
         // surrounding spaces allowed. Text that does not fit the type gives 0 without failing:
         // "xyz" is not hexadecimal, and "-1" is not an unsigned number.
         EXPECT_EQ(t.device(0)->m_guid, 0x00abcdef12345678ull);
         EXPECT_EQ(t.device(1)->m_guid, 0u);
         EXPECT_EQ(t.device(2)->m_guid, 0u);
         EXPECT_EQ(t.device(2)->m_vendorID, 42u);
         EXPECT_EQ(t.device(2)->m_modelID, 0u);
         EXPECT_EQ(t.device(3)->m_guid, 0u);  // more than 64 bits
     }},
    {"DeviceKindsAndADeviceWithoutTarnDevice",
     document(R"(<IEEE1394Device vendor="V" model="M" nickName="N"><Repeater/></IEEE1394Device>)"
              R"(<IEEE1394Device><TarnDevice><TarnWrenlet>)" + plug("w", "audio", "out") +
                  R"(</TarnWrenlet></TarnDevice></IEEE1394Device>)"
                  R"(<IEEE1394Device><TarnDevice><TarnPC associatedPCTransporter="{t}">)" + plug("p", "audio", "in") +
                  "</TarnPC></TarnDevice></IEEE1394Device>",
              kTransporter),
     [](const Tree& t) {
         // Kind 2 is the outcome when neither TarnPC nor TarnTransporter is found, whether
         // TarnDevice is missing or holds something else. The plug inside TarnWrenlet is therefore
         // skipped, while attributes of the device element, such as the nickname, are still read.
         // TarnPC gives kind 0 and finds its transporter through an attribute of its own.
         EXPECT_EQ(t.device(0)->m_kind, 2u);
         EXPECT_EQ(t.device(0)->m_nickname, "N");
         EXPECT_TRUE(t.device(0)->m_plugs.empty());
         EXPECT_EQ(t.device(1)->m_kind, 2u);
         EXPECT_TRUE(t.device(1)->m_plugs.empty());
         EXPECT_EQ(t.device(1)->m_profileSampleRate, 0u);
         EXPECT_EQ(t.device(2)->m_kind, 0u);
         EXPECT_EQ(t.device(2)->m_plugs.size(), 1u);
         EXPECT_EQ(t.device(2)->m_profileSampleRate, 48000u);
     }},
    {"AnAbsentTransporterIdMatchesOnlyATransporterWithoutHalId",
     document(R"(<IEEE1394Device><TarnDevice><TarnTransporter/></TarnDevice></IEEE1394Device>)"
              R"(<IEEE1394Device><TarnDevice><TarnTransporter associatedDeviceTransporter=""/></TarnDevice>)"
              R"(</IEEE1394Device>)",
              R"(<Transporter halID="{x}"><DeviceTransporter><NodeController><NodeControlPlugProfile )"
              R"(profileSampleRate="1"/></NodeController></DeviceTransporter></Transporter>)"
              R"(<Transporter halID=""><DeviceTransporter><NodeController><NodeControlPlugProfile )"
              R"(profileSampleRate="2"/></NodeController></DeviceTransporter></Transporter>)"
              R"(<Transporter><DeviceTransporter><NodeController><NodeControlPlugProfile )"
              R"(profileSampleRate="3"/></NodeController></DeviceTransporter></Transporter>)"),
     [](const Tree& t) {
         // An absent attribute gives a null string and an empty one gives an empty string, and the
         // match keeps them apart. QString's == treats the two as equal, so comparing with it
         // alone would give the first device the rate 2 of the transporter with halID="", which
         // comes earlier in the document, instead of 3.
         EXPECT_TRUE(t.device(0)->m_associatedTransporterID.isNull());
         EXPECT_EQ(t.device(0)->m_profileSampleRate, 3u);
         EXPECT_FALSE(t.device(1)->m_associatedTransporterID.isNull());
         EXPECT_EQ(t.device(1)->m_profileSampleRate, 2u);
     }},
    {"PlugsWithEqualHalIdsShareTheFirstControlPlug",
     document(device(plug("a", "audio", "out", "{p1}") + plug("b", "audio", "out", "{p2}") +
                     plug("c", "audio", "out")),
              R"(<Transporter halID="{t}"><DeviceTransporter><NodeApplication>)"
              R"(<NodeApplicationPlug id="{p1}" implements=""/><NodeApplicationPlug id="{p2}" implements=""/>)"
              R"(<NodeApplicationPlug implements="none"/>)"
              R"(</NodeApplication><NodeController><NodeControlPlugProfile profileSampleRate="44100">)"
              R"(<NodeControlPlug id="" MUXPlugID="{m1}" sequence="4" subSequence="5" dataType="6" )"
              R"(dataTypeCapabilities="6,,7"/>)"
              R"(<NodeControlPlug id="" MUXPlugID="{m2}" sequence="9" subSequence="9" dataType="9"/>)"
              R"(<NodeControlPlug id="none" MUXPlugID="{m2}" sequence="1"/>)"
              R"(</NodeControlPlugProfile><MUXPlug id="{m1}" isochID="17"/><MUXPlug id="{m2}" isochID="18"/>)"
              R"(</NodeController></DeviceTransporter></Transporter>)"),
     [](const Tree& t) {
         // Trace for "b": plug id "{p2}" leads to an application plug whose implements is empty,
         // and the first control plug with an empty id is the one with sequence 4. Its MUX plug
         // "{m1}" gives channel 17. Plug "a" arrives at the same place, so the control plug with
         // sequence 9 is not used. The empty piece in "6,,7" is dropped instead of being read as
         // 0.
         for (std::size_t i = 0; i < 2; ++i) {
             const TarnPlugRead* p = t.plug(0, i);
             EXPECT_EQ(p->m_sequence, 4u) << i;
             EXPECT_EQ(p->m_subsequence, 5u) << i;
             EXPECT_EQ(p->m_dataType, 6u) << i;
             EXPECT_EQ(p->m_dataTypeCapabilities, (std::vector<UInt32>{6, 7})) << i;
             EXPECT_EQ(p->m_isochID, 17u) << i;
             EXPECT_EQ(p->m_sampleRate, 44100u) << i;
         }
         // No plug id: the NodeApplicationPlug without "id" gives its HAL id.
         EXPECT_TRUE(t.plug(0, 2)->m_plugID.isNull());
         // From here the chain goes on as for the others: "none" selects the third control plug,
         // with sequence 1, and its "{m2}" leads to channel 18.
         EXPECT_EQ(t.plug(0, 2)->m_halID, "none");
         EXPECT_EQ(t.plug(0, 2)->m_sequence, 1u);
         EXPECT_EQ(t.plug(0, 2)->m_isochID, 18u);
     }},
    {"UnknownElementsAndAttributeOrderChangeNothing",
     R"(<?xml version="1.0"?><!-- note --><TarnConfiguration schemaVersion="1" extra="x"><Wrapper>)"
     R"(<IEEE1394Network><X/><IEEE1394Bus busName="B"><MetadataContainer/><Shelf>)"
     R"(<IEEE1394Device modelID="7" GUID="2a" vendorID="5"><Note>hi</Note><TarnDevice><MetadataContainer/>)"
     R"(<TarnTransporter associatedDeviceTransporter="{t}"><Group><TarnDevicePlug direction="in" plugType="midi" )"
     R"(uniqueStreamEndpointID="e"><?pi data?><MetadataContainer/></TarnDevicePlug></Group></TarnTransporter>)"
     R"(</TarnDevice></IEEE1394Device></Shelf></IEEE1394Bus></IEEE1394Network></Wrapper><HALs>)" +
         kTransporter + R"(</HALs></TarnConfiguration>)",
     [](const Tree& t) {
         // Wrapper, Shelf and Group stand between elements that are normally parent and child, so
         // the reader has to search among descendants and not just direct children. Comments,
         // processing instructions and unknown attributes are passed over.
         EXPECT_TRUE(t.result);
         EXPECT_EQ(t.buses().at(0)->m_nickname, "B");
         EXPECT_EQ(t.device()->m_guid, 0x2au);
         EXPECT_EQ(t.device()->m_vendorID, 5u);
         EXPECT_EQ(t.device()->m_modelID, 7u);
         EXPECT_EQ(t.plug(0, 0)->m_plugType, 1u);
         EXPECT_TRUE(t.plug(0, 0)->m_isDestination);
         EXPECT_EQ(t.plug(0, 0)->m_sampleRate, 48000u);
     }},
    {"ABusWithoutItsOwnContainerHasNoMetadataAndTheDeviceKeepsItsOwn",
     document(R"(<IEEE1394Device><TarnDevice><MetadataContainer><Metadata><![CDATA[device item]]></Metadata>)"
              R"(</MetadataContainer><TarnTransporter associatedDeviceTransporter="{t}">)" +
                  plug("p", "audio", "out") + "</TarnTransporter></TarnDevice></IEEE1394Device>",
              kTransporter, "", ""),
     [](const Tree& t) {
         // The search for a container must not go down into nested objects, or the bus would pick
         // up "device item" from its device. The bus and the plug still have a container object,
         // just one without items, so it can be queried without a null check.
         EXPECT_EQ(itemCount(t.buses().at(0)->m_metadataContainer), 0u);
         EXPECT_EQ(firstItemText(t.device()->m_metadataContainer), "device item");
         EXPECT_EQ(itemCount(t.plug(0, 0)->m_metadataContainer), 0u);
     }},
    {"MetadataWithoutAttributesReadsWithNullIdsAndJoinsTextAndCDATA",
     document("", kTransporter, "",
              R"(<MetadataContainer><Metadata>a&amp;<![CDATA[<b>]]>c</Metadata>)"
              R"(<Metadata dataTypeID="not a uuid" creatorID="86e7bf21-8bcf-4021-a8b6-a45de36aded3" )"
              R"(classID="{00000003-0000-0000-0000-000000000003}"/></MetadataContainer>)"),
     [](const Tree& t) {
         std::vector<VelmorTarn::ITarnOpaqueMetadata*> items;
         t.buses().at(0)->m_metadataContainer->getData(items, VelmorTarn::ITarnOpaqueMetadata::MetadataInfo{});
         ASSERT_EQ(items.size(), 2u);
         std::vector<unsigned char> bytes;
         items[0]->getData(bytes);
         // The pieces are joined in document order: "a&" from the escaped text, "<b>" taken
         // literally from the CDATA section, then "c".
         EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "a&<b>c");
         EXPECT_TRUE(items[0]->getDataTypeId().isNull());
         EXPECT_TRUE(items[0]->getCreatorId().isNull());
         EXPECT_TRUE(items[0]->getClsId().isNull());
         // Text that is not a UUID gives a null id, and the item is kept. The creator id is
         // written without braces and still equals the braced form, so both spellings are
         // accepted.
         EXPECT_TRUE(items[1]->getDataTypeId().isNull());
         EXPECT_EQ(items[1]->getCreatorId(), QUuid("{86e7bf21-8bcf-4021-a8b6-a45de36aded3}"));
         EXPECT_EQ(items[1]->getClsId(), QUuid("{00000003-0000-0000-0000-000000000003}"));
         // Nothing in the document speaks of persistence, so this is the record's default. The
         // query above depends on it, since a default filter finds persistent items only.
         EXPECT_TRUE(items[1]->isPersistent());
     }},
    {"ClockMasterAndOutputConnections",
     document(device(plug("clk", "clock", "out") + plug("aud", "audio", "out")) +
                  device(plug("clkin", "clock", "in") + plug("audin", "audio", "in")),
              kTransporter, patch("clk", "clkin")),
     [](const Tree& t) {
         // The linked clock output makes the first device the clock master but does not count as
         // an output connection; its audio output has no patch. The second device has only inputs,
         // and being at the receiving end of a clock gives it neither property.
         EXPECT_TRUE(t.device(0)->clockmaster());
         EXPECT_FALSE(t.device(0)->hasOutputConnections());
         EXPECT_FALSE(t.device(1)->clockmaster());
         EXPECT_FALSE(t.device(1)->hasOutputConnections());
     }},
    {"AnotherRootIsReadButReported",
     R"(<Configuration><IEEE1394Network><IEEE1394Bus busName="X"/></IEEE1394Network><HALs/></Configuration>)",
     [](const Tree& t) {
         // A wrong root name is reported through the result and the error code but does not stop
         // the reading, so a false result can come with a filled tree.
         EXPECT_FALSE(t.result);
         EXPECT_EQ(t.reader->getError(), Reader::Error::WrongRoot);
         ASSERT_EQ(t.buses().size(), 1u);
         EXPECT_EQ(t.buses()[0]->m_nickname, "X");
     }},
    {"AnotherSchemaVersionIsNotRead",
     R"(<TarnConfiguration schemaVersion="2"><IEEE1394Network><IEEE1394Bus/></IEEE1394Network><HALs/>)"
     R"(</TarnConfiguration>)",
     [](const Tree& t) {
         // Unlike a wrong root, a different schema version stops the read before the network, so
         // the bus in the document does not appear.
         EXPECT_FALSE(t.result);
         EXPECT_EQ(t.reader->getError(), Reader::Error::UnsupportedVersion);
         EXPECT_TRUE(t.buses().empty());
     }},
    {"ARootWithoutSchemaVersionIsRead",
     R"(<TarnConfiguration><IEEE1394Network><IEEE1394Bus/></IEEE1394Network><HALs/></TarnConfiguration>)",
     [](const Tree& t) {
         // Only a version that is present and different is refused; a root without the attribute
         // passes with no error set.
         EXPECT_TRUE(t.result);
         EXPECT_EQ(t.reader->getError(), Reader::Error::None);
         EXPECT_EQ(t.buses().size(), 1u);
     }},
};

// The names become part of the test names, so GoogleTest requires them to be unique and made of
// letters, digits and underscores only.
INSTANTIATE_TEST_SUITE_P(Documents, ReaderRules, ::testing::ValuesIn(kRuleCases),
                         [](const auto& tested) { return std::string(tested.param.name); });

}  // namespace

TEST(ReaderSteps, EachStepGivenAnElementOfAnotherNameWarnsAndReadsNothing) {
    QDomDocument document;
    // The element has the wrong name but holds things the steps look for: a bus name, a GUID and a
    // TarnPC child. A step that skipped the name check would pick them up and change the values
    // expected below.
    ASSERT_TRUE(document.setContent(QStringLiteral(R"(<Other busName="x" GUID="5"><TarnPC/></Other>)")));
    QDomElement other = document.documentElement();
    // Left null on purpose: each step has to turn back at the name of its own element, before it
    // needs anything from the HALs.
    QDomElement hals;
    TarnPlugMap map;
    TarnNetworkRead network;
    network.populate(other, hals, map);
    EXPECT_TRUE(network.m_busManagers.empty());
    TarnBusManagerRead bus;
    bus.populate(other, hals, map);
    EXPECT_EQ(bus.m_nickname, "");
    TarnDeviceRead device;
    device.populate(other, hals, map);
    EXPECT_EQ(device.m_guid, 0u);
    device.populateFromTarnDeviceElement(other, map);
    // Still 2, although the TarnPC child would make it 0 if the step looked inside the element.
    EXPECT_EQ(device.m_kind, 2u);
    device.populateFromTarnPCElement(other, map);
    device.populateFromTarnTransporterElement(other, map);
    EXPECT_TRUE(device.m_plugs.empty());
    TarnPlugRead plug(&device);
    QDomElement none;
    plug.populate(other, none, none);
    // The sample rate list serves as the sign that nothing was filled in, with null elements
    // standing in for the two further arguments.
    EXPECT_TRUE(plug.m_sampleRates.empty());
}

/*
 * Checks the text the writer produces and the result it answers, from a whole document compared
 * with a golden file down to an empty manager, a null one and a stream that cannot be written. The
 * template tests save one model twice with only the template flag changed, strip the parts that
 * may differ and require the rest to be equal. Expected lines are spelled out in the cases, so a
 * change of attribute order or spacing in the writer fails here and calls for new texts.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "ConfigMetadataIds.h"
#include "XmlTestSupport.h"

namespace {

using namespace xml_test;

// The computer alone on one bus, with an audio output and input, a MIDI output and a word-clock output.
class ComputerOnly : public ::testing::Test {
protected:
    ComputerOnly() {
        NodeDesc pc{.guid = 0, .module = "Streaming Driver", .nickname = "Mac", .elementType = 0};
        pc.audioOut = {{}};
        pc.audioIn = {{}};
        pc.midiOut = {{}};
        pc.clockOut = {{}};
        GiveTree(manager, {{pc}});
        CTarnNodeList* computer = Computer();
        Identify(*computer, "pc", "0");
        CTarnAudioNode* audio = computer->GetAudioNode();
        Describe(*audio->GetAudioOut(0), "ao0", "audio", "out", 0, 0);
        Describe(*audio->GetAudioIn(0), "ai0", "audio", "in", 64, 0);
        Describe(*computer->GetMIDINode()->GetMIDIOut(0), "mo0", "midi", "out", 128, 2, 0);
        Describe(*audio->GetWClkNode()->GetWClkOut(0), "wo0", "clock", "out", 4096, 0);
        info.windowX = 10;
        info.windowY = 20;
        info.windowWidth = 800;
        info.windowHeight = 720;
        info.applyValue = 3;
        info.ownMetadata = 1;
    }
    CTarnNodeList* Computer() { return manager.GetInterfaceList(0)->GetBusList(0)->GetRootNode(); }

    CTarnAppMgr manager;
    XMLTarnDocInfo info;
};

TEST_F(ComputerOnly, WritesTheGoldenText) {
    // Starts at a value that is neither success nor the -1 of a null manager, so the check for 0
    // shows that the result was really set.
    int result = -2;
    const std::string text = Save(&manager, info, 0, &result);
    EXPECT_EQ(result, 0);
    ExpectGolden(text, "computer_only.tnc");
}

TEST(Writer, NoInterfacesGivesTheDeclarationAndTheRootOnly) {
    CTarnAppMgr manager;
    manager.SetInterfaceList(0, nullptr);
    XMLTarnDocInfo info;
    EXPECT_EQ(Save(&manager, info, 0),
              "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
              "<TarnConfiguration xmlns=\"urn:velmor:tarn:configuration\" "
              "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
              "xsi:noNamespaceSchemaLocation=\"TarnPersistenceSchema.xsd\" schemaVersion=\"1\" >\n"
              "</TarnConfiguration>\n");
}

TEST(Writer, NullManagerAnswersMinusOneAndWritesNothing) {
    XMLTarnDocInfo info;
    // Starts at 0, the value of success, so that the -1 below can only come from the call.
    int result = 0;
    EXPECT_EQ(Save(nullptr, info, 0, &result), "");
    EXPECT_EQ(result, -1);
}

// Calls the writer directly because the test needs a stream of its own. The file must exist before
// it is opened for reading, and writing to such a stream fails, which the writer has to report in
// its answer.
TEST_F(ComputerOnly, AStreamThatRefusesWritesAnswersNonZero) {
    TempFolder folder;
    const auto path = folder.File("readonly.tnc", "");
    std::FILE* stream = std::fopen(path.c_str(), "r");
    ASSERT_NE(stream, nullptr);
    CSaveACXMLData writer;
    EXPECT_NE(writer.SaveACXMLData(stream, &manager, &info, 0), 0);
    std::fclose(stream);
}

// The text without its auto-connection lines and with every GUID value replaced by "*".
std::string WithoutTemplateParts(const std::string& text) {
    std::istringstream lines(text);
    std::string out;
    for (std::string line; std::getline(lines, line);) {
        // The whole line is dropped, since a configuration may have no such block where the
        // template has one.
        if (line.find("Coupla") != std::string::npos) continue;
        const std::size_t at = line.find("GUID=\"");
        // The search text is six characters long, so at + 6 is the start of the value and the next
        // quote its end. GUID="4c7e150000000001" becomes GUID="*". Only the first GUID of a line
        // is replaced.
        if (at != std::string::npos) line.replace(at + 6, line.find('"', at + 6) - at - 6, "*");
        out += line + "\n";
    }
    return out;
}

// A line counts once however often it holds the text, unlike a count of single hits.
std::size_t CountLines(const std::string& text, const std::string& what) {
    std::istringstream lines(text);
    std::size_t n = 0;
    for (std::string line; std::getline(lines, line);) n += line.find(what) != std::string::npos ? 1u : 0u;
    return n;
}

// devices includes the computer, and autoConnectRecord says whether the bus has such a record
// before saving. couplaLine is the text expected in the template; couplaDiffers is true when the
// configuration must not contain that same text.
struct TemplateCase {
    const char* name;
    int devices;
    bool autoConnectRecord;
    const char* couplaLine;
    bool couplaDiffers;
};

class TemplateSave : public ::testing::TestWithParam<TemplateCase> {};

TEST_P(TemplateSave, DiffersFromTheConfigurationInGUIDsAndTheAutoConnectionBlockOnly) {
    const TemplateCase& c = GetParam();
    std::vector<NodeDesc> nodes{{.guid = 0, .module = "Streaming Driver", .elementType = 0}};
    // Starts at 1 because the computer is already in the list: three devices mean the computer and
    // two more nodes.
    for (int i = 1; i < c.devices; ++i) nodes.push_back({.guid = std::uint64_t(i), .module = "QD4"});
    CTarnAppMgr manager;
    GiveTree(manager, {nodes});
    CTarnBusList* bus = manager.GetInterfaceList(0)->GetBusList(0);
    int i = 0;
    for (CTarnNodeList* list = bus->GetRootNode(); list != nullptr; list = list->GetNextNode(), ++i) {
        // The fifteen digits of the prefix and a one-digit i make a GUID of sixteen digits, so
        // this works for fewer than ten devices.
        Identify(*list, "d" + std::to_string(i), i == 0 ? "0" : "4c7e15000000000" + std::to_string(i));
    }
    // The record gets its ids but no data text, as the expected text of the block follows from the
    // number of devices.
    if (c.autoConnectRecord) {
        auto* records = new MetadataInfo[1];
        std::strcpy(records[0].dataTypeID, "{d}");
        std::strcpy(records[0].classID, "{c}");
        std::strcpy(records[0].creatorID, kAutoConnectCreatorID);
        bus->SetMetadata(records);
        bus->SetNumberOfMetadata(1);
    }
    XMLTarnDocInfo info;
    info.ownMetadata = 1;
    const std::string configuration = Save(&manager, info, 0);
    // The same manager and settings are saved again with this flag alone changed, so a difference
    // between the two texts comes from the flag.
    info.templateFlag = 1;
    const std::string templ = Save(&manager, info, 0);

    EXPECT_EQ(WithoutTemplateParts(templ), WithoutTemplateParts(configuration));
    EXPECT_EQ(CountLines(templ, "GUID=\"ffffffffffffff\""), static_cast<std::size_t>(c.devices));
    EXPECT_EQ(CountLines(templ, c.couplaLine), 1u);
    // A configuration keeps a block the bus already has but adds none. With three devices that
    // block is there but empty, so couplaLine is missing; with two devices it is empty in the
    // template as well, and both texts hold the same line.
    EXPECT_EQ(CountLines(configuration, "Coupla"), c.autoConnectRecord ? 1u : 0u);
    EXPECT_EQ(CountLines(configuration, c.couplaLine), c.couplaDiffers ? 0u : 1u);
}

// The cases separate the two causes. The number of devices decides the content, Multidevice for
// three and nothing for two, and a record on the bus decides the attributes: an added block has
// only the creator id, while an existing one keeps its type and class ids.
INSTANTIATE_TEST_SUITE_P(
    Cases, TemplateSave,
    ::testing::Values(
        TemplateCase{
            "ThreeDevicesAreMultidevice", 3, true,
            "<Metadata dataTypeID=\"{d}\" classID=\"{c}\" creatorID=\"{86e7bf21-8bcf-4021-a8b6-a45de36aded3}\" "
            "><![CDATA[<Coupla><Multidevice>1</Multidevice></Coupla>]]></Metadata>",
            true},
        TemplateCase{"TwoDevicesGiveAnEmptyCoupla", 2, true, "<![CDATA[<Coupla></Coupla>]]>", false},
        TemplateCase{"ABlockIsAddedWhenTheBusHadNone", 3, false,
                     "<Metadata creatorID=\"{86e7bf21-8bcf-4021-a8b6-a45de36aded3}\" "
                     "><![CDATA[<Coupla><Multidevice>1</Multidevice></Coupla>]]></Metadata>",
                     true}),
    [](const ::testing::TestParamInfo<TemplateCase>& p) { return std::string(p.param.name); });

// The configuration of a template's three-device bus: the auto-connection block exists but says nothing.
TEST(Writer, AConfigurationKeepsTheAutoConnectionBlockEmpty) {
    // Three nodes are needed here, because with two the block would be empty in a template too and
    // the test would not show that the configuration is treated differently.
    CTarnAppMgr manager;
    GiveTree(manager, {{{.elementType = 0}, {.guid = 1}, {.guid = 2}}});
    CTarnBusList* bus = manager.GetInterfaceList(0)->GetBusList(0);
    auto* records = new MetadataInfo[1];
    std::strcpy(records[0].creatorID, kAutoConnectCreatorID);
    bus->SetMetadata(records);
    bus->SetNumberOfMetadata(1);
    XMLTarnDocInfo info;
    EXPECT_NE(Save(&manager, info, 0).find("<![CDATA[<Coupla></Coupla>]]>"), std::string::npos);
}

}  // namespace

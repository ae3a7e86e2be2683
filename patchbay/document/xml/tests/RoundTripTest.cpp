/*
 * Builds a small model by hand, saves it as XML text, reads that text into a fresh manager and
 * looks at what came back, in some tests by saving again and comparing the texts. The fixture
 * holds the source model and the document settings that go out with it; ReadInto does the loading
 * and completes the records afterwards. Comparing texts shows a lost value without a check for
 * each field, while the tests on single values tell which getter must return it. Before a further
 * save the tests restore the few settings that reading does not supply, or the texts would differ
 * for that reason alone.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "CLoadACXMLData.h"
#include "ConfigMetadataIds.h"
#include "TarnFileMgr.h"
#include "XmlTestSupport.h"

namespace {

using namespace xml_test;

// Reads text into a fresh manager (its records completed as the document does) and answers the document
// information the reader filled.
XMLTarnDocInfo ReadInto(const std::string& text, CTarnAppMgr& manager, const TempFolder& folder,
                        std::uint32_t defaultVersion = 0) {
    // Calls that share a folder also share this file name, so a test that reads twice writes its
    // later text to the same path.
    const auto path = folder.File("round.tnc", text);
    CTarnFileMgr fileMgr;
    XMLTarnDocInfo info;
    // The interfaces read from the file arrive in the file manager that this pointer names, which
    // is why the list is fetched from fileMgr below and not from the reader.
    info.fileMgr = &fileMgr;
    // Core Foundation takes the path's length in bytes, without the closing zero, and the final
    // false says that the path names a file and not a folder. A URL from a Create function is
    // owned by the caller, hence the CFRelease once the reader is done.
    CFURLRef url = CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const UInt8*>(path.c_str()),
                                                           static_cast<CFIndex>(path.string().size()), false);
    CLoadACXMLData reader;
    // EXPECT is used because an ASSERT macro returns without a value and so cannot stand in a
    // function that answers an XMLTarnDocInfo. After a failed load the steps below still run.
    EXPECT_EQ(reader.LoadACXMLData(url, &manager, &info, defaultVersion), 0);
    CFRelease(url);
    // The local file manager is destroyed when this function returns, so its list is detached and
    // handed to the manager that outlives it. The UUID step follows when the manager has its
    // interfaces.
    const std::uint32_t count = fileMgr.GetNumberOfInterface();
    manager.SetInterfaceList(count, fileMgr.DetachInterfaceList());
    manager.SetConnectPlugUUIDData();
    return info;
}

// Line ends are dropped and a final line break adds no empty entry, so "a\nb\n" gives two.
// Indentation is kept, which makes a change of nesting count as a difference.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// The lines a read-back adds: the computer's fixed plug slots that the file did not fill, all texts empty.
bool IsEmptySlotLine(const std::string& line) {
    // The rest of the line after its leading spaces must equal one of these forms exactly. A
    // single filled attribute, such as id="pao0" in a NodeApplicationPlug, is enough to make the
    // answer false.
    for (const char* form :
         {"<TarnDevicePlug uniqueStreamEndpointID=\"\" plugName=\"\" plugType=\"\" direction=\"\" >",
          "<MetadataContainer/>", "</TarnDevicePlug>", "<TarnPCPlug driverPlugID=\"\" />",
          "<NodeApplicationPlug implements=\"\" id=\"\" />",
          "<NodeControlPlug MUXPlugID=\"\" dataTypeCapabilities=\"\" subSequence=\"0\" dataType=\"0\" "
          "sequence=\"0\" id=\"\" />",
          "<MUXPlug isochID=\"0\" id=\"\" />"}) {
        // The npos test has to come first, because substr throws for a position beyond the end of
        // the string. An empty line or one of spaces only therefore answers false.
        if (line.find_first_not_of(' ') != std::string::npos && line.substr(line.find_first_not_of(' ')) == form) {
            return true;
        }
    }
    return false;
}

// A computer and a device with plugs of every kind, connections both ways, metadata of every creator and a
// nickname that needs escaping.
class RoundTrip : public ::testing::Test {
protected:
    RoundTrip() {
        // The computer is the node with GUID 0 and element type 0. It goes first into the tree, so
        // GetRootNode finds it and GetNextNode leads on to the device.
        NodeDesc pc{.guid = 0, .module = "Streaming Driver", .nickname = "Mac", .elementType = 0};
        // Each inner pair of braces asks for one plug with default values. The Describe and
        // AddRecord calls below index these lists, so a pair removed here leaves an index there
        // without a plug.
        pc.audioOut = {{}, {}};
        pc.audioIn = {{}};
        pc.midiOut = {{}};
        pc.midiIn = {{}};
        pc.clockOut = {{}};
        NodeDesc qd4{.guid = 0x4c7e150000000001ull, .module = "QD4", .nickname = "Desk \"A\" <1> & \xC3\xA9"};
        qd4.audioOut = {{}};
        qd4.audioIn = {{}, {}};
        qd4.midiIn = {{}};
        qd4.clockIn = {{}};
        GiveTree(manager, {{pc, qd4}});
        CTarnBusList* bus = manager.GetInterfaceList(0)->GetBusList(0);
        bus->SetBusName(Text("Studio & Stage"));
        bus->SetBusUUID(Text("{b-1}"));
        CTarnNodeList* computer = bus->GetRootNode();
        CTarnNodeList* device = computer->GetNextNode();
        Identify(*computer, "pc", "0");
        Identify(*device, "qd4", "4c7e150000000001");
        CTarnAudioNode* pcAudio = computer->GetAudioNode();
        // The computer's plugs carry the sequences a version-110 file places them by.
        Describe(*pcAudio->GetAudioOut(0), "pao0", "audio", "out", 0, 0);
        Describe(*pcAudio->GetAudioOut(1), "pao1", "audio", "out", 0, 1);
        Describe(*pcAudio->GetAudioIn(0), "pai0", "audio", "in", 64, 0);
        Describe(*computer->GetMIDINode()->GetMIDIOut(0), "pmo0", "midi", "out", 128, 2, 0);
        Describe(*computer->GetMIDINode()->GetMIDIIn(0), "pmi0", "midi", "in", 128, 0, 0);
        Describe(*pcAudio->GetWClkNode()->GetWClkOut(0), "pwo0", "clock", "out", 4096, 0);
        CTarnAudioNode* audio = device->GetAudioNode();
        Describe(*audio->GetAudioOut(0), "qao0", "audio", "out", 0, 0);
        Describe(*audio->GetAudioIn(0), "qai0", "audio", "in", 0, 0);
        Describe(*audio->GetAudioIn(1), "qai1", "audio", "in", 0, 1);
        Describe(*device->GetMIDINode()->GetMIDIIn(0), "qmi0", "midi", "in", 128, 0, 1);
        Describe(*audio->GetWClkNode()->GetWClkIn(0), "qwi0", "clock", "in", 4096, 0);
        // The device has one output plug of two possible ones. This number sets the length of the
        // output channel selection built for the device: one of two gives X-, just as one of four
        // gives X--- in the metadata tests.
        audio->SetMaxOutPlugNum(2);
        audio->SetPosition({3, 1});
        device->GetMIDINode()->SetPosition({0, 2});
        device->SetNodeIcon(4);
        device->SetBackColor({10, 20, 30});
        device->SetMode(1);
        pcAudio->SetCurrentFs(44100);
        audio->SetCurrentFs(44100);
        // Both nodes get a record of the service and one of a foreign creator, which the writer
        // treats differently: the computer's service text is kept, the device's is built anew and
        // the foreign one is left out. The array carries no length, so the count set with it must
        // match.
        for (CTarnNodeList* list : {computer, device}) {
            auto* records = new MetadataInfo[2];
            std::strcpy(records[0].dataTypeID, kNilUUID);
            std::strcpy(records[0].classID, kNilUUID);
            std::strcpy(records[0].creatorID, kServiceCreatorID);
            std::strcpy(records[0].data, "<tCMS><Device><selInputChannels>X</selInputChannels></Device></tCMS>");
            std::strcpy(records[1].creatorID, "{99999999-0000-0000-0000-000000000000}");
            list->SetMetadata(records);
            list->SetNumberOfMetadata(2);
        }
        // Computer audio 0 and 1 to the device's inputs, the device's output back, word clock and MIDI out.
        AddRecord(*pcAudio->GetAudioOut(0), device->GetAudioNode()->GetGuid(), 0);
        // The two numbers name the far end, by the GUID of its node and the index of the plug
        // there. Only outputs get records in this fixture, so the input records that a test finds
        // after reading were made during loading.
        AddRecord(*pcAudio->GetAudioOut(1), device->GetAudioNode()->GetGuid(), 1);
        AddRecord(*audio->GetAudioOut(0), 0, 0);
        AddRecord(*pcAudio->GetWClkNode()->GetWClkOut(0), device->GetAudioNode()->GetGuid(), 0);
        AddRecord(*computer->GetMIDINode()->GetMIDIOut(0), device->GetAudioNode()->GetGuid(), 0);
        // Comes after the last AddRecord, since a record added later would miss this step.
        manager.SetConnectPlugData();
        // With this flag set the writer adds the patchbay's own blocks, which carry the window
        // geometry, the apply value and the device's positions, icon, colour and mode. Without it
        // those values would not reach the file and could not be compared.
        info.ownMetadata = 1;
        info.windowX = 30;
        info.windowY = 40;
        info.windowWidth = 900;
        info.windowHeight = 700;
        info.applyValue = 1;
    }

    CTarnAppMgr manager;
    XMLTarnDocInfo info;
    TempFolder folder;
};

TEST_F(RoundTrip, ReadingBackChangesOnlyTheComputersEmptySlots) {
    const std::string first = Save(&manager, info, 0);
    CTarnAppMgr second;
    XMLTarnDocInfo readInfo = ReadInto(first, second, folder);
    EXPECT_EQ(readInfo.windowX, 30);
    EXPECT_EQ(readInfo.windowHeight, 700);
    EXPECT_EQ(readInfo.applyValue, 1);
    // Set again so that the second text has the patchbay blocks as well; without them those lines
    // of the first text would count as lost.
    readInfo.ownMetadata = 1;
    // Files do not carry a device's possible output channels; the document takes them from its device table.
    second.GetInterfaceList(0)->GetBusList(0)->GetRootNode()->GetNextNode()->GetAudioNode()->SetMaxOutPlugNum(2);
    const std::string again = Save(&second, readInfo, 0);
    // Every line of the first text comes back in order; the only lines added are empty computer slots.
    const std::vector<std::string> a = Lines(first);
    const std::vector<std::string> b = Lines(again);
    // i counts the lines of the first text found so far, and taking the earliest match is enough
    // to prove that they occur in order. If a holds A, C and b holds A, E, C, then A moves i to 1,
    // E must be an empty slot line, and C moves i to 2, the size of a. A changed line finds no
    // match, so i stops there and the last check reports it.
    std::size_t i = 0;
    for (const std::string& line : b) {
        if (i < a.size() && line == a[i]) {
            ++i;
            continue;
        }
        EXPECT_TRUE(IsEmptySlotLine(line)) << "added line: " << line;
    }
    EXPECT_EQ(i, a.size()) << "lost from line: " << (i < a.size() ? a[i] : "");

    // A second read-back changes nothing more.
    CTarnAppMgr third;
    XMLTarnDocInfo thirdInfo = ReadInto(again, third, folder);
    thirdInfo.ownMetadata = 1;
    third.GetInterfaceList(0)->GetBusList(0)->GetRootNode()->GetNextNode()->GetAudioNode()->SetMaxOutPlugNum(2);
    // Here the texts must be equal byte for byte, because the empty slots are already in the
    // second text and another pass has none to add.
    EXPECT_EQ(Save(&third, thirdInfo, 0), again);
}

// Equality is asked between the second and third texts and not from the first one, as the first
// read-back may add empty slots just as for a configuration.
TEST_F(RoundTrip, ATemplateReadsAsATemplateAndWritesTheSameText) {
    info.templateFlag = 1;
    const std::string first = Save(&manager, info, 0);
    CTarnAppMgr second;
    XMLTarnDocInfo readInfo = ReadInto(first, second, folder);
    EXPECT_EQ(readInfo.templateFlag, 1u);
    CTarnNodeList* computer = second.GetInterfaceList(0)->GetBusList(0)->GetRootNode();
    // A template holds fourteen f digits in place of a GUID. Reading them gives the computer its
    // text 0 again, while the device gets the number those digits stand for in hexadecimal, 2^56 -
    // 1 = 72057594037927935.
    EXPECT_STREQ(computer->GetGuidStr(), "0");
    EXPECT_EQ(computer->GetNextNode()->GetAudioNode()->GetGuid(), 72057594037927935ull);
    EXPECT_EQ(second.GetAddedNodeCount(), 1u);
    readInfo.ownMetadata = 1;
    computer->GetNextNode()->GetAudioNode()->SetMaxOutPlugNum(2);
    const std::string again = Save(&second, readInfo, 0);
    CTarnAppMgr third;
    XMLTarnDocInfo thirdInfo = ReadInto(again, third, folder);
    thirdInfo.ownMetadata = 1;
    third.GetInterfaceList(0)->GetBusList(0)->GetRootNode()->GetNextNode()->GetAudioNode()->SetMaxOutPlugNum(2);
    EXPECT_EQ(Save(&third, thirdInfo, 0), again);
    // Two devices: the auto-connection block is added, empty.
    EXPECT_NE(again.find("<![CDATA[<Coupla></Coupla>]]>"), std::string::npos);
    // The computer's GUID text is 0 in the model that was just saved, yet a template must mask it
    // in the same way as the device's.
    EXPECT_EQ(again.find("GUID=\"0\""), std::string::npos);
}

// Checks both halves of the way: the saved text must hold the entities, and the model read from it
// the plain characters. Looking at the second half alone would let a writer and a reader with the
// same mistake pass.
TEST_F(RoundTrip, EscapedAndNonAsciiTextsReadBackUnchanged) {
    const std::string text = Save(&manager, info, 0);
    EXPECT_NE(text.find("nickName=\"Desk &quot;A&quot; &lt;1&gt; &amp; \xC3\xA9\""), std::string::npos);
    EXPECT_NE(text.find("busName=\"Studio &amp; Stage\""), std::string::npos);
    CTarnAppMgr second;
    ReadInto(text, second, folder);
    CTarnBusList* bus = second.GetInterfaceList(0)->GetBusList(0);
    EXPECT_STREQ(bus->GetBusName(), "Studio & Stage");
    EXPECT_STREQ(bus->GetRootNode()->GetNextNode()->GetNickname(), "Desk \"A\" <1> & \xC3\xA9");
}

// A hall's names, in Mac Roman and beyond it (an en dash, umlauts, "ă", a character of two UTF-16 units), as
// nicknames and plug names: the file holds each as it is, and reading it back gives each again.
TEST_F(RoundTrip, NamesBeyondAsciiAndMacRomanReadBackWhole) {
    // Some literals are split before the letter d because a hex escape takes in as many hex digits
    // as follow it. Unsplit, \xBCd would be read as one escape that does not fit a char.
    const char* const names[] = {"B\xC3\xBChne S\xC3\xBC" "d", "Rack B \xE2\x80\x93 S\xC3\xBC" "d",
                                 "Orgel \xE2\x80\x93 Empore", "Sal\xC4\x83 Mare", "\xF0\x9F\x8E\xB9 Keys"};
    // One source manager serves all the names, each replacing the one before, while every
    // read-back gets a new manager. The trace puts the name into a failure message, which could
    // not otherwise tell the rounds apart.
    for (const char* name : names) {
        SCOPED_TRACE(name);
        CTarnNodeList* device = manager.GetInterfaceList(0)->GetBusList(0)->GetRootNode()->GetNextNode();
        device->SetNickname(Text(name));
        device->GetAudioNode()->GetAudioOut(0)->SetPlugName(Text(name));
        const std::string text = Save(&manager, info, 0);
        EXPECT_NE(text.find(std::string("nickName=\"") + name + "\""), std::string::npos);
        EXPECT_NE(text.find(std::string("plugName=\"") + name + "\""), std::string::npos);
        CTarnAppMgr second;
        ReadInto(text, second, folder);
        CTarnNodeList* read = second.GetInterfaceList(0)->GetBusList(0)->GetRootNode()->GetNextNode();
        EXPECT_STREQ(read->GetNickname(), name);
        EXPECT_STREQ(read->GetAudioNode()->GetAudioOut(0)->GetPlugName(), name);
        // Only the plug name was set above, so this expects reading to give the plug's nickname
        // the same text.
        EXPECT_STREQ(read->GetAudioNode()->GetAudioOut(0)->GetNickname(), name);
    }
}

// A value longer than the model's 255 bytes keeps the whole characters that fit, never half of one.
TEST_F(RoundTrip, AValueTooLongForTheModelIsCutBetweenCharacters) {
    std::string text = Save(&manager, info, 0);
    const std::string old = "nickName=\"Desk &quot;A&quot; &lt;1&gt; &amp; \xC3\xA9\"";
    // If the nickname were escaped in another way, find would answer npos and replace would throw,
    // so the test stops here with a clear message instead.
    ASSERT_NE(text.find(old), std::string::npos);
    // The value goes into the saved text because the model could not hold it. 254 letters of one
    // byte and four characters of two bytes make 262 bytes; after the letters one byte is left up
    // to 255, the next character needs two, and so it is dropped whole.
    std::string longName(254, 'a');
    for (int i = 0; i < 4; ++i) longName += "\xC4\x83";
    text.replace(text.find(old), old.size(), "nickName=\"" + longName + "\"");
    CTarnAppMgr second;
    ReadInto(text, second, folder);
    EXPECT_EQ(std::string(second.GetInterfaceList(0)->GetBusList(0)->GetRootNode()->GetNextNode()->GetNickname()),
              std::string(254, 'a'));
}

// A value that a parser would normalise or end on: tabs and line breaks in an attribute, "]]>" in an attribute
// and inside the computer's service metadata, which goes out as two CDATA sections.
TEST_F(RoundTrip, TabsLineBreaksAndSectionEndsReadBackUnchanged) {
    CTarnBusList* bus = manager.GetInterfaceList(0)->GetBusList(0);
    CTarnNodeList* computer = bus->GetRootNode();
    computer->GetNextNode()->SetNickname(Text("Desk\tleft\rrow\n2 ]]> end"));
    std::strcpy(computer->GetMetadata(0)->data, "<tCMS>a]]>b\tc\rd</tCMS>");
    const std::string text = Save(&manager, info, 0);
    // A parser turns a raw tab or line break in an attribute into a space. Character references
    // are resolved without that change, so the tab goes out as code 9, the carriage return as 13
    // and the line feed as 10.
    EXPECT_NE(text.find("nickName=\"Desk&#9;left&#13;row&#10;2 ]]&gt; end\""), std::string::npos);
    // A section ends at the first ]]>, so the text is cut between ]] and the bracket: the first
    // section ends in a]] and the second starts with >b, which joined give a]]>b. Tab and carriage
    // return stay raw, as references are not resolved inside a section.
    EXPECT_NE(text.find("<![CDATA[<tCMS>a]]]]><![CDATA[>b\tc\rd</tCMS>]]>"), std::string::npos);

    CTarnAppMgr second;
    ReadInto(text, second, folder);
    CTarnNodeList* readComputer = second.GetInterfaceList(0)->GetBusList(0)->GetRootNode();
    EXPECT_STREQ(readComputer->GetNextNode()->GetNickname(), "Desk\tleft\rrow\n2 ]]> end");
}

// Follows one connection from both ends: output 1 of the computer must name the device's GUID and
// plug 1, and input 1 of the device must name GUID 0 and plug 1. The pointers are asserted first
// because after a failed EXPECT the test would go on and read through null.
TEST_F(RoundTrip, ConnectionsComeBackAsModelRecords) {
    CTarnAppMgr second;
    ReadInto(Save(&manager, info, 0), second, folder);
    CTarnNodeList* computer = second.GetInterfaceList(0)->GetBusList(0)->GetRootNode();
    CTarnNodeList* device = computer->GetNextNode();
    const tag_TarnConnectInfo* record = computer->GetAudioNode()->GetAudioOut(1)->GetConnectionPoint(0);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->Guid(), 0x4c7e150000000001ull);
    EXPECT_EQ(record->plugID, 1u);
    const tag_TarnConnectInfo* back = device->GetAudioNode()->GetAudioIn(1)->GetConnectionPoint(0);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Guid(), 0u);
    EXPECT_EQ(back->plugID, 1u);
    EXPECT_EQ(device->GetAudioNode()->GetWClkNode()->GetWClkIn(0)->GetNumberOfConnection(), 1u);
}

}  // namespace

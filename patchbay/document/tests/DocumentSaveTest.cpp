// Opening and saving the document: templates and configurations, the save sheet and its proposed names, the
// commands the document enables, saving in place, and quitting with unsaved changes.
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "ConfigurationFileCheck.h"
#include "DocumentStudio.h"
#include "PatchbayMessageNumbers.h"
#include "PatchbayMessages.h"
#include "RoutaAppCommands.h"
#include "TarnPaneText.h"

namespace document_test {
namespace {

using tarn_test::kGuidA;
using tarn_test::kGuidB;

bool Enabled(CRoutaDoc& document, CommandT command) {
    bool enabled = false;
    bool usesMark = false;
    UInt16 mark = 0;
    Str255 name = {0};
    document.FindCommandStatus(command, enabled, usesMark, mark, name);
    return enabled;
}

// The window's title with every character of it.
std::string Title(CRoutaDoc& document) { return TarnPaneText(*document.GetWindow()); }

// The questions of the save sheets asked so far: their proposed names.
std::vector<std::string> ProposedNames() {
    std::vector<std::string> names;
    for (const platform::Question& q : platform::answerer::asked()) {
        if (q.kind == platform::QuestionKind::SaveFile) names.push_back(q.name);
    }
    return names;
}

class DocumentFiles : public DocumentStudio {
protected:
    // Saves the document through the configuration sheet (template: the template sheet) into HOME.
    void SaveAs(CRoutaDoc& document, const std::string& name, bool asTemplate = false) {
        platform::answerer::queue(platform::Answer::file(home() + "/" + name));
        if (asTemplate) {
            document.ObeyCommand(cmd_TemplateSave, nullptr);
        } else {
            document.ObeyCommand(cmd_SaveAs, nullptr);
        }
    }
};

TEST_F(DocumentFiles, ASaveAsConfigurationMakesTheDocumentTitledCleanAndBoundToTheFile) {
    CRoutaDoc* document = Open();
    document->SetModified(true);
    SaveAs(*document, "Studio.tnc");
    EXPECT_EQ(ProposedNames(), (std::vector<std::string>{"untitled.tnc"}));
    EXPECT_TRUE(document->IsSpecified());
    EXPECT_FALSE(document->IsModified());
    EXPECT_EQ(Title(*document), "Studio.tnc");
    EXPECT_EQ(document->GetWindow()->GetProxyPath(), home() + "/Studio.tnc");
    EXPECT_FALSE(document->GetWindow()->GetModifiedMark());
    const std::string text = fileText(home() + "/Studio.tnc");
    EXPECT_NE(text.find("<TarnConfiguration"), std::string::npos);
    FSRef ref;
    FSCatalogInfo info{};
    ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>((home() + "/Studio.tnc").c_str()), &ref, nullptr), noErr);
    ASSERT_EQ(FSGetCatalogInfo(&ref, kFSCatInfoFinderInfo, &info, nullptr, nullptr, nullptr), noErr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(info.finderInfo), 8), "VTNCVlRo");
    // The sheet is closed again.
    EXPECT_FALSE(document->IsSaveSheetOpen());
    EXPECT_TRUE(Alerts().empty());
}

TEST_F(DocumentFiles, ATemplateSaveLeavesTheDocumentAsItWas) {
    CRoutaDoc* document = Open();
    document->SetModified(true);
    SaveAs(*document, "Studio.tnx", true);
    EXPECT_EQ(ProposedNames(), (std::vector<std::string>{"untitled.tnx"}));
    EXPECT_FALSE(document->IsSpecified());
    EXPECT_TRUE(document->IsModified());
    EXPECT_EQ(Title(*document), "untitled");
    EXPECT_NE(fileText(home() + "/Studio.tnx").find("<TarnConfiguration"), std::string::npos);
    FSRef ref;
    FSCatalogInfo info{};
    ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>((home() + "/Studio.tnx").c_str()), &ref, nullptr), noErr);
    ASSERT_EQ(FSGetCatalogInfo(&ref, kFSCatInfoFinderInfo, &info, nullptr, nullptr, nullptr), noErr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(info.finderInfo), 8), "VTNXVlRo");
}

TEST_F(DocumentFiles, TheSheetsProposeTheFilesNameWithTheirExtension) {
    Open();
    SaveAs(*static_cast<CRoutaDoc*>(CRoutaDoc::FindDocument()), "Studio.TNC");
    FSSpec fileSpec = SpecOf(home() + "/Studio.TNC");
    CRoutaDoc* document = Open(&fileSpec);
    ASSERT_TRUE(document->IsSpecified());
    platform::answerer::reset();
    document->ObeyCommand(cmd_SaveAs, nullptr);
    document->ObeyCommand(cmd_TemplateSave, nullptr);
    EXPECT_EQ(ProposedNames(), (std::vector<std::string>{"Studio.TNC", "Studio.tnx"}));
    unsigned char name[256];
    document->GetMyDescriptor(name, 3);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(name + 1), name[0]), "Studio.TNC");
}

// The sheet is titled with the document's name and shows the configuration and template files, the kind it
// saves first.
TEST_F(DocumentFiles, TheSheetsAreTitledWithTheDocumentAndShowBothKindsOfFile) {
    const std::vector<std::string> configurationsFirst{"Tarn Configuration Files (*.tnc)",
                                                       "Tarn Template Files (*.tnx)"};
    const std::vector<std::string> templatesFirst{configurationsFirst[1], configurationsFirst[0]};
    CRoutaDoc* untitled = Open();
    untitled->ObeyCommand(cmd_SaveAs, nullptr);
    SaveAs(*untitled, "patch1.tnc");
    FSSpec fileSpec = SpecOf(home() + "/patch1.tnc");
    CRoutaDoc* document = Open(&fileSpec);
    document->ObeyCommand(cmd_SaveAs, nullptr);
    document->ObeyCommand(cmd_TemplateSave, nullptr);

    struct Sheet {
        std::string caption;
        std::string name;
        std::vector<std::string> filters;
        bool operator==(const Sheet&) const = default;
    };
    std::vector<Sheet> sheets;
    for (const platform::Question& q : platform::answerer::asked()) {
        if (q.kind == platform::QuestionKind::SaveFile) sheets.push_back({q.caption, q.name, q.filters});
    }
    EXPECT_EQ(sheets, (std::vector<Sheet>{{"untitled", "untitled.tnc", configurationsFirst},
                                          {"untitled", "untitled.tnc", configurationsFirst},
                                          {"patch1.tnc", "patch1.tnc", configurationsFirst},
                                          {"patch1.tnc", "patch1.tnx", templatesFirst}}));
}

// A document that looks at the chosen file as its sheet starts to save into it.
class WatchingDoc : public CRoutaDoc {
public:
    using CRoutaDoc::CRoutaDoc;
    void DoAESave(FSSpec& fileSpec, FSRef& ref, UInt32 type) override {
        FSRef made;
        existedBeforeTheSave.push_back(FSpMakeFSRef(&fileSpec, &made) == noErr);
        CRoutaDoc::DoAESave(fileSpec, ref, type);
    }
    std::vector<bool> existedBeforeTheSave;
};

// Saved under a new name, the file is made only with its whole text: it is not there before the save writes it.
TEST_F(DocumentFiles, ASaveAsToANewNameMakesTheFileOnlyWithItsText) {
    auto* document = new WatchingDoc(&application, nullptr, false, false);
    SaveAs(*document, "New.tnc");
    EXPECT_EQ(document->existedBeforeTheSave, std::vector<bool>{false});
    EXPECT_NE(fileText(home() + "/New.tnc").find("</TarnConfiguration>"), std::string::npos);
    EXPECT_TRUE(document->IsSpecified());
    EXPECT_EQ(Title(*document), "New.tnc");
    EXPECT_EQ(document->GetWindow()->GetProxyPath(), home() + "/New.tnc");
    std::vector<std::string> beside;
    for (const auto& entry : std::filesystem::directory_iterator(home())) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("New.tnc", 0) == 0) beside.push_back(name);
    }
    EXPECT_EQ(beside, std::vector<std::string>{"New.tnc"});
}

// Any name the file system takes is saved under, and opens again: 63 bytes and more (the Mac's file records hold
// 63), up to 255, a name with characters Mac Roman lacks and one with the Mac's separator. A save in place goes to
// the same file.
TEST_F(DocumentFiles, ASaveAsUnderAnyNameTheFileSystemTakesWritesTheFileWhichOpensAgain) {
    const std::string names[] = {
        std::string(59, 'n') + ".tnc",
        std::string(60, 'n') + ".tnc",
        "Studio " + std::string(189, 'r') + ".tnc",
        std::string(251, 'm') + ".tnc",
        "Studio \xe2\x9c\x93 \xe6\x97\xa5\xe6\x9c\xac.tnc",
        "Left: Rack.tnc",
        // Quotes (Qt's file dialog once read them as a list of names), an ampersand and a tab.
        "Mix \"A\" B.tnc",
        "\xE2\x80\xA6 \"Q\" 'R'",
        "Mix & Match.tnc",
        "Left\tRight.tnc",
    };
    for (const std::string& name : names) {
        SCOPED_TRACE(std::to_string(name.size()) + " bytes: " + name);
        const std::string path = home() + "/" + name;
        CRoutaDoc* document = Open();
        document->SetModified(true);
        platform::answerer::reset();
        SaveAs(*document, name);
        EXPECT_EQ(Alerts(), std::vector<std::string>{});
        EXPECT_NE(fileText(path).find("</TarnConfiguration>"), std::string::npos);
        EXPECT_EQ(Title(*document), name);
        EXPECT_EQ(document->GetWindow()->GetProxyPath(), path);
        EXPECT_FALSE(document->IsModified());

        FSSpec fileSpec = SpecOf(path);
        EXPECT_EQ(FileNameOf(fileSpec), name);
        CRoutaDoc* reopened = Open(&fileSpec);
        EXPECT_TRUE(reopened->IsSpecified());
        EXPECT_EQ(Title(*reopened), name);
        EXPECT_EQ(Devices(*reopened), (std::set<std::uint64_t>{0, kGuidA, kGuidB}));
        std::ofstream(path) << "changed behind our back";
        reopened->SetModified(true);
        platform::answerer::reset();
        reopened->ObeyCommand(cmd_Save, nullptr);
        EXPECT_EQ(Alerts(), std::vector<std::string>{});
        EXPECT_NE(fileText(path).find("</TarnConfiguration>"), std::string::npos);
        std::filesystem::remove(path);
    }
}

// A name the file system does not take (more than 255 bytes) is refused naming the file and why; nothing is
// written, and the document stays as it was. The alert shows the name in its own characters, its middle given up
// so that the reason keeps its place.
TEST_F(DocumentFiles, ASaveAsUnderANameTheFileSystemRefusesSaysWhichAndWhy) {
    std::string name;
    for (int i = 0; i < 130; ++i) name += "\xc3\xa9";  // 260 bytes, 130 characters
    name += ".tnc";
    CRoutaDoc* document = Open();
    document->SetModified(true);
    platform::answerer::reset();
    SaveAs(*document, name);
    ASSERT_EQ(Alerts().size(), 1u);
    const std::string alert = Alerts().front();
    EXPECT_EQ(alert.rfind("The file \"\xc3\xa9\xc3\xa9\xc3\xa9", 0), 0u) << alert;
    EXPECT_NE(alert.find("\xc3\xa9\xe2\x80\xa6\xc3\xa9"), std::string::npos) << alert;
    const std::string why = "\xc3\xa9.tnc\" could not be saved: " + Message(109) + " The document keeps its changes.";
    EXPECT_EQ(alert.substr(alert.size() - std::min(alert.size(), why.size())), why);
    for (const auto& entry : std::filesystem::directory_iterator(home())) {
        EXPECT_NE(entry.path().filename().string().rfind("\xc3\xa9", 0), 0u) << "written beside: " << entry.path();
    }
    EXPECT_FALSE(document->IsSpecified());
    EXPECT_TRUE(document->IsModified());
}

// A name typed like another file's short record name ("Left#<id>.tnc" of "Left: Rack.tnc", a name records cannot
// hold) reaches only the file of that name: where the patchbay was given the other file's record, the two cannot be
// told apart and the save is refused naming both; where it was not, the save makes a new file. The other file is
// never written in either order.
TEST_F(DocumentFiles, ASaveAsUnderAnotherFilesShortRecordNameNeverWritesThatFile) {
    const std::string longName = "Left: Rack.tnc";
    for (const bool recordGivenFirst : {true, false}) {
        SCOPED_TRACE(recordGivenFirst ? "the other file's record given first" : "no record of the other file given");
        // A folder of its own: a record given stays given for the process, wherever it went.
        const std::string folder = recordGivenFirst ? "Racks given" : "Racks";
        std::filesystem::create_directories(home() + "/" + folder);
        const std::string longPath = home() + "/" + folder + "/" + longName;
        std::ofstream(longPath) << "long";
        FSRef longRef{};
        ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(longPath.c_str()), &longRef, nullptr), noErr);
        if (recordGivenFirst) SpecOf(longPath);
        FSCatalogInfo info{};
        ASSERT_EQ(FSGetCatalogInfo(&longRef, kFSCatInfoNodeID, &info, nullptr, nullptr, nullptr), noErr);
        char id[16];
        std::snprintf(id, sizeof id, "%X", static_cast<unsigned>(info.nodeID));
        const std::string shortName = std::string("Left#") + id + ".tnc";

        CRoutaDoc* document = Open();
        document->SetModified(true);
        platform::answerer::reset();
        SaveAs(*document, folder + "/" + shortName);

        EXPECT_TRUE(fileText(longPath) == "long") << "the other file was written";
        if (recordGivenFirst) {
            std::string why = Message(110);
            ASSERT_NE(why.find("^2"), std::string::npos);
            why.replace(why.find("^2"), 2, longName);
            std::string alert = Message(93);
            alert.replace(alert.find("^1"), 2, why);
            alert.replace(alert.find("^0"), 2, shortName);
            EXPECT_EQ(Alerts(), std::vector<std::string>{alert});
            EXPECT_FALSE(std::filesystem::exists(home() + "/" + folder + "/" + shortName));
            EXPECT_FALSE(document->IsSpecified());
            EXPECT_TRUE(document->IsModified());
        } else {
            EXPECT_EQ(Alerts(), std::vector<std::string>{});
            EXPECT_NE(fileText(home() + "/" + folder + "/" + shortName).find("</TarnConfiguration>"), std::string::npos);
            EXPECT_EQ(Title(*document), shortName);
            EXPECT_FALSE(document->IsModified());
        }
    }
}

// A document opened from a file whose name no record holds keeps the record the File Manager gave it ("Song
// #<id>.tnc", a short name). Another program then writes a file of that very name: File > Save still rewrites the
// document's own file, and the other file keeps its bytes.
TEST_F(DocumentFiles, SavingADocumentOfALongNameNeverWritesAFileThatAppearsUnderItsShortName) {
    const std::string longName = "Song \xe2\x9c\x93 final mix.tnc";
    const std::string longPath = home() + "/" + longName;
    CRoutaDoc* untitled = Open();
    untitled->SetModified(true);
    SaveAs(*untitled, longName);
    ASSERT_EQ(Alerts(), std::vector<std::string>{});
    FSSpec fileSpec = SpecOf(longPath);
    CRoutaDoc* document = Open(&fileSpec);
    ASSERT_TRUE(document->IsSpecified());
    const std::string shortPath =
        home() + "/" + std::string(reinterpret_cast<const char*>(fileSpec.name + 1), fileSpec.name[0]);
    ASSERT_NE(shortPath, longPath);
    std::ofstream(shortPath) << "another program's file";
    std::ofstream(longPath) << "changed behind our back";

    document->SetModified(true);
    platform::answerer::reset();
    document->ObeyCommand(cmd_Save, nullptr);

    EXPECT_EQ(Alerts(), std::vector<std::string>{});
    EXPECT_TRUE(fileText(shortPath) == "another program's file") << "the other program's file was written";
    EXPECT_NE(fileText(longPath).find("</TarnConfiguration>"), std::string::npos);
    EXPECT_FALSE(document->IsModified());
}

TEST_F(DocumentFiles, ReplacingAFileMakesItAnew) {
    std::ofstream(home() + "/Studio.tnc") << std::string(100000, 'x');
    CRoutaDoc* document = Open();
    SaveAs(*document, "Studio.tnc");
    const std::string text = fileText(home() + "/Studio.tnc");
    EXPECT_EQ(text.find('x' + std::string(100, 'x')), std::string::npos);
    EXPECT_NE(text.find("</TarnConfiguration>"), std::string::npos);
}

TEST_F(DocumentFiles, AConfigurationReopensWithItsNetworkAndGeometry) {
    CRoutaDoc* first = Open();
    first->SetWindowPos(CPoint{30, 40});
    first->SetWindowSize(CSize{900, 600});
    SaveAs(*first, "Studio.tnc");
    FSSpec fileSpec = SpecOf(home() + "/Studio.tnc");
    CRoutaDoc* document = Open(&fileSpec);
    EXPECT_EQ(LDocument::sDocumentList.GetCount(), 1u);
    EXPECT_EQ(Devices(*document), (std::set<std::uint64_t>{0, kGuidA, kGuidB}));
    EXPECT_EQ(AudioLinks(*document), (std::set<ModelLink>{{kGuidA, 0, kGuidB, 0}}));
    CPoint position;
    CSize size;
    document->GetWindowPos(&position);
    document->GetWindowSize(&size);
    EXPECT_EQ(position, (CPoint{30, 40}));
    EXPECT_EQ(size, (CSize{900, 600}));
    EXPECT_TRUE(document->IsSpecified());
    EXPECT_EQ(document->GetTemplateFlag(), 0u);
    EXPECT_EQ(Title(*document), "Studio.tnc");
    EXPECT_NE(document->GetFile(), nullptr);
}

// Saved under another name, the document is that file's: the file it was opened from is open no more (an Open of
// it opens it anew, not only brings this document forward), and the saved file is the one open.
TEST_F(DocumentFiles, ASaveAsBindsTheDocumentToTheSavedFileAlone) {
    SaveAs(*Open(), "First.tnc");
    FSSpec first = SpecOf(home() + "/First.tnc");
    CRoutaDoc* document = Open(&first);
    ASSERT_EQ(LDocument::FindByFileSpec(first), document);
    SaveAs(*document, "Second.tnc");
    ASSERT_EQ(Title(*document), "Second.tnc");
    EXPECT_EQ(LDocument::FindByFileSpec(first), nullptr) << "the file the document was opened from counts as open";
    EXPECT_EQ(LDocument::FindByFileSpec(SpecOf(home() + "/Second.tnc")), document);
    // A template save leaves the document the configuration's.
    SaveAs(*document, "Second.tnx", true);
    EXPECT_EQ(LDocument::FindByFileSpec(SpecOf(home() + "/Second.tnc")), document);
    EXPECT_EQ(LDocument::FindByFileSpec(SpecOf(home() + "/Second.tnx")), nullptr);
}

TEST_F(DocumentFiles, AnUnsetGeometryInTheFileChangesNothing) {
    CRoutaDoc* first = Open();
    first->SetWindowPos(CPoint{-1, -1});
    first->SetWindowSize(CSize{0, 0});
    SaveAs(*first, "Studio.tnc");
    FSSpec fileSpec = SpecOf(home() + "/Studio.tnc");
    CRoutaDoc* document = Open(&fileSpec);
    CPoint position;
    CSize size;
    document->GetWindowPos(&position);
    document->GetWindowSize(&size);
    EXPECT_EQ(position, (CPoint{0, 0}));
    EXPECT_EQ(size, (CSize{800, 720}));
}

TEST_F(DocumentFiles, AFileWithTheTemplateExtensionInCapitalsOpensAsAnUntitledTemplate) {
    SaveAs(*Open(), "Studio.TNX", true);
    FSSpec fileSpec = SpecOf(home() + "/Studio.TNX");
    CRoutaDoc* document = Open(&fileSpec);
    EXPECT_EQ(document->GetTemplateFlag(), 1u);
    EXPECT_FALSE(document->IsSpecified());
    EXPECT_EQ(document->GetFile(), nullptr);
    EXPECT_EQ(document->GetWindow()->GetProxyPath(), "");
    EXPECT_EQ(Title(*document), "untitled");
}

TEST_F(DocumentFiles, AFileThatCannotBeReadIsNamedWithTheReasonAndTheLiveNetworkFollows) {
    struct Case {
        const char* name;
        const char* text;
        const char* alert;
    };
    const Case cases[] = {
        {"Broken.tnc", "<TarnConfiguration><IEEE1394Network>",
         "The file \"Broken.tnc\" could not be opened: it is not well-formed XML: Premature end of document. (line "
         "1, column 36)."},
        {"notes.txt", "one line of text\n",
         "The file \"notes.txt\" could not be opened: it is not well-formed XML: Start tag expected. (line 1, "
         "column 1)."},
        {"Empty.tnc", "", "The file \"Empty.tnc\" could not be opened: it is empty."},
    };
    for (const Case& c : cases) {
        platform::answerer::reset();
        FSSpec fileSpec = FileIn(c.name, c.text);
        CRoutaDoc* document = Open(&fileSpec);
        EXPECT_EQ(Alerts(), (std::vector<std::string>{c.alert})) << c.name;
        EXPECT_EQ(platform::answerer::asked().front().icon, platform::AlertIcon::Caution) << c.name;
        EXPECT_FALSE(document->IsSpecified()) << c.name;
        EXPECT_EQ(Devices(*document), (std::set<std::uint64_t>{0, kGuidA, kGuidB})) << c.name;
        EXPECT_EQ(AudioLinks(*document), (std::set<ModelLink>{{kGuidA, 0, kGuidB, 0}})) << c.name;
    }
}

// What the patchbay saves it opens again: its configurations and templates, offline devices included, pass the
// check a file passes before it may become the document.
TEST_F(DocumentFiles, WhatThePatchbaySavesPassesTheOpenCheck) {
    CRoutaDoc* document = Open();
    SaveAs(*document, "Studio.tnc");
    AddTemplateNode(*document);
    SaveAs(*document, "Offline.tnx", true);
    for (const char* name : {"Studio.tnc", "Offline.tnx"}) {
        EXPECT_EQ(ConfigurationFileProblem(SpecOf(home() + "/" + name)), "") << name;
    }
}

// A number the network takes for none (a sign, an exponent, a word, too many digits) is none in the document too:
// the file passes the check and opens as the network would apply it, never with some other number.
TEST_F(DocumentFiles, ANumberTheNetworkTakesForNoneIsNoneInTheDocument) {
    CRoutaDoc* first = Open();
    SaveAs(*first, "Studio.tnc");
    std::string saved = fileText(home() + "/Studio.tnc");
    const std::string attribute = "profileSampleRate=\"";
    // The sample rates of A and B as the document reads them from the file with their rates set to that value.
    // The computer's rate, which the network requires, stays: its transporter is written first.
    const auto rates = [&](const std::string& value) {
        std::string text = saved;
        for (std::size_t at = text.find(attribute, text.find(attribute) + 1); at != std::string::npos;
             at = text.find(attribute, at + 1)) {
            const std::size_t start = at + attribute.size();
            text.replace(start, text.find('"', start) - start, value);
        }
        FSSpec fileSpec = FileIn("Rates.tnc", text);
        EXPECT_EQ(ConfigurationFileProblem(fileSpec), "") << value;
        CTarnAppMgr& manager = Open(&fileSpec)->GetManager();
        return std::make_pair(manager.SearchAudioNode(kGuidA)->GetCurrentFs(),
                              manager.SearchAudioNode(kGuidB)->GetCurrentFs());
    };
    const auto none = rates("0");
    for (const char* value : {"-1", "10000000000000000000000000", "fast", "48000x"}) {
        EXPECT_EQ(rates(value), none) << value;
    }
}

TEST_F(DocumentFiles, SaveCommandsFollowTheModel) {
    CRoutaDoc* document = Open();
    EXPECT_TRUE(Enabled(*document, cmd_SaveAs));
    EXPECT_TRUE(Enabled(*document, cmd_Save));
    EXPECT_TRUE(Enabled(*document, cmd_TemplateSave));
    // A template node cannot be saved as a configuration, only as a template.
    AddTemplateNode(*document);
    ASSERT_TRUE(document->GetManager().ChkNodeTemplete());
    EXPECT_FALSE(Enabled(*document, cmd_SaveAs));
    EXPECT_FALSE(Enabled(*document, cmd_Save));
    EXPECT_TRUE(Enabled(*document, cmd_TemplateSave));
    // An empty model has nothing to save.
    document->GetManager().DeleteObjectAll();
    EXPECT_FALSE(Enabled(*document, cmd_SaveAs));
    EXPECT_FALSE(Enabled(*document, cmd_Save));
    EXPECT_FALSE(Enabled(*document, cmd_TemplateSave));
}

// A template whose devices are not on the network (a configuration of this studio opened as a template on the bus
// without its devices, as the connection manager's presets open on another studio) holds devices a configuration
// cannot name: it opens naming the devices not found, Save and Save As wait, greyed, their commands (their keys)
// writing nothing, and Save As Template keeps it.
TEST_F(DocumentFiles, ATemplateWhoseDevicesAreNotOnTheNetworkIsKeptOnlyAsATemplate) {
    SaveAs(*Open(), "Studio.tnc");
    for (std::uint64_t guid : {tarn_test::kGuidA, tarn_test::kGuidB}) net().bus().setPresent(guid, false);
    net().resetBus();
    pump();
    FSSpec fileSpec = SpecOf(home() + "/Studio.tnc");
    platform::answerer::reset();
    CRoutaDoc* document = Open(&fileSpec, true);
    ASSERT_EQ(Alerts().size(), 1u) << testing::PrintToString(Alerts());
    EXPECT_EQ(Alerts()[0].rfind(Message(tarn_test::kNotOnTheNetworkMessage) + "\r", 0), 0u) << Alerts()[0];
    EXPECT_FALSE(Enabled(*document, cmd_Save));
    EXPECT_FALSE(Enabled(*document, cmd_SaveAs));
    EXPECT_TRUE(Enabled(*document, cmd_TemplateSave));
    std::filesystem::remove(home() + "/Studio.tnc");
    for (CommandT command : {cmd_Save, cmd_SaveAs}) {
        platform::answerer::reset();
        platform::answerer::queue(platform::Answer::file(home() + "/Studio.tnc"));
        document->ObeyCommand(command, nullptr);
        EXPECT_FALSE(std::filesystem::exists(home() + "/Studio.tnc")) << command;
    }
    platform::answerer::reset();
    SaveAs(*document, "Studio.tnx", true);
    EXPECT_TRUE(Alerts().empty()) << Alerts().front();
    EXPECT_NE(fileText(home() + "/Studio.tnx").find("GUID=\"ffffffffffffff\""), std::string::npos);
}

// A template the patchbay saved names its devices by model alone: opened, its boxes stand for devices Apply has yet
// to find on the network, and it cannot be saved as a configuration until then. A note says so as it opens; once
// Apply found the devices, Save and Save As are offered.
TEST_F(DocumentFiles, ATemplateOpensSayingWhySaveAndSaveAsWaitForApply) {
    CRoutaDoc::SetPortNameCheck([] {});
    SaveAs(*Open(), "Studio.tnx", true);
    FSSpec fileSpec = SpecOf(home() + "/Studio.tnx");
    platform::answerer::reset();
    CRoutaDoc* document = Open(&fileSpec, true);
    EXPECT_EQ(Alerts(), std::vector<std::string>{Message(116)});
    ASSERT_TRUE(document->GetManager().ChkNodeTemplete());
    EXPECT_FALSE(Enabled(*document, cmd_Save));
    EXPECT_FALSE(Enabled(*document, cmd_SaveAs));
    EXPECT_TRUE(Enabled(*document, cmd_TemplateSave));

    platform::answerer::reset();
    document->Apply(1000);
    ASSERT_TRUE(Alerts().empty()) << Alerts().front();
    EXPECT_FALSE(document->GetManager().ChkNodeTemplete());
    EXPECT_TRUE(Enabled(*document, cmd_Save));
    EXPECT_TRUE(Enabled(*document, cmd_SaveAs));
    // A configuration, or a template the connection manager made, whose devices are named by their GUIDs, opens
    // without the note.
    SaveAs(*document, "Studio.tnc");
    for (bool asTemplate : {false, true}) {
        FSSpec configuration = SpecOf(home() + "/Studio.tnc");
        platform::answerer::reset();
        Open(&configuration, asTemplate);
        EXPECT_TRUE(Alerts().empty()) << Alerts().front();
    }
}

// A document that looks at its commands while its sheet writes the file.
class ProbingDoc : public CRoutaDoc {
public:
    using CRoutaDoc::CRoutaDoc;
    void DoAESave(FSSpec& fileSpec, FSRef& ref, UInt32 type) override {
        for (CommandT command : {CommandT{1}, CommandT{2}, CommandT{3}, CommandT{4}, CommandT{5}, CommandT{6},
                                 CommandT{cmd_Quit}, cmd_OpenAsTemplate, cmd_TemplateSave}) {
            if (Enabled(*this, command)) enabledWhileOpen.push_back(command);
        }
        quitRefused = !AttemptQuitSelf(kAEAsk);
        CRoutaDoc::DoAESave(fileSpec, ref, type);
    }
    std::vector<CommandT> enabledWhileOpen;
    bool quitRefused = false;
};

TEST_F(DocumentFiles, WhileASheetIsOpenTheDocumentCommandsAndQuitAreOff) {
    auto* document = new ProbingDoc(&application, nullptr, false, false);
    SaveAs(*document, "Studio.tnc");
    EXPECT_TRUE(document->enabledWhileOpen.empty());
    EXPECT_TRUE(document->quitRefused);
    EXPECT_TRUE(Enabled(*document, cmd_SaveAs));
}

TEST_F(DocumentFiles, QuittingWithAnOpenAttributeDialogIsRefused) {
    CRoutaDoc* document = Open();
    document->SetModified(true);
    Window()->attributeDialogOpen = true;
    EXPECT_TRUE(document->CheckAttrDialog());
    EXPECT_FALSE(application.AttemptQuit(kAEAsk));
    EXPECT_EQ(LDocument::sDocumentList.GetCount(), 1u);
    EXPECT_TRUE(platform::answerer::asked().empty());
}

TEST_F(DocumentFiles, QuittingAModifiedUntitledDocumentSavesThroughTheSheetThenQuits) {
    CRoutaDoc* document = Open();
    document->SetModified(true);
    platform::answerer::queue(platform::Answer::button(0));  // save
    platform::answerer::queue(platform::Answer::file(home() + "/Studio.tnc"));
    // The sheet answers later: the first attempt is refused, and the sheet's save quits.
    EXPECT_FALSE(application.AttemptQuit(kAEAsk));
    EXPECT_TRUE(application.quitting);
    EXPECT_EQ(LDocument::sDocumentList.GetCount(), 0u);
    EXPECT_NE(fileText(home() + "/Studio.tnc").find("<TarnConfiguration"), std::string::npos);
    EXPECT_EQ(application.commands, (std::vector<CommandT>{cmd_Quit}));
}

TEST_F(DocumentFiles, QuittingAModifiedUntitledDocumentRunsOnWhenTheSheetIsCancelled) {
    CRoutaDoc* document = Open();
    document->SetModified(true);
    platform::answerer::queue(platform::Answer::button(0));  // save
    platform::answerer::queue(platform::Answer::cancelled());
    EXPECT_FALSE(application.AttemptQuit(kAEAsk));
    EXPECT_FALSE(application.quitting);
    ASSERT_EQ(LDocument::sDocumentList.GetCount(), 1u);
    EXPECT_TRUE(document->IsModified());
    EXPECT_FALSE(document->IsSaveSheetOpen());
    EXPECT_TRUE(application.commands.empty());
    // The next quit asks again; not saving quits.
    platform::answerer::queue(platform::Answer::button(1));
    EXPECT_TRUE(application.AttemptQuit(kAEAsk));
    EXPECT_EQ(LDocument::sDocumentList.GetCount(), 0u);
}

TEST_F(DocumentFiles, ALockedFileSavedInPlaceShowsItsNameAndWritesNothing) {
    CRoutaDoc* document = Open();
    SaveAs(*document, "Studio.tnc");
    const std::string before = fileText(home() + "/Studio.tnc");
    FSSpec fileSpec = SpecOf(home() + "/Studio.tnc");
    ASSERT_EQ(FSpSetFLock(&fileSpec), noErr);
    document->SetModified(true);
    platform::answerer::reset();
    document->ObeyCommand(cmd_Save, nullptr);
    EXPECT_EQ(Alerts(), (std::vector<std::string>{Message(65) + " Studio.tnc " + Message(66)}));
    EXPECT_EQ(fileText(home() + "/Studio.tnc"), before);
    EXPECT_TRUE(document->IsModified());
}

TEST_F(DocumentFiles, ReplacingALockedFileThroughTheSheetSaysSoAndWritesNothing) {
    FSSpec locked = FileIn("Locked.tnc", "keep");
    ASSERT_EQ(FSpSetFLock(&locked), noErr);
    CRoutaDoc* document = Open();
    document->SetModified(true);
    platform::answerer::reset();
    SaveAs(*document, "Locked.tnc");
    EXPECT_EQ(Alerts(), (std::vector<std::string>{Message(65) + " Locked.tnc " + Message(66)}));
    EXPECT_EQ(fileText(home() + "/Locked.tnc"), "keep");
    EXPECT_FALSE(document->IsSpecified());
    EXPECT_TRUE(document->IsModified());
}

TEST_F(DocumentFiles, ASaveInPlaceRewritesTheFileAndCleansTheDocument) {
    CRoutaDoc* document = Open();
    SaveAs(*document, "Studio.tnc");
    std::ofstream(home() + "/Studio.tnc") << "changed behind our back";
    document->SetModified(true);
    platform::answerer::reset();
    document->ObeyCommand(cmd_Save, nullptr);
    EXPECT_TRUE(platform::answerer::asked().empty());
    EXPECT_NE(fileText(home() + "/Studio.tnc").find("<TarnConfiguration"), std::string::npos);
    EXPECT_FALSE(document->IsModified());
}

// Quitting a changed document asks about it by its file's name as the file has it.
TEST_F(DocumentFiles, QuittingAsksAboutTheDocumentByItsFilesName) {
    CRoutaDoc* document = Open();
    SaveAs(*document, "Routa Sal\xC4\x83 \xE2\x80\x93 M\xC3\xA4rz.tnc");
    document->SetModified(true);
    platform::answerer::reset();
    platform::answerer::queue(platform::Answer::button(2));  // Cancel
    EXPECT_FALSE(application.AttemptQuit(kAEAsk));
    EXPECT_EQ(Alerts(), (std::vector<std::string>{
                            "Save the changes to \"Routa Sal\xC4\x83 \xE2\x80\x93 M\xC3\xA4rz.tnc\" before quitting?"}));
}

TEST_F(DocumentFiles, SavingKeepsADocumentThatApplysChecksWouldRefuse) {
    CRoutaDoc* document = Open(nullptr, false, true);
    CTarnAppMgr& manager = document->GetManager();
    // Audio without a word-clock link: Apply refuses it, a save keeps it as the work in progress it is.
    ASSERT_EQ(manager.AudioConnect(manager.SearchAudioNode(kGuidB)->GetAudioOut(0),
                                   manager.SearchAudioNode(kGuidA)->GetAudioIn(0)),
              0);
    document->SetModified(true);
    platform::answerer::reset();
    SaveAs(*document, "Draft.tnx", true);
    SaveAs(*document, "Draft.tnc");
    EXPECT_TRUE(Alerts().empty());
    EXPECT_EQ(ProposedNames(), (std::vector<std::string>{"untitled.tnx", "untitled.tnc"}));
    EXPECT_FALSE(document->IsModified());
    // Quitting after a change asks, and the answer Save saves.
    document->SetModified(true);
    platform::answerer::queue(platform::Answer::button(0));
    EXPECT_TRUE(application.AttemptQuit(kAEAsk));
    EXPECT_EQ(Alerts(), (std::vector<std::string>{"Save the changes to \"Draft.tnc\" before quitting?"}));

    FSSpec saved = SpecOf(home() + "/Draft.tnc");
    CRoutaDoc* reopened = Open(&saved);
    EXPECT_EQ(AudioLinks(*reopened), (std::set<ModelLink>{{kGuidB, 0, kGuidA, 0}}));
}

}  // namespace
}  // namespace document_test

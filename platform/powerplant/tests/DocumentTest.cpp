// Documents ask before changes are lost (through the Navigation Services question, answered from a queue), save
// when told to, and leave the document list when they close; files open their data fork by permission.
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "Answerer.h"
#include "LApplication.h"
#include "LDocument.h"
#include "LException.h"
#include "LFile.h"
#include "PPTestSupport.h"
#include "UEventPass.h"

namespace {

using pptest::PPTest;

class TestDoc : public LSingleDoc {
public:
    TestDoc(LCommander* super, bool specified, int* saves) : LSingleDoc(super), mSaves(saves) {
        mIsSpecified = specified;
    }
    // A save that fails (a locked file, a full disk) tells the person and leaves the document modified.
    void DoSave() override {
        ++*mSaves;
        if (!mSaveFails) SetModified(false);
    }
    void SetSaveFails(bool fails) { mSaveFails = fails; }

private:
    int* mSaves;
    bool mSaveFails = false;
};

struct CloseCase {
    const char* name;
    int answer;  // index of Save, Don't Save, Cancel; -1 nothing queued
    bool modified;
    bool closed;
    int saves;
};

class DocumentClose : public PPTest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(DocumentClose, AskSaveChangesDecides) {
    const CloseCase& c = GetParam();
    LCommander top(nullptr);
    int saves = 0;
    auto* doc = new TestDoc(&top, true, &saves);
    doc->SetModified(c.modified);
    if (c.answer >= 0) {
        platform::answerer::queue(platform::Answer::button(c.answer));
    }
    const bool closed = doc->AttemptClose(true);
    EXPECT_EQ(closed, c.closed);
    EXPECT_EQ(saves, c.saves);
    EXPECT_EQ(LDocument::sDocumentList.GetCount(), c.closed ? 0 : 1);
    EXPECT_EQ(platform::answerer::asked().size(), c.modified ? 1u : 0u);
    if (!c.closed) {
        delete doc;
    }
}

const CloseCase kCloseCases[] = {
    {"SaveSavesAndCloses", 0, true, true, 1},
    {"DontSaveCloses", 1, true, true, 0},
    {"CancelKeepsItOpen", 2, true, false, 0},
    {"NoAnswerIsCancel", -1, true, false, 0},
    {"UnmodifiedClosesWithoutAsking", -1, false, true, 0},
};

INSTANTIATE_TEST_SUITE_P(Answers, DocumentClose, ::testing::ValuesIn(kCloseCases),
                         [](const ::testing::TestParamInfo<CloseCase>& param) { return std::string(param.param.name); });

// Closing, and quitting whether asked or not, after a save that failed: the document and its changes stay.
TEST_F(PPTest, ASaveThatFailsKeepsTheDocumentOpenAndModified) {
    LCommander top(nullptr);
    int saves = 0;
    auto* doc = new TestDoc(&top, true, &saves);
    doc->SetModified(true);
    doc->SetSaveFails(true);
    platform::answerer::queue(platform::Answer::button(0));  // save
    EXPECT_FALSE(doc->AttemptClose(true));
    platform::answerer::queue(platform::Answer::button(0));  // save
    EXPECT_FALSE(top.AttemptQuit(kAEAsk));
    EXPECT_FALSE(top.AttemptQuit(kAEYes));
    EXPECT_EQ(saves, 3);
    ASSERT_EQ(LDocument::sDocumentList.GetCount(), 1);
    EXPECT_TRUE(doc->IsModified());
    // Once a save succeeds, the document closes.
    doc->SetSaveFails(false);
    platform::answerer::queue(platform::Answer::button(0));
    EXPECT_TRUE(doc->AttemptClose(true));
    EXPECT_EQ(LDocument::sDocumentList.GetCount(), 0);
}

TEST_F(PPTest, QuittingAsksEachModifiedDocumentAndStopsAtCancel) {
    LCommander top(nullptr);
    int saves = 0;
    auto* first = new TestDoc(&top, true, &saves);
    auto* second = new TestDoc(&top, true, &saves);
    first->SetModified(true);
    second->SetModified(true);
    platform::answerer::queue(platform::Answer::button(0));  // save the first
    platform::answerer::queue(platform::Answer::button(2));  // cancel at the second
    EXPECT_FALSE(top.AttemptQuit(kAEAsk));
    EXPECT_EQ(saves, 1);
    ASSERT_EQ(LDocument::sDocumentList.GetCount(), 1);
    EXPECT_EQ(LDocument::sDocumentList[1], second);
    // Not saving on quit: nobody is asked.
    EXPECT_TRUE(top.AttemptQuit(kAENo));
    EXPECT_EQ(LDocument::sDocumentList.GetCount(), 0);
    EXPECT_EQ(platform::answerer::asked().size(), 2u);
}

// The Quit command asks each modified document as the system's quit event does: it never saves one unasked.
TEST_F(PPTest, TheQuitCommandAsksAboutAModifiedDocumentBeforeQuitting) {
    LApplication application;
    int saves = 0;
    auto* doc = new TestDoc(&application, true, &saves);
    doc->SetModified(true);
    platform::answerer::queue(platform::Answer::button(2));  // cancel: the program goes on
    application.ObeyCommand(cmd_Quit, nullptr);
    EXPECT_NE(application.GetState(), programState_Quitting);
    EXPECT_EQ(saves, 0);
    ASSERT_EQ(LDocument::sDocumentList.GetCount(), 1);
    platform::answerer::queue(platform::Answer::button(1));  // don't save: it quits without writing
    application.ObeyCommand(cmd_Quit, nullptr);
    EXPECT_EQ(application.GetState(), programState_Quitting);
    EXPECT_EQ(saves, 0);
    EXPECT_EQ(LDocument::sDocumentList.GetCount(), 0);
    EXPECT_EQ(platform::answerer::asked().size(), 2u);
}

// The system's quit event (an end signal) is taken once the pass of the event loop it came in is over: the passes
// a dialog's own loop or a command at work makes leave it waiting; then it asks as Quit does.
TEST_F(PPTest, TheSystemsQuitEventWaitsForTheEventLoopAndAsksAsQuitDoes) {
    LApplication application;
    int saves = 0;
    auto* doc = new TestDoc(&application, true, &saves);
    doc->SetModified(true);
    application.PostQuitEvent();
    TarnPPEventPass();  // as a dialog's loop passes
    EXPECT_EQ(platform::answerer::asked().size(), 0u);
    platform::answerer::queue(platform::Answer::button(2));  // cancel: the program goes on
    application.ProcessNextEvent();
    EXPECT_NE(application.GetState(), programState_Quitting);
    EXPECT_EQ(platform::answerer::asked().size(), 1u);
    application.ProcessNextEvent();
    EXPECT_EQ(platform::answerer::asked().size(), 1u) << "one quit event was taken twice";
    application.PostQuitEvent();
    application.PostQuitEvent();
    platform::answerer::queue(platform::Answer::button(1));  // don't save: it quits without writing
    application.ProcessNextEvent();
    EXPECT_EQ(application.GetState(), programState_Quitting);
    EXPECT_EQ(saves, 0);
    EXPECT_EQ(LDocument::sDocumentList.GetCount(), 0);
    EXPECT_EQ(platform::answerer::asked().size(), 2u);
}

TEST_F(PPTest, ClosingTheWindowClosesItsDocumentAfterAsking) {
    LCommander top(nullptr);
    int saves = 0;
    auto* doc = new TestDoc(&top, true, &saves);
    LWindow* window = pptest::MakeWindow(100, 80, doc);
    doc->SetWindow(window);
    doc->SetModified(true);
    platform::answerer::queue(platform::Answer::button(2));  // cancel: both stay
    window->AttemptClose();
    EXPECT_EQ(LDocument::sDocumentList.GetCount(), 1);
    EXPECT_EQ(LWindow::FetchWindowObject(window->GetMacWindow()), window);
    platform::answerer::queue(platform::Answer::button(1));  // don't save: both go
    window->AttemptClose();
    EXPECT_EQ(LDocument::sDocumentList.GetCount(), 0);
    EXPECT_EQ(saves, 0);
}

TEST_F(PPTest, FilesOpenTheirDataForkByPermission) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "powerplant_file_test";
    std::filesystem::create_directories(folder);
    const std::filesystem::path path = folder / "doc.tnc";
    std::ofstream(path) << "hello";
    FSRef ref;
    Boolean isFolder = false;
    ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, &isFolder), noErr);
    FSSpec fileSpec{};
    ASSERT_EQ(FSGetCatalogInfo(&ref, 0, nullptr, nullptr, &fileSpec, nullptr), noErr);
    LFile file(fileSpec);
    EXPECT_NE(file.OpenDataFork(fsRdPerm), 0);
    char text[6] = {0};
    EXPECT_EQ(std::fread(text, 1, 5, file.GetDataStream()), 5u);
    EXPECT_STREQ(text, "hello");
    EXPECT_EQ(file.CloseDataFork(), 0);
    EXPECT_EQ(file.CloseDataFork(), 0);  // closing twice is harmless
    EXPECT_THROW(file.OpenDataFork(9), LException);
    LSingleDoc doc(nullptr);
    doc.SetFile(new LFile(fileSpec));
    EXPECT_EQ(LDocument::FindByFileSpec(fileSpec), &doc);
    std::filesystem::remove_all(folder);
}

// A document of a file whose name no record holds is the one of its record alone: a file that appears under the
// record's short name as its very name has a record of its own, which finds no document.
TEST_F(PPTest, ADocumentIsNotFoundByTheRecordOfAFileThatHasItsShortNameAsItsVeryName) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "powerplant_short_name_test";
    std::filesystem::create_directories(folder);
    const std::filesystem::path longPath = folder / "Song \xe2\x9c\x93 final mix.tnc";
    std::ofstream(longPath) << "long";
    FSRef ref;
    ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(longPath.c_str()), &ref, nullptr), noErr);
    FSSpec longRecord{};
    ASSERT_EQ(FSGetCatalogInfo(&ref, 0, nullptr, nullptr, &longRecord, nullptr), noErr);
    LSingleDoc doc(nullptr);
    doc.SetFile(new LFile(longRecord));

    const std::filesystem::path shortPath =
        folder / std::string(reinterpret_cast<const char*>(longRecord.name + 1), longRecord.name[0]);
    std::ofstream(shortPath) << "other";
    ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(shortPath.c_str()), &ref, nullptr), noErr);
    FSSpec shortRecord{};
    ASSERT_EQ(FSGetCatalogInfo(&ref, 0, nullptr, nullptr, &shortRecord, nullptr), noErr);

    EXPECT_EQ(LDocument::FindByFileSpec(shortRecord), nullptr);
    EXPECT_EQ(LDocument::FindByFileSpec(longRecord), &doc);
    std::filesystem::remove_all(folder);
}

}  // namespace

// Saves that fail: a locked file, a read-only disk, a full disk, a folder that went away. The person hears which
// file and why; the document stays open with its changes, and the disk holds what it held before: the earlier
// file whole, no empty or half-written file beside it. The full and read-only disks are small file systems
// mounted for the test (root only; the cases skip otherwise).
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "Answerer.h"
#include "BidiIsolation.h"
#include "CRoutaApp.h"
#include "DocumentClosing.h"
#include "DocumentStudio.h"
#include "RoutaAppCommands.h"
#include "ScratchVolume.h"

namespace document_test {
namespace {

// Room for a few saved configurations of the studio.
constexpr std::size_t kVolumeBytes = 1 << 20;

enum class Failure { Locked, ReadOnly, Full };

const char* NameOf(Failure failure) {
    switch (failure) {
        case Failure::Locked: return "LockedFile";
        case Failure::ReadOnly: return "ReadOnlyDisk";
        case Failure::Full: return "FullDisk";
    }
    return "";
}

void PrintTo(Failure failure, std::ostream* out) { *out << NameOf(failure); }

// What the person reads when Studio.tnc cannot be saved.
std::string FailureAlert(Failure failure, const std::string& name = "Studio.tnc") {
    switch (failure) {
        case Failure::Locked: return Message(65) + " " + name + " " + Message(66);
        case Failure::ReadOnly:
            return "The file \"" + name + "\" could not be saved: its folder is read-only. The document keeps its "
                   "changes.";
        case Failure::Full:
            return "The file \"" + name + "\" could not be saved: the disk is full. The document keeps its changes.";
    }
    return "";
}

// Every file of a folder with its bytes.
std::map<std::string, std::string> FilesIn(const std::string& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        files[entry.path().filename().string()] = fileText(entry.path().string());
    }
    return files;
}

// The names in a folder with their sizes: a temporary or empty file beside the others shows.
using Listing = std::map<std::string, std::uintmax_t>;

Listing ListingOf(const std::string& folder) {
    Listing listing;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        listing[entry.path().filename().string()] = entry.file_size();
    }
    return listing;
}

class FailedSave : public DocumentStudio {
protected:
    void TearDown() override {
        DocumentStudio::TearDown();
        app.reset();
        volume.reset();
    }

    // The folder the document is saved into: a scratch volume, or for a locked file a folder of HOME.
    std::string FolderFor(Failure failure) {
        if (failure == Failure::Locked) {
            std::filesystem::create_directories(home() + "/Documents");
            return home() + "/Documents";
        }
        volume.emplace(home() + "/Volume", kVolumeBytes);
        return volume->Mounted() ? volume->Folder() : std::string();
    }
    // Makes saving into the folder fail as the case says, the file Studio.tnc there included.
    void Break(Failure failure, const std::string& folder) {
        switch (failure) {
            case Failure::Locked: {
                FSSpec file = SpecOf(folder + "/Studio.tnc");
                ASSERT_EQ(FSpSetFLock(&file), noErr);
                break;
            }
            case Failure::ReadOnly: ASSERT_TRUE(volume->MakeReadOnly()); break;
            case Failure::Full: volume->Fill(); break;
        }
    }
    void SaveAs(CRoutaDoc& document, const std::string& path, CommandT command = cmd_SaveAs) {
        platform::answerer::queue(platform::Answer::file(path));
        document.ObeyCommand(command, nullptr);
    }
    // From now on, what the folder holds while each alert is on screen (after answerer::reset, which forgets it).
    void WatchAtAlerts(const std::string& folder) {
        platform::answerer::whenAsked([this, folder](const platform::Question& q) {
            if (q.kind == platform::QuestionKind::Alert) atAlerts.push_back(ListingOf(folder));
        });
    }

    std::optional<ScratchVolume> volume;
    std::vector<Listing> atAlerts;
    // The application, for the commands that close its document.
    std::unique_ptr<CRoutaApp> app;
};

// Each way of closing the document: each asks to save the changes, and Save is the answer.
using ClosingCase = std::tuple<Closing, Failure>;

class ClosingAfterAFailedSave : public FailedSave, public ::testing::WithParamInterface<ClosingCase> {};

TEST_P(ClosingAfterAFailedSave, KeepsTheDocumentOpenWithItsChangesAndTheFileAsItWas) {
    const auto [closing, failure] = GetParam();
    const std::string folder = FolderFor(failure);
    if (folder.empty()) GTEST_SKIP() << volume->Why();
    // The application whose commands close the document; a file it may open instead, which it would take.
    app = std::make_unique<CRoutaApp>();
    app->SetStartUp(false);
    const std::string other = home() + "/Other.tnc";
    ASSERT_TRUE(WrapSaveConfiguration(other.c_str()));

    auto* document = new CRoutaDoc(app.get(), nullptr, false, false);
    SaveAs(*document, folder + "/Studio.tnc");
    ASSERT_TRUE(document->IsSpecified());
    // A change: B's first audio output to A's first input.
    CTarnAppMgr& manager = document->GetManager();
    ASSERT_EQ(manager.AudioConnect(manager.SearchAudioNode(tarn_test::kGuidB)->GetAudioOut(0),
                                   manager.SearchAudioNode(tarn_test::kGuidA)->GetAudioIn(0)),
              0);
    document->SetModified(true);
    Break(failure, folder);
    const std::map<std::string, std::string> before = FilesIn(folder);
    platform::answerer::reset();
    WatchAtAlerts(folder);

    platform::answerer::queue(platform::Answer::button(0));  // save the changes
    CloseBy(closing, *app, *document, SpecOf(other));

    ASSERT_EQ(LDocument::sDocumentList.GetCount(), 1u);
    EXPECT_EQ(CRoutaDoc::FindDocument(), document);
    EXPECT_TRUE(document->IsModified());
    EXPECT_EQ(AudioLinks(*document).count({tarn_test::kGuidB, 0, tarn_test::kGuidA, 0}), 1u);
    EXPECT_NE(app->GetState(), programState_Quitting);
    ASSERT_EQ(Alerts().size(), 2u);
    EXPECT_EQ(Alerts().back(), FailureAlert(failure));
    EXPECT_EQ(FilesIn(folder), before);
    // Nothing half-made is beside the file while the person reads why.
    EXPECT_EQ(atAlerts, (std::vector<Listing>{ListingOf(folder), ListingOf(folder)}));
}

INSTANTIATE_TEST_SUITE_P(Ways, ClosingAfterAFailedSave,
                         ::testing::Combine(::testing::Values(Closing::Quit, Closing::Close, Closing::New,
                                                              Closing::Open),
                                            ::testing::Values(Failure::Locked, Failure::ReadOnly, Failure::Full)),
                         [](const ::testing::TestParamInfo<ClosingCase>& param) {
                             return std::string(NameOf(std::get<0>(param.param))) + "_" +
                                    NameOf(std::get<1>(param.param));
                         });

// Saving into a full or read-only disk: in place, over an earlier file through the sheet, as a new file, and as
// a template over an earlier one.
enum class Saving { Save, SaveAsReplacing, SaveAsNew, TemplateReplacing };

const char* NameOf(Saving saving) {
    switch (saving) {
        case Saving::Save: return "Save";
        case Saving::SaveAsReplacing: return "SaveAsReplacing";
        case Saving::SaveAsNew: return "SaveAsNew";
        case Saving::TemplateReplacing: return "TemplateReplacing";
    }
    return "";
}

void PrintTo(Saving saving, std::ostream* out) { *out << NameOf(saving); }

using SavingCase = std::tuple<Saving, Failure>;

class SavingIntoABrokenDisk : public FailedSave, public ::testing::WithParamInterface<SavingCase> {};

TEST_P(SavingIntoABrokenDisk, LeavesTheDiskAsItWasAndNamesTheCause) {
    const auto [saving, failure] = GetParam();
    const std::string folder = FolderFor(failure);
    if (folder.empty()) GTEST_SKIP() << volume->Why();
    CRoutaDoc* document = Open();
    // An earlier file of 4053 bytes where the save goes (Studio.tnx for the template save).
    const std::string name = saving == Saving::TemplateReplacing ? "Studio.tnx" : "Studio.tnc";
    if (saving == Saving::Save) {
        SaveAs(*document, folder + "/" + name);
        ASSERT_TRUE(document->IsSpecified());
    } else if (saving != Saving::SaveAsNew) {
        std::ofstream(folder + "/" + name, std::ios::binary) << std::string(4053, 'e');
    }
    document->SetModified(true);
    Break(failure, folder);
    const std::map<std::string, std::string> before = FilesIn(folder);
    platform::answerer::reset();
    WatchAtAlerts(folder);

    switch (saving) {
        case Saving::Save: document->ObeyCommand(cmd_Save, nullptr); break;
        case Saving::SaveAsReplacing:
        case Saving::SaveAsNew: SaveAs(*document, folder + "/" + name); break;
        case Saving::TemplateReplacing: SaveAs(*document, folder + "/" + name, cmd_TemplateSave); break;
    }

    EXPECT_EQ(Alerts(), (std::vector<std::string>{FailureAlert(failure, name)}));
    EXPECT_EQ(FilesIn(folder), before);
    // No temporary or empty file is there while the alert is on screen.
    EXPECT_EQ(atAlerts, (std::vector<Listing>{ListingOf(folder)}));
    EXPECT_TRUE(document->IsModified());
    EXPECT_EQ(document->IsSpecified(), saving == Saving::Save);
    EXPECT_FALSE(document->IsSaveSheetOpen());
}

INSTANTIATE_TEST_SUITE_P(Ways, SavingIntoABrokenDisk,
                         ::testing::Combine(::testing::Values(Saving::Save, Saving::SaveAsReplacing,
                                                              Saving::SaveAsNew, Saving::TemplateReplacing),
                                            ::testing::Values(Failure::ReadOnly, Failure::Full)),
                         [](const ::testing::TestParamInfo<SavingCase>& param) {
                             return std::string(NameOf(std::get<0>(param.param))) + "_" +
                                    NameOf(std::get<1>(param.param));
                         });

// The explanations below the alerts asked, where the file's folder is named.
std::vector<std::string> Explanations() {
    std::vector<std::string> texts;
    for (const platform::Question& q : platform::answerer::asked()) {
        if (q.kind == platform::QuestionKind::Alert) texts.push_back(platform::WithoutIsolation(q.detail));
    }
    return texts;
}

// The folder typed in the sheet is not there (it never was, or is gone by the time the save is made): the person
// hears so, and which folder, with no word that it once was; nothing is made.
TEST_F(FailedSave, ASaveAsIntoAFolderThatIsNotThereSaysSoAndWhichFolder) {
    CRoutaDoc* document = Open();
    document->SetModified(true);
    platform::answerer::reset();
    SaveAs(*document, home() + "/Gone/Studio.tnc");
    EXPECT_EQ(Alerts(), (std::vector<std::string>{"The file \"Studio.tnc\" could not be saved: its folder does not exist. "
                                                  "The document keeps its changes."}));
    EXPECT_EQ(Explanations(), std::vector<std::string>{"Its folder: " + home() + "/Gone"});
    EXPECT_FALSE(std::filesystem::exists(home() + "/Gone"));
    EXPECT_TRUE(document->IsModified());
    EXPECT_FALSE(document->IsSpecified());
}

// A document saved into a folder that is gone since: a save in place says so, and the document stays modified.
TEST_F(FailedSave, ASaveInPlaceIntoAFolderThatIsGoneSaysSo) {
    std::filesystem::create_directories(home() + "/Folder");
    CRoutaDoc* document = Open();
    SaveAs(*document, home() + "/Folder/Studio.tnc");
    ASSERT_TRUE(document->IsSpecified());
    std::filesystem::remove_all(home() + "/Folder");
    document->SetModified(true);
    platform::answerer::reset();
    document->ObeyCommand(cmd_Save, nullptr);
    EXPECT_EQ(Alerts(), (std::vector<std::string>{"The file \"Studio.tnc\" could not be saved: its folder does not exist. "
                                                  "The document keeps its changes."}));
    EXPECT_EQ(Explanations(), std::vector<std::string>{"Its folder: " + home() + "/Folder"});
    EXPECT_FALSE(std::filesystem::exists(home() + "/Folder"));
    EXPECT_TRUE(document->IsModified());
}

}  // namespace
}  // namespace document_test

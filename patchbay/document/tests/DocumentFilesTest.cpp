// The document's file classes, the hand-off folder and the file alerts, on a temporary HOME.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "Answerer.h"
#include "DocumentFiles.h"
#include "FileText.h"
#include "HandOffFolder.h"
#include "PatchbayMessages.h"
#include "StEffectiveUser.h"
#include "TarnTestEnvironment.h"

namespace {

// These tests drive the document's file classes, the hand-off folder functions and the file alerts
// against real files in HOME, then look at the disk or at the recorded alerts. A test usually
// makes a file with Existing, takes its FSSpec or FSRef, opens it for writing, puts text into the
// stream and commits. The checks then compare the text, the owner and mode, the Finder info and
// the number of entries in the folder. Alerts go to platform::answerer, shared state that is reset
// before and after a test so that OnlyAlert counts just what the test caused.
class DocumentFiles : public TarnTestEnvironment {
protected:
    void SetUp() override {
        ASSERT_TRUE(RegisterPatchbayMessages());
        platform::answerer::reset();
    }
    void TearDown() override { platform::answerer::reset(); }

    // A file in HOME with that text, and its record.
    FSSpec Existing(const std::string& name, const std::string& text) {
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before SpecOf looks the file up. A file already there is truncated.
        std::ofstream(home() + "/" + name, std::ios::binary) << text;
        return SpecOf(name);
    }
    // A missing file is no failure here: the record comes back zeroed. The checks are EXPECT
    // because ASSERT cannot be used in a function that returns a value.
    FSSpec SpecOf(const std::string& name) {
        FSRef ref;
        EXPECT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(home().c_str()), &ref, nullptr), noErr);
        FSSpec fileSpec{};
        const std::string path = home() + "/" + name;
        FSRef file;
        if (FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &file, nullptr) == noErr) {
            EXPECT_EQ(FSGetCatalogInfo(&file, kFSCatInfoNone, nullptr, nullptr, &fileSpec, nullptr), noErr);
        }
        return fileSpec;
    }
    // With no alert, or more than one, the count is returned as text, such as "(2 alerts)". A
    // comparison with the expected message then fails and shows the count, and asked[0] is never
    // read from an empty list.
    static std::string OnlyAlert() {
        const auto& asked = platform::answerer::asked();
        return asked.size() == 1 ? asked[0].text : "(" + std::to_string(asked.size()) + " alerts)";
    }
};

TEST_F(DocumentFiles, AWriteReplacesTheFileOnlyWhenCommitted) {
    FSSpec fileSpec = Existing("Studio.tnc", "old text");
    {
        // The block ends the file object's life before the disk is checked, so whatever its
        // destructor does is covered too.
        MyFFile file(fileSpec);
        ASSERT_EQ(file.OpenDataFork(fsWrPerm), noErr);
        std::fputs("new", file.GetStream());
        // Until the commit the user's file is untouched.
        EXPECT_EQ(fileText(home() + "/Studio.tnc"), "old text");
        // The commit comes while the stream is still open; closing follows it.
        EXPECT_EQ(file.CommitDataFork(), noErr);
        EXPECT_EQ(file.CloseDataFork(), 0);
    }
    // The new text is shorter on purpose: writing over the first three bytes of "old text" would
    // give "new text", so an exact "new" shows that the whole content was replaced.
    EXPECT_EQ(fileText(home() + "/Studio.tnc"), "new");
    // No temporary file is left beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(home()), std::filesystem::directory_iterator()), 1);
}

TEST_F(DocumentFiles, AnUncommittedWriteLeavesTheFileAsItWas) {
    FSSpec fileSpec = Existing("Studio.tnc", "old text");
    {
        // Neither commit nor close is called, so the destructor alone has to drop the half-written
        // text and its temporary file.
        MyFFile file(fileSpec);
        ASSERT_EQ(file.OpenDataFork(fsWrPerm), noErr);
        std::fputs("half", file.GetStream());
    }
    EXPECT_EQ(fileText(home() + "/Studio.tnc"), "old text");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(home()), std::filesystem::directory_iterator()), 1);
}

TEST_F(DocumentFiles, ACommitKeepsTheTypeCreatorAndAccessOfTheFile) {
    FSSpec fileSpec = Existing("Studio.tnc", "old");
    // The file exists already; the call is here for the creator and type it gives, which are
    // looked for again after the commit.
    FSpCreateResFile(&fileSpec, kRoutaCreator, kConfigurationFileType, -1);
    ::chmod((home() + "/Studio.tnc").c_str(), 0644);
    FSRef ref;
    ASSERT_EQ(FSpMakeFSRef(&fileSpec, &ref), noErr);
    MyFFile2 file(ref);
    ASSERT_EQ(file.OpenDataFork(fsRdWrPerm), noErr);
    std::fputs("new", file.GetStream());
    ASSERT_EQ(file.CommitDataFork(), noErr);
    FSCatalogInfo info{};
    // The FSRef is looked up again by name, because a commit may put another file in the place of
    // the one the earlier reference stood for.
    ASSERT_EQ(FSpMakeFSRef(&fileSpec, &ref), noErr);
    ASSERT_EQ(FSGetCatalogInfo(&ref, kFSCatInfoFinderInfo, &info, nullptr, nullptr, nullptr), noErr);
    // Finder info begins with four bytes of type and four of creator: "VTNC", then "VlRo".
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(info.finderInfo), 8), "VTNCVlRo");
    struct stat st {};
    ASSERT_EQ(::stat((home() + "/Studio.tnc").c_str(), &st), 0);
    // The mask removes the file-type bits: a regular file's 0100644 becomes 0644.
    EXPECT_EQ(st.st_mode & 0777, 0644u);
}

// A save writes the file the person named: through a link, the file the link names (the link stays a link); a
// file with a second name, for both names; a file of another owner, keeping its owner, group and mode. Owners
// are changed only as root; the case says so and skips otherwise.
TEST_F(DocumentFiles, ASaveWritesTheFileThePersonNamedAndKeepsItsOwner) {
    std::filesystem::create_directories(home() + "/Real");
    Existing("Real/real.tnc", "old text");
    // The target is relative, so it is resolved from the link's own folder, HOME.
    std::filesystem::create_symlink("Real/real.tnc", home() + "/link.tnc");
    Existing("first.tnc", "old text");
    std::filesystem::create_hard_link(home() + "/first.tnc", home() + "/second.tnc");
    Existing("owned.tnc", "old text");
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::chown((home() + "/owned.tnc").c_str(), 65534, 65534), 0);
    }
    // The mode is set outright so that the later check does not depend on the umask.
    ASSERT_EQ(::chmod((home() + "/owned.tnc").c_str(), 0640), 0);

    // second.tnc is left out of the list: its text has to change through first.tnc. There is no
    // explicit close; the destructor ends each turn.
    for (const char* name : {"link.tnc", "first.tnc", "owned.tnc"}) {
        FSSpec fileSpec = SpecOf(name);
        MyFFile file(fileSpec);
        ASSERT_EQ(file.OpenDataFork(fsWrPerm), noErr) << name;
        std::fputs("new text", file.GetStream());
        EXPECT_EQ(file.CommitDataFork(), noErr) << name;
    }

    EXPECT_TRUE(std::filesystem::is_symlink(home() + "/link.tnc"));
    // With an error code, read_symlink returns an empty path instead of throwing if the link has
    // become a plain file, and the comparison reports it.
    std::error_code notALink;
    EXPECT_EQ(std::filesystem::read_symlink(home() + "/link.tnc", notALink), "Real/real.tnc");
    EXPECT_EQ(fileText(home() + "/Real/real.tnc"), "new text");
    EXPECT_EQ(fileText(home() + "/second.tnc"), "new text");
    // Equal text would also be true of two separate copies; equivalent asks whether both names
    // still lead to one file. Renaming a new file over first.tnc would break this.
    EXPECT_TRUE(std::filesystem::equivalent(home() + "/first.tnc", home() + "/second.tnc"));
    struct stat st {};
    ASSERT_EQ(::stat((home() + "/owned.tnc").c_str(), &st), 0);
    EXPECT_EQ(fileText(home() + "/owned.tnc"), "new text");
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    // Nothing is left beside the files.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(home()), std::filesystem::directory_iterator()), 5);
    // The skip stands this late so that the link, text and mode checks run for every user, and
    // just the two owner checks below need root.
    if (!root) GTEST_SKIP() << "not root: the owner of another's file cannot be set up";
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(st.st_gid, 65534u);
}

// An ordinary user saving into a folder of root's: nothing is written or left there, and the alert names the
// file and why.
TEST_F(DocumentFiles, SavingIntoAFolderOfRootsAsAnotherUserNamesTheFileAndTheCause) {
    if (::geteuid() != 0) GTEST_SKIP() << "not root: no folder of root's to meet as another user";
    // The way to the folder is open to everybody; the folder and its file are root's.
    for (std::filesystem::path way = home(); way != way.root_path(); way = way.parent_path()) {
        // Opening a path needs search permission on every folder above the file. Without it the
        // open would fail on the way, before the permissions of Shared came into play.
        std::filesystem::permissions(way, std::filesystem::perms::others_exec, std::filesystem::perm_options::add);
    }
    std::filesystem::create_directories(home() + "/Shared");
    FSSpec fileSpec = Existing("Shared/Studio.tnc", "old text");
    ::chmod((home() + "/Shared").c_str(), 0755);
    ::chmod((home() + "/Shared/Studio.tnc").c_str(), 0644);
    SInt16 status = noErr;
    {
        StEffectiveUser ordinary(65534, 65534);
        // If the switch failed, the open would run as root, which modes 0755 and 0644 do not stop.
        // The file object is declared after the switch and so is destroyed before it, still as the
        // other user.
        ASSERT_TRUE(ordinary.Set());
        MyFFile file(fileSpec);
        status = file.OpenDataFork(fsWrPerm);
    }
    // The status goes from the open straight to the alert, as a caller would pass it; the text
    // expected is the one listed for -61 in the alert cases below.
    FileOpenAlert(status, fileSpec);
    EXPECT_EQ(OnlyAlert(), "The file \"Studio.tnc\" could not be saved: you do not have permission to write to it "
                           "or to its folder. The document keeps its changes.");
    EXPECT_EQ(fileText(home() + "/Shared/Studio.tnc"), "old text");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(home() + "/Shared"),
                            std::filesystem::directory_iterator()),
              1);
}

TEST_F(DocumentFiles, OpeningReportsWhyItCouldNot) {
    FSSpec locked = Existing("Locked.tnc", "keep");
    ASSERT_EQ(FSpSetFLock(&locked), noErr);
    MyFFile lockedFile(locked);
    // A refused open leaves the stream null as well as returning the error, and does not truncate
    // the file.
    EXPECT_EQ(lockedFile.OpenDataFork(fsWrPerm), fLckdErr);
    EXPECT_EQ(lockedFile.GetStream(), nullptr);
    EXPECT_EQ(fileText(home() + "/Locked.tnc"), "keep");
    // A record whose file is gone answers the File Manager's error, not success without a stream.
    FSSpec gone = Existing("Gone.tnc", "x");
    // The record is taken before the removal, since SpecOf gives a zeroed record for a missing
    // file.
    std::filesystem::remove(home() + "/Gone.tnc");
    MyFFile goneFile(gone);
    EXPECT_EQ(goneFile.OpenDataFork(fsRdPerm), fnfErr);
    EXPECT_EQ(goneFile.GetStream(), nullptr);
    // Any other permission opens nothing.
    FSSpec plain = Existing("Plain.tnc", "x");
    MyFFile plainFile(plain);
    // 7 is none of the read, write or read-write permissions. The result is noErr with a null
    // stream, so a caller has to test the stream too, not the status alone.
    EXPECT_EQ(plainFile.OpenDataFork(7), noErr);
    EXPECT_EQ(plainFile.GetStream(), nullptr);
}

TEST_F(DocumentFiles, TheSecondFileClassNamesItsFile) {
    FSSpec fileSpec = Existing("My Studio.tnc", "x");
    FSRef ref;
    ASSERT_EQ(FSpMakeFSRef(&fileSpec, &ref), noErr);
    MyFFile2 file(ref);
    CFStringRef out = nullptr;
    CFStringRef name = file.CreateFileStrigRef(&out);
    ASSERT_NE(name, nullptr);
    // The result and the out parameter are the same string, one reference under two names, so it
    // is released once at the end.
    EXPECT_EQ(out, name);
    char text[64] = {0};
    ASSERT_TRUE(CFStringGetCString(name, text, sizeof text, kCFStringEncodingUTF8));
    EXPECT_STREQ(text, "My Studio.tnc");
    CFRelease(name);
}

// The name becomes the end of the test's name, so it must be unique and made of letters and
// digits. Both texts are plain pointers: what they point to has to outlive the test run.
struct AlertCase {
    const char* name;
    long code;
    const char* text;
};

// WithParamInterface adds just the parameter; TestWithParam would bring in a second testing::Test
// base beside the fixture's.
class FileOpenAlerts : public DocumentFiles, public ::testing::WithParamInterface<AlertCase> {};

TEST_P(FileOpenAlerts, ShowTheTextOfTheCode) {
    FSSpec fileSpec = Existing("Studio.tnc", "x");
    FileOpenAlert(GetParam().code, fileSpec);
    EXPECT_EQ(OnlyAlert(), GetParam().text);
    EXPECT_EQ(platform::answerer::asked()[0].icon, platform::AlertIcon::Caution);
    // Without this reset the second alert would make OnlyAlert answer "(2 alerts)".
    platform::answerer::reset();
    FSRef ref;
    ASSERT_EQ(FSpMakeFSRef(&fileSpec, &ref), noErr);
    FileOpenAlertFSRef(GetParam().code, &ref);
    EXPECT_EQ(OnlyAlert(), GetParam().text);
}

// Kept as a namespace-scope string because the Locked case stores its c_str(). It must stay above
// the instantiation, as objects in one source file are initialised from top to bottom.
const std::string kLockedText = PatchbayMessageTexts()[64] + " Studio.tnc " + PatchbayMessageTexts()[65];
const char kReadOnlyText[] =
    "The file \"Studio.tnc\" could not be saved: its folder is read-only. The document keeps its changes.";
const char kNotWrittenText[] =
    "The file \"Studio.tnc\" could not be saved: the system could not write it. The document keeps its changes.";

// Several codes share a text: -44 and -46 the read-only one, -20 and -23 the general write
// failure. Of these codes, -19 alone speaks of opening rather than saving. -43 has no text of its
// own here and shows the general error, without the file's name.
INSTANTIATE_TEST_SUITE_P(
    Codes, FileOpenAlerts,
    ::testing::Values(AlertCase{"WritePermission", -61,
                                "The file \"Studio.tnc\" could not be saved: you do not have permission to write to "
                                "it or to its folder. The document keeps its changes."},
                      AlertCase{"WriteProtected", -44, kReadOnlyText},
                      AlertCase{"Locked", -45, kLockedText.c_str()},
                      AlertCase{"VolumeLocked", -46, kReadOnlyText},
                      AlertCase{"DiskFull", -34,
                                "The file \"Studio.tnc\" could not be saved: the disk is full. The document keeps "
                                "its changes."},
                      AlertCase{"FolderGone", -120,
                                "The file \"Studio.tnc\" could not be saved: its folder does not exist. The "
                                "document keeps its changes."},
                      AlertCase{"DiskError", -36,
                                "The file \"Studio.tnc\" could not be saved: the disk reported an error while it "
                                "was written. The document keeps its changes."},
                      AlertCase{"NameRefused", -37,
                                "The file \"Studio.tnc\" could not be saved: the file system does not take its name: "
                                "it is too long or holds a character no file name can have. The document keeps its "
                                "changes."},
                      AlertCase{"Read", -19, "The file \"Studio.tnc\" could not be opened: it cannot be read."},
                      AlertCase{"Write", -20, kNotWrittenText},
                      AlertCase{"ReadWrite", -23, kNotWrittenText},
                      AlertCase{"Other", -43, "Routa Error.(OS Error)"}),
    [](const ::testing::TestParamInfo<AlertCase>& param) { return std::string(param.param.name); });

TEST_F(DocumentFiles, TheHandOffFolderIsMadeWhenMissing) {
    HandOffFolder folder;
    // LocateHandOffFolder has to succeed first: it fills the folder that MakeHandOffFile then
    // works in.
    ASSERT_EQ(LocateHandOffFolder(folder), noErr);
    EXPECT_TRUE(std::filesystem::is_directory(home() + "/Tarn"));
    FSSpec fileSpec{};
    ASSERT_EQ(MakeHandOffFile(folder, "applytemp.tnc", fileSpec), noErr);
    EXPECT_EQ(HandOffPath(fileSpec), home() + "/Tarn/applytemp.tnc");
    // A new file is empty, with the patchbay's creator; a file there keeps its text until a whole new one replaces
    // it, so that a write that fails leaves the last one.
    EXPECT_EQ(fileText(home() + "/Tarn/applytemp.tnc"), "");
    std::ofstream(home() + "/Tarn/applytemp.tnc") << "old";
    // Asking for a file that exists succeeds and fills the record again, but does not empty the
    // file.
    ASSERT_EQ(MakeHandOffFile(folder, "applytemp.tnc", fileSpec), noErr);
    EXPECT_EQ(fileText(home() + "/Tarn/applytemp.tnc"), "old");
    FSRef ref;
    FSCatalogInfo info{};
    ASSERT_EQ(FSpMakeFSRef(&fileSpec, &ref), noErr);
    ASSERT_EQ(FSGetCatalogInfo(&ref, kFSCatInfoFinderInfo, &info, nullptr, nullptr, nullptr), noErr);
    // The type stays the general "****"; the creator is "VlRo", still there after the second call.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(info.finderInfo), 8), "****VlRo");
}

TEST_F(DocumentFiles, APlainFileNamedTarnIsNoHandOffFolder) {
    std::ofstream(home() + "/Tarn") << "not a folder";
    HandOffFolder folder;
    // Any error will do. What counts is that the name being taken is reported and that the plain
    // file is not removed or replaced to make room for the folder.
    EXPECT_NE(LocateHandOffFolder(folder), noErr);
    EXPECT_EQ(fileText(home() + "/Tarn"), "not a folder");
}

}  // namespace

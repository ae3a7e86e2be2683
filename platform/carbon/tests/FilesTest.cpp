#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "Files.h"
#include "PascalText.h"
#include "TarnTestRoot.h"

namespace {

namespace fs = std::filesystem;

constexpr OSType kCreator = 0x566C526F;  // 'VlRo'
constexpr OSType kType = 0x56544E43;     // 'VTNC'

std::u16string u16(const std::string& s) { return std::u16string(s.begin(), s.end()); }

std::string pathOf(const FSRef& ref) {
    UInt8 buffer[1024];
    return FSRefMakePath(&ref, buffer, sizeof buffer) == noErr ? reinterpret_cast<char*>(buffer) : "<none>";
}

// A temporary HOME holding the files of one test, reached as the programs reach it.
class FileManager : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(FindFolder(kUserDomain, kCurrentUserFolderType, kCreateFolder, &m_volume, &m_home), noErr);
        ASSERT_EQ(FSFindFolder(kUserDomain, kCurrentUserFolderType, kCreateFolder, &m_homeRef), noErr);
        EXPECT_EQ(pathOf(m_homeRef), m_root.home());
    }
    FSSpec fileSpec(const std::string& name, OSErr expected = fnfErr) {
        FSSpec s{};
        EXPECT_EQ(FSMakeFSSpec(m_volume, m_home, Pascal(name).bytes, &s), expected) << name;
        return s;
    }
    OSErr makeRef(const FSRef& parent, const std::string& name, FSRef* out) {
        const std::u16string n = u16(name);
        return FSMakeFSRefUnicode(&parent, static_cast<UniCharCount>(n.size()), reinterpret_cast<const UniChar*>(n.data()),
                                  0, out);
    }
    OSErr makeFolder(const FSRef& parent, const std::string& name, FSRef* out) {
        const std::u16string n = u16(name);
        return FSCreateDirectoryUnicode(&parent, static_cast<UniCharCount>(n.size()),
                                        reinterpret_cast<const UniChar*>(n.data()), kFSCatInfoNone, nullptr, out,
                                        nullptr, nullptr);
    }
    OSErr makeFile(const FSRef& parent, const std::string& name, FSRef* out) {
        const std::u16string n = u16(name);
        return FSCreateFileUnicode(&parent, static_cast<UniCharCount>(n.size()), reinterpret_cast<const UniChar*>(n.data()),
                                   kFSCatInfoNone, nullptr, out, nullptr);
    }

    TarnTestRoot m_root;
    FSVolumeRefNum m_volume = 0;
    SInt32 m_home = 0;
    FSRef m_homeRef{};
};

TEST_F(FileManager, CreateCatalogLockAndDeleteAFile) {
    FSSpec file = fileSpec("Studio A.tnc");
    ASSERT_EQ(FSpCreate(&file, kCreator, kType, -1), noErr);
    fileSpec("Studio A.tnc", noErr);
    FSRef ref{};
    ASSERT_EQ(FSpMakeFSRef(&file, &ref), noErr);

    FSCatalogInfo info{};
    HFSUniStr255 name{};
    FSSpec back{};
    FSRef parent{};
    ASSERT_EQ(FSGetCatalogInfo(&ref, kFSCatInfoNodeFlags | kFSCatInfoFinderInfo | kFSCatInfoPermissions |
                                         kFSCatInfoParentDirID | kFSCatInfoDataSizes,
                               &info, &name, &back, &parent),
              noErr);
    EXPECT_EQ(info.nodeFlags, 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(info.finderInfo), 8), "VTNCVlRo");
    EXPECT_EQ(info.permissions[0], static_cast<UInt32>(::getuid()));
    EXPECT_EQ(info.parentDirID, static_cast<UInt32>(m_home));
    EXPECT_EQ(info.dataLogicalSize, 0u);
    EXPECT_EQ(std::u16string(reinterpret_cast<char16_t*>(name.unicode), name.length), u"Studio A.tnc");
    EXPECT_EQ(0, std::memcmp(&back, &file, sizeof file));
    EXPECT_EQ(0, std::memcmp(&parent, &m_homeRef, sizeof parent));

    // Each step in order, with the status the Mac gives.
    struct Step {
        const char* what;
        std::function<OSErr()> call;
        OSErr expected;
    };
    const Step steps[] = {
        {"create again", [&] { return FSpCreate(&file, kCreator, kType, -1); }, dupFNErr},
        {"lock", [&] { return FSpSetFLock(&file); }, noErr},
        {"delete locked", [&] { return FSpDelete(&file); }, fLckdErr},
        {"delete locked by ref", [&] { return FSDeleteObject(&ref); }, fLckdErr},
        {"unlock", [&] { return FSpRstFLock(&file); }, noErr},
        {"delete", [&] { return FSpDelete(&file); }, noErr},
        {"delete again", [&] { return FSpDelete(&file); }, fnfErr},
        {"ref of a deleted file", [&] { FSRef r; return FSpMakeFSRef(&file, &r); }, fnfErr},
        {"catalog of a deleted file", [&] { return FSGetCatalogInfo(&ref, kFSCatInfoNodeFlags, &info, nullptr, nullptr, nullptr); }, fnfErr},
    };
    for (const Step& step : steps) {
        if (std::string(step.what) == "delete locked") {
            ASSERT_EQ(FSGetCatalogInfo(&ref, kFSCatInfoNodeFlags, &info, nullptr, nullptr, nullptr), noErr);
            EXPECT_EQ(info.nodeFlags, kFSNodeLockedMask);
        }
        EXPECT_EQ(step.call(), step.expected) << step.what;
    }
}

TEST_F(FileManager, FoldersNamesAndPermissionsGiveTheMacErrors) {
    FSRef presets{};
    ASSERT_EQ(makeFolder(m_homeRef, "Presets", &presets), noErr);
    FSRef inside{};
    ASSERT_EQ(makeFile(presets, "a.tnx", &inside), noErr);
    FSCatalogInfo info{};
    ASSERT_EQ(FSGetCatalogInfo(&presets, kFSCatInfoNodeFlags | kFSCatInfoNodeID, &info, nullptr, nullptr, nullptr), noErr);
    EXPECT_EQ(info.nodeFlags, kFSNodeIsDirectoryMask);
    FSSpec inPresets{};
    EXPECT_EQ(FSMakeFSSpec(m_volume, static_cast<SInt32>(info.nodeID), Pascal("a.tnx").bytes, &inPresets), noErr);

    struct Case {
        const char* what;
        std::function<OSErr()> call;
        OSErr expected;
    };
    FSSpec s{};
    FSRef r{};
    const Case cases[] = {
        {"folder with a file", [&] { return FSDeleteObject(&presets); }, fBsyErr},
        {"folder exists", [&] { return makeFolder(m_homeRef, "Presets", &r); }, dupFNErr},
        {"missing child", [&] { return makeRef(m_homeRef, "none", &r); }, fnfErr},
        {"child of a file", [&] { return makeRef(inside, "x", &r); }, dirNFErr},
        {"empty name", [&] { return FSMakeFSSpec(m_volume, m_home, Pascal("").bytes, &s); }, bdNamErr},
        {"colon", [&] { return FSMakeFSSpec(m_volume, m_home, Pascal("a:b").bytes, &s); }, bdNamErr},
        {"dot dot", [&] { return FSMakeFSSpec(m_volume, m_home, Pascal("..").bytes, &s); }, bdNamErr},
        {"64 bytes", [&] { return FSMakeFSSpec(m_volume, m_home, Pascal(std::string(64, 'n')).bytes, &s); }, bdNamErr},
        {"slash in a unicode name", [&] { return makeFile(m_homeRef, "a/b", &r); }, bdNamErr},
        {"unknown folder id", [&] { return FSMakeFSSpec(m_volume, 0x7FFFFFF0, Pascal("x").bytes, &s); }, dirNFErr},
        {"unknown folder type", [&] { return FSFindFolder(kUserDomain, 0x78787878, kCreateFolder, &r); }, fnfErr},
        {"control panels missing", [&] { return FSFindFolder(kOnSystemDisk, kControlPanelFolderType, kDontCreateFolder, &r); }, fnfErr},
        {"delete the file", [&] { return FSDeleteObject(&inside); }, noErr},
        {"delete the empty folder", [&] { return FSDeleteObject(&presets); }, noErr},
    };
    for (const Case& c : cases) EXPECT_EQ(c.call(), c.expected) << c.what;

    m_root.makeFolder("/Library/Control Panels");
    ASSERT_EQ(FSFindFolder(kOnSystemDisk, kControlPanelFolderType, kDontCreateFolder, &r), noErr);
    EXPECT_EQ(pathOf(r), m_root.hostPath("/Library/Control Panels"));

    if (::geteuid() != 0) {  // root writes anywhere
        FSRef closed{};
        ASSERT_EQ(makeFolder(m_homeRef, "ReadOnly", &closed), noErr);
        ASSERT_EQ(::chmod(pathOf(closed).c_str(), 0555), 0);
        EXPECT_EQ(makeFile(closed, "x", &r), wrPermErr);
        ::chmod(pathOf(closed).c_str(), 0755);
    }
}

TEST_F(FileManager, PathsOf1024BytesOrMoreAreRefused) {
    // Nest folders until the next name would pass the limit.
    FSRef folder = m_homeRef;
    std::string path = m_root.home();
    const std::string part(100, 'd');
    while (path.size() + 1 + part.size() + 1 < 1000) {
        FSRef next{};
        ASSERT_EQ(makeFolder(folder, part, &next), noErr);
        folder = next;
        path += "/" + part;
    }
    const std::size_t room = 1024 - path.size() - 2;  // bytes left for a name: '/' and the terminator
    FSRef file{};
    EXPECT_EQ(makeFile(folder, std::string(room, 'f'), &file), noErr);
    EXPECT_EQ(pathOf(file).size(), 1023u);
    FSRef tooLong{};
    EXPECT_EQ(makeFile(folder, std::string(room + 1, 'f'), &tooLong), bdNamErr);
    UInt8 small[16];
    EXPECT_EQ(FSRefMakePath(&file, small, sizeof small), paramErr);
}

// A record names a file still to be made: its path is there before the file is, and made nothing.
TEST_F(FileManager, AFileRecordHasAPathWhetherItsFileExistsOrNot) {
    FSSpec later = fileSpec("Later.tnc");
    UInt8 buffer[1024];
    ASSERT_EQ(TarnFSpMakePath(&later, buffer, sizeof buffer), noErr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer)), m_root.home() + "/Later.tnc");
    EXPECT_FALSE(fs::exists(m_root.home() + "/Later.tnc"));
    UInt8 small[8];
    EXPECT_EQ(TarnFSpMakePath(&later, small, sizeof small), paramErr);
    FSSpec unknownFolder = later;
    unknownFolder.parID = 0x7FFFFFF0;
    EXPECT_EQ(TarnFSpMakePath(&unknownFolder, buffer, sizeof buffer), dirNFErr);
}

// A name no record holds (more than 63 bytes, a character Mac Roman lacks, the Mac's separator) is named in records
// by a short name standing for that file alone, as the Mac names it: every call taking the record finds the file,
// made or still to be made, and the catalog gives the same record back. A file named like another's short name is
// itself, and a short name of another folder's file names nothing here.
TEST_F(FileManager, AFileWhoseNameNoRecordHoldsIsNamedByAShortNameStandingForIt) {
    const std::string names[] = {std::string(64, 'n') + ".tnc", "Studio " + std::string(240, 'r') + ".tnc",
                                 "Studio \xe2\x9c\x93.tnc", "Left: Rack.tnc"};
    int folders = 0;
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        FSSpec record{};
        ASSERT_EQ(TarnFSMakeFSSpecNamed(&m_homeRef, name.c_str(), &record), fnfErr);
        const std::string shortName(reinterpret_cast<char*>(record.name + 1), record.name[0]);
        EXPECT_LE(shortName.size(), 31u);
        EXPECT_NE(shortName.find('#'), std::string::npos);
        EXPECT_EQ(shortName.substr(shortName.size() - 4), ".tnc");
        UInt8 buffer[1024];
        ASSERT_EQ(TarnFSpMakePath(&record, buffer, sizeof buffer), noErr);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer)), m_root.home() + "/" + name);
        EXPECT_FALSE(fs::exists(m_root.home() + "/" + shortName));

        ASSERT_EQ(FSpCreate(&record, kCreator, kType, -1), noErr);
        EXPECT_TRUE(fs::exists(m_root.home() + "/" + name));
        FSSpec again{};
        EXPECT_EQ(FSMakeFSSpec(m_volume, m_home, record.name, &again), noErr);
        FSRef ref{};
        ASSERT_EQ(FSpMakeFSRef(&record, &ref), noErr);
        EXPECT_EQ(pathOf(ref), m_root.home() + "/" + name);
        FSSpec fromCatalog{};
        ASSERT_EQ(FSGetCatalogInfo(&ref, kFSCatInfoNone, nullptr, nullptr, &fromCatalog, nullptr), noErr);
        EXPECT_EQ(0, std::memcmp(&fromCatalog, &record, sizeof record));
        EXPECT_EQ(FSpDelete(&record), noErr);
        EXPECT_FALSE(fs::exists(m_root.home() + "/" + name));

        // Another folder's file of that name has a short name of its own; this one's names nothing there.
        FSRef other{};
        ASSERT_EQ(makeFolder(m_homeRef, "Other " + std::to_string(++folders), &other), noErr);
        FSCatalogInfo info{};
        ASSERT_EQ(FSGetCatalogInfo(&other, kFSCatInfoNodeID, &info, nullptr, nullptr, nullptr), noErr);
        FSSpec elsewhere{};
        EXPECT_EQ(FSMakeFSSpec(m_volume, static_cast<SInt32>(info.nodeID), record.name, &elsewhere), fnfErr);
        ASSERT_EQ(TarnFSpMakePath(&elsewhere, buffer, sizeof buffer), noErr);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer)), pathOf(other) + "/" + shortName);
    }
    // A name of 63 bytes is held as it is.
    FSSpec held = fileSpec(std::string(59, 'h') + ".tnc");
    EXPECT_EQ(held.name[0], 63);
}

// A name reaches the file of that very name first; a short record name reaches its long file only when no file has
// that name and a record was given that short name. Two files that would go by one name cannot both have a record
// made: the name asked second is refused (dupFNErr) and the other file is named. A record once made reaches the file
// it was made for, whatever comes to have its name later: the long file's record never reaches a file that appears
// under its short name, nor a record of the short name's very name the long file. Each order on a folder holding
// "Song ✓ final mix.tnc", whose short record name is "Song #<id>.tnc" (the name's plain characters up to the first
// a record lacks, "#", its id in hexadecimal, its extension), asserting which file's bytes each order leaves.
TEST_F(FileManager, ARecordReachesOnlyTheFileItWasMadeForInEveryOrder) {
    const std::string longName = "Song \xe2\x9c\x93 final mix.tnc";
    const std::string renamedName = "Song final mix.tnc";
    enum class Do {
        GiveTheLongFileItsRecord,  // the catalog's record of the long file, as an open dialog gets it
        TypeTheShortName,          // the save sheet's record of the short name typed
        TypeTheLongName,           // the save sheet's record of the long name typed
        MakeTheShortNamedFile,     // another program makes a file of the short name's very name ("other")
        DeleteTheShortNamedFile,   // another program deletes it
        MakeTheLongFile,           // another program makes the long file ("long")
        RenameTheLongFile,         // another program renames it (to a name records hold)
        DeleteTheLongFile,         // another program deletes it
        SaveThroughTheTypedRecord,  // the save: whether the record's file is there, then its path written ("saved")
        DeleteThroughTheTypedRecord,
        ReachThroughTheLongFilesRecord,  // its FSRef, which must name the long file's path
        SaveThroughTheLongFilesRecord,   // the long file's document saved in place ("saved long")
        DeleteThroughTheLongFilesRecord,
    };
    struct Step {
        Do what;
        OSErr expected;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        bool sharedWithTheOther;     // the refusal names the other file: the long file, or the short-named one
        const char* longFile;        // what each file holds at the end; null: none
        const char* shortNamedFile;
        const char* renamedFile;
    };
    const Case cases[] = {
        {"the long file's record, then its short name typed",
         {{Do::GiveTheLongFileItsRecord, noErr}, {Do::TypeTheShortName, dupFNErr}}, true, "long", nullptr, nullptr},
        {"the short name typed, then saved",
         {{Do::TypeTheShortName, fnfErr}, {Do::SaveThroughTheTypedRecord, fnfErr}}, false, "long", "saved", nullptr},
        {"the short name typed and not saved, the long file's record given, then both saved",
         {{Do::TypeTheShortName, fnfErr}, {Do::GiveTheLongFileItsRecord, noErr},
          {Do::SaveThroughTheTypedRecord, fnfErr}, {Do::SaveThroughTheLongFilesRecord, noErr}},
         false, "saved long", "saved", nullptr},
        {"the short name typed and not saved, then the long file made and given its record and saved",
         {{Do::DeleteTheLongFile, noErr}, {Do::TypeTheShortName, fnfErr}, {Do::MakeTheLongFile, noErr},
          {Do::GiveTheLongFileItsRecord, noErr}, {Do::SaveThroughTheLongFilesRecord, noErr}},
         false, "saved long", nullptr, nullptr},
        {"a file of the short name's very name, then the name typed and saved",
         {{Do::MakeTheShortNamedFile, noErr}, {Do::TypeTheShortName, noErr}, {Do::SaveThroughTheTypedRecord, noErr}},
         false, "long", "saved", nullptr},
        {"a file of the short name's very name, then the name typed and deleted",
         {{Do::MakeTheShortNamedFile, noErr}, {Do::TypeTheShortName, noErr}, {Do::DeleteThroughTheTypedRecord, noErr}},
         false, "long", nullptr, nullptr},
        {"a file of the short name's very name, then the long file's record asked",
         {{Do::MakeTheShortNamedFile, noErr}, {Do::GiveTheLongFileItsRecord, dupFNErr}}, false, "long", "other",
         nullptr},
        {"a file of the short name's very name, then the long name typed",
         {{Do::MakeTheShortNamedFile, noErr}, {Do::TypeTheLongName, dupFNErr}}, true, "long", "other", nullptr},
        {"the long file's record, then a file of its short name's very name, then the record used and saved",
         {{Do::GiveTheLongFileItsRecord, noErr}, {Do::MakeTheShortNamedFile, noErr},
          {Do::ReachThroughTheLongFilesRecord, noErr}, {Do::SaveThroughTheLongFilesRecord, noErr}},
         false, "saved long", "other", nullptr},
        {"the long file's record, then a file of its short name's very name, then the record deleted",
         {{Do::GiveTheLongFileItsRecord, noErr}, {Do::MakeTheShortNamedFile, noErr},
          {Do::DeleteThroughTheLongFilesRecord, noErr}},
         false, nullptr, "other", nullptr},
        {"the long file's record, the long file renamed, a file of its short name's very name, the record saved",
         {{Do::GiveTheLongFileItsRecord, noErr}, {Do::RenameTheLongFile, noErr}, {Do::MakeTheShortNamedFile, noErr},
          {Do::ReachThroughTheLongFilesRecord, fnfErr}, {Do::SaveThroughTheLongFilesRecord, noErr}},
         false, "saved long", "other", "long"},
        {"the long file's record, the long file deleted, a file of its short name's very name, the record deleted",
         {{Do::GiveTheLongFileItsRecord, noErr}, {Do::DeleteTheLongFile, noErr}, {Do::MakeTheShortNamedFile, noErr},
          {Do::DeleteThroughTheLongFilesRecord, fnfErr}},
         false, nullptr, "other", nullptr},
        {"a file of the short name's very name given its record and deleted, the long file's record, then saved",
         {{Do::MakeTheShortNamedFile, noErr}, {Do::TypeTheShortName, noErr}, {Do::DeleteTheShortNamedFile, noErr},
          {Do::GiveTheLongFileItsRecord, noErr}, {Do::SaveThroughTheTypedRecord, fnfErr}},
         false, "long", "saved", nullptr},
        {"a file of the short name's very name given its record and deleted, the long file's record, then deleted",
         {{Do::MakeTheShortNamedFile, noErr}, {Do::TypeTheShortName, noErr}, {Do::DeleteTheShortNamedFile, noErr},
          {Do::GiveTheLongFileItsRecord, noErr}, {Do::DeleteThroughTheTypedRecord, fnfErr}},
         false, "long", nullptr, nullptr},
    };
    const auto textOf = [](const std::string& path) -> std::optional<std::string> {
        std::ifstream file(path);
        if (!file) return std::nullopt;
        std::string text;
        std::getline(file, text);
        return text;
    };
    const auto expectedText = [](const char* text) {
        return text == nullptr ? std::nullopt : std::optional<std::string>(text);
    };
    int folders = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FSRef folder{};
        ASSERT_EQ(makeFolder(m_homeRef, "Songs " + std::to_string(++folders), &folder), noErr);
        const std::string longPath = pathOf(folder) + "/" + longName;
        const std::string renamedPath = pathOf(folder) + "/" + renamedName;
        std::ofstream(longPath) << "long";
        FSRef longRef{};
        ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(longPath.c_str()), &longRef, nullptr), noErr);
        FSCatalogInfo info{};
        ASSERT_EQ(FSGetCatalogInfo(&longRef, kFSCatInfoNodeID, &info, nullptr, nullptr, nullptr), noErr);
        char id[16];
        std::snprintf(id, sizeof id, "%X", static_cast<unsigned>(info.nodeID));
        const std::string shortName = std::string("Song #") + id + ".tnc";
        const std::string shortPath = pathOf(folder) + "/" + shortName;

        FSSpec typed{};
        FSSpec longRecord{};
        std::string sharedWith = "(not asked)";
        for (const Step& step : c.steps) {
            FSRef ref{};
            UInt8 buffer[1024];
            switch (step.what) {
            case Do::GiveTheLongFileItsRecord:
                ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(longPath.c_str()), &longRef, nullptr), noErr);
                EXPECT_EQ(FSGetCatalogInfo(&longRef, kFSCatInfoNone, nullptr, nullptr, &longRecord, nullptr),
                          step.expected);
                break;
            case Do::TypeTheShortName:
            case Do::TypeTheLongName: {
                const std::string name = step.what == Do::TypeTheShortName ? shortName : longName;
                EXPECT_EQ(TarnFSMakeFSSpecNamed(&folder, name.c_str(), &typed), step.expected);
                if (step.expected == dupFNErr) {
                    char other[256] = {0};
                    EXPECT_EQ(TarnFSRecordSharedWith(&folder, name.c_str(), other, sizeof other), noErr);
                    sharedWith = other;
                }
                break;
            }
            case Do::MakeTheShortNamedFile:
                std::ofstream(shortPath) << "other";
                break;
            case Do::DeleteTheShortNamedFile:
                ASSERT_TRUE(fs::remove(shortPath));
                break;
            case Do::MakeTheLongFile:
                std::ofstream(longPath) << "long";
                break;
            case Do::RenameTheLongFile:
                fs::rename(longPath, renamedPath);
                break;
            case Do::DeleteTheLongFile:
                ASSERT_TRUE(fs::remove(longPath));
                break;
            case Do::SaveThroughTheTypedRecord:
                // As a document saves: the record says whether its file is there; the text goes to its path.
                EXPECT_EQ(FSpMakeFSRef(&typed, &ref), step.expected);
                ASSERT_EQ(TarnFSpMakePath(&typed, buffer, sizeof buffer), noErr);
                EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer)), shortPath);
                std::ofstream(reinterpret_cast<char*>(buffer)) << "saved";
                break;
            case Do::DeleteThroughTheTypedRecord:
                EXPECT_EQ(FSpDelete(&typed), step.expected);
                break;
            case Do::ReachThroughTheLongFilesRecord:
                EXPECT_EQ(FSpMakeFSRef(&longRecord, &ref), step.expected);
                if (step.expected == noErr) {
                    EXPECT_EQ(pathOf(ref), longPath);
                }
                break;
            case Do::SaveThroughTheLongFilesRecord:
                EXPECT_EQ(TarnFSpMakePath(&longRecord, buffer, sizeof buffer), step.expected);
                if (step.expected == noErr) std::ofstream(reinterpret_cast<char*>(buffer)) << "saved long";
                break;
            case Do::DeleteThroughTheLongFilesRecord:
                EXPECT_EQ(FSpDelete(&longRecord), step.expected);
                break;
            }
        }
        if (c.sharedWithTheOther) {
            const bool typedLong = c.steps.back().what == Do::TypeTheLongName;
            EXPECT_EQ(sharedWith, typedLong ? shortName : longName);
        }
        EXPECT_EQ(textOf(longPath), expectedText(c.longFile)) << "the long file";
        EXPECT_EQ(textOf(shortPath), expectedText(c.shortNamedFile)) << "the file of the short name";
        EXPECT_EQ(textOf(renamedPath), expectedText(c.renamedFile)) << "the renamed long file";
        // A name no other file's record holds is no file's twin.
        char other[256] = {0};
        EXPECT_EQ(TarnFSRecordSharedWith(&folder, "Song.tnc", other, sizeof other), fnfErr);
    }
}

TEST_F(FileManager, URLsAndFileReferencesNameTheSameFile) {
    FSRef file{};
    ASSERT_EQ(makeFile(m_homeRef, "updatetemp.tnc", &file), noErr);
    CFURLRef url = CFURLCreateFromFSRef(nullptr, &file);
    ASSERT_NE(url, nullptr);
    UInt8 buffer[1024];
    ASSERT_TRUE(CFURLGetFileSystemRepresentation(url, true, buffer, sizeof buffer));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer)), m_root.home() + "/updatetemp.tnc");
    FSRef back{};
    EXPECT_TRUE(CFURLGetFSRef(url, &back));
    EXPECT_EQ(0, std::memcmp(&back, &file, sizeof file));
    CFRelease(url);

    // A Mac system path lies under the system root.
    m_root.writeFile("/Library/Application Support/Tarn/x.plist", "x");
    url = CFURLCreateFromFileSystemRepresentation(
        nullptr, reinterpret_cast<const UInt8*>("/Library/Application Support/Tarn/x.plist"), 41, false);
    EXPECT_TRUE(CFURLGetFSRef(url, &back));
    EXPECT_EQ(pathOf(back), m_root.hostPath("/Library/Application Support/Tarn/x.plist"));
    CFRelease(url);
}

}  // namespace

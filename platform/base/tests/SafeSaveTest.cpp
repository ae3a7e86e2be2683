// Replacing a file a person named: every name in the folder keeps what it was (a link stays a link to the same
// place, a file keeps its owner, group and access) and shows the new text exactly where it named the file
// saved; nothing is left beside it; a save that fails leaves the file as it was.
#include "SafeSave.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>

#include "AsUser.h"
#include "FileText.h"
#include "StEffectiveUser.h"

namespace {

namespace fs = std::filesystem;

constexpr char kOld[] = "old text";
constexpr char kNew[] = "the new text, longer than the old one";
// Owners nobody here is: the saver is root or the one who runs the tests.
constexpr uid_t kOtherOwner = 65534;
constexpr gid_t kOtherGroup = 65534;

void WriteText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

bool Root() { return ::geteuid() == 0; }

// What a name in the folder is: its kind, where a link points, owner, group and access of a file, its text, and
// which file it is.
struct Entry {
    bool link = false;
    std::string target;
    uid_t owner = 0;
    gid_t group = 0;
    mode_t access = 0;
    dev_t device = 0;
    ino_t inode = 0;
    std::string text;
};

// Every name under the folder but its folders, by path relative to it; links are not followed.
void AddEntries(const fs::path& root, const fs::path& folder, std::map<std::string, Entry>& entries) {
    for (const auto& item : fs::directory_iterator(folder)) {
        struct stat st {};
        if (::lstat(item.path().c_str(), &st) != 0) continue;
        if (S_ISDIR(st.st_mode)) {
            AddEntries(root, item.path(), entries);
            continue;
        }
        Entry entry;
        entry.link = S_ISLNK(st.st_mode);
        if (entry.link) {
            entry.target = fs::read_symlink(item.path()).string();
        } else {
            entry.owner = st.st_uid;
            entry.group = st.st_gid;
            entry.access = st.st_mode & 07777;
            entry.device = st.st_dev;
            entry.inode = st.st_ino;
            entry.text = fileText(item.path());
        }
        entries[item.path().lexically_relative(root).string()] = entry;
    }
}

std::map<std::string, Entry> EntriesOf(const std::string& folder) {
    std::map<std::string, Entry> entries;
    AddEntries(folder, folder, entries);
    return entries;
}

class SafeSaving : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "tarn-safe-save-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
        fs::create_directories(m_folder + "/Real");
    }
    void TearDown() override { fs::remove_all(m_folder); }

    std::string At(const std::string& name) const { return m_folder + "/" + name; }

    // Saves text through the name: 0 or the failure.
    int Save(const std::string& name, const std::string& text = kNew) {
        platform::SafeSave save(At(name));
        if (const int failed = save.Begin()) return failed;
        if (const int failed = save.Write(text)) return failed;
        return save.Commit();
    }

    std::string m_folder;
};

struct NamedCase {
    const char* name;
    // Puts the names in the folder; the name saved through.
    std::function<std::string(const std::string& folder)> prepare;
};

class SavingThroughAName : public SafeSaving, public ::testing::WithParamInterface<NamedCase> {};

// The files that show the new text are those the saved name stood for: the same file before (every name of it),
// or the file the save made. Every other name is as it was, and no name comes or goes but a made file.
TEST_P(SavingThroughAName, WritesTheFileItNamesAndKeepsEveryNameAsItWas) {
    const std::string saved = GetParam().prepare(m_folder);
    const std::map<std::string, Entry> before = EntriesOf(m_folder);
    struct stat named {};
    const bool existed = ::stat(At(saved).c_str(), &named) == 0;

    ASSERT_EQ(Save(saved), 0);

    const std::map<std::string, Entry> after = EntriesOf(m_folder);
    std::string madeFile;
    for (const auto& [name, entry] : after) {
        if (before.count(name) == 0) {
            EXPECT_FALSE(existed) << name << " appeared beside the file";
            madeFile = name;
        }
    }
    for (const auto& [name, was] : before) {
        ASSERT_EQ(after.count(name), 1u) << name << " is gone";
        const Entry& is = after.at(name);
        EXPECT_EQ(is.link, was.link) << name;
        EXPECT_EQ(is.target, was.target) << name;
        if (was.link) continue;
        EXPECT_EQ(is.owner, was.owner) << name;
        EXPECT_EQ(is.group, was.group) << name;
        EXPECT_EQ(is.access, was.access) << name;
        const bool theSavedFile = existed && was.device == named.st_dev && was.inode == named.st_ino;
        EXPECT_EQ(is.text, theSavedFile ? kNew : kOld) << name;
    }
    if (!existed) {
        // A new file, with the access any created file gets.
        ASSERT_FALSE(madeFile.empty());
        EXPECT_EQ(fileText(At(saved)), kNew);
        const mode_t mask = ::umask(0);
        ::umask(mask);
        EXPECT_EQ(after.at(madeFile).access, 0666u & ~mask);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Names, SavingThroughAName,
    ::testing::Values(
        NamedCase{"PlainFile",
                  [](const std::string& folder) {
                      WriteText(folder + "/plain.tnc", kOld);
                      ::chmod((folder + "/plain.tnc").c_str(), 0604);
                      return "plain.tnc";
                  }},
        NamedCase{"RelativeLink",
                  [](const std::string& folder) {
                      WriteText(folder + "/Real/real.tnc", kOld);
                      fs::create_symlink("Real/real.tnc", folder + "/link.tnc");
                      return "link.tnc";
                  }},
        NamedCase{"LinkToALinkInAnotherFolder",
                  [](const std::string& folder) {
                      WriteText(folder + "/real.tnc", kOld);
                      fs::create_symlink("../real.tnc", folder + "/Real/inner.tnc");
                      fs::create_symlink(folder + "/Real/inner.tnc", folder + "/outer.tnc");
                      return "outer.tnc";
                  }},
        NamedCase{"SecondName",
                  [](const std::string& folder) {
                      WriteText(folder + "/first.tnc", kOld);
                      fs::create_hard_link(folder + "/first.tnc", folder + "/Real/second.tnc");
                      return "first.tnc";
                  }},
        NamedCase{"AnotherOwnersFile",
                  [](const std::string& folder) {
                      WriteText(folder + "/owned.tnc", kOld);
                      if (Root()) {
                          EXPECT_EQ(::chown((folder + "/owned.tnc").c_str(), kOtherOwner, kOtherGroup), 0);
                      }
                      ::chmod((folder + "/owned.tnc").c_str(), 0640);
                      return "owned.tnc";
                  }},
        NamedCase{"NewFile",
                  [](const std::string& folder) {
                      WriteText(folder + "/other.tnc", kOld);
                      return "new.tnc";
                  }},
        NamedCase{"LinkToAFileNotMadeYet",
                  [](const std::string& folder) {
                      fs::create_symlink("Real/later.tnc", folder + "/later.tnc");
                      return "later.tnc";
                  }}),
    [](const ::testing::TestParamInfo<NamedCase>& param) { return std::string(param.param.name); });

// A saver who may write another's file but not give a file away writes it in place: owner and group stay.
TEST_F(SafeSaving, AFileTheSaverCannotGiveAwayIsWrittenInPlace) {
    if (!Root()) GTEST_SKIP() << "not root: two other users' file and folder cannot be set up";
    WriteText(At("shared.tnc"), kOld);
    ASSERT_EQ(::chown(At("shared.tnc").c_str(), kOtherOwner - 1, kOtherGroup - 1), 0);
    ASSERT_EQ(::chmod(At("shared.tnc").c_str(), 0666), 0);
    ASSERT_EQ(::chmod(m_folder.c_str(), 0777), 0);
    struct stat before {};
    ASSERT_EQ(::stat(At("shared.tnc").c_str(), &before), 0);
    {
        StEffectiveUser other(kOtherOwner, kOtherGroup);
        ASSERT_TRUE(other.Set());
        ASSERT_EQ(Save("shared.tnc"), 0);
    }
    struct stat after {};
    ASSERT_EQ(::stat(At("shared.tnc").c_str(), &after), 0);
    EXPECT_EQ(fileText(At("shared.tnc")), kNew);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_gid, before.st_gid);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(fs::directory_iterator(m_folder + "/Real"), fs::directory_iterator());
    EXPECT_EQ(std::distance(fs::directory_iterator(m_folder), fs::directory_iterator()), 2);
}

// A file and its folder as the user nobody meets them: whose each is (nobody's or root's) and its access.
struct ProtectionCase {
    const char* name;
    bool folderNobodys;
    mode_t folderAccess;
    bool fileNobodys;
    mode_t fileAccess;
    int refused;  // 0: the save goes through, into the file itself
    bool unreadable = false;  // refused as a file it may write but not read, which a write in place needs
};

// What the saver found in the child: the error number, with this bit when the save said the file was unreadable.
constexpr int kUnreadableBit = 0x80;

class SavingAsNobody : public SafeSaving, public ::testing::WithParamInterface<ProtectionCase> {};

// A file the saver may not write is refused as opening it would be, before anything is made: it keeps its text,
// access and inode, and nothing appears beside it. A file it may write in a folder it may not is written in place,
// if it may read it too (its earlier text is kept to put back should the write fail); a write-only one is refused,
// and says why, as is one written in place because it is another's.
TEST_P(SavingAsNobody, AFileItMayNotWriteIsRefusedAndOneItMayIsWrittenWhateverItsFolder) {
    if (!Root()) GTEST_SKIP() << "not root: no child process can become the user nobody";
    const ProtectionCase& c = GetParam();
    const std::string folder = At("Shared");
    const std::string file = folder + "/studio.tnc";
    fs::create_directories(folder);
    WriteText(file, kOld);
    ASSERT_EQ(::chmod(m_folder.c_str(), 0755), 0);
    const uid_t folderOwner = c.folderNobodys ? kUserNobody : 0;
    const uid_t fileOwner = c.fileNobodys ? kUserNobody : 0;
    ASSERT_EQ(::chown(folder.c_str(), folderOwner, folderOwner), 0);
    ASSERT_EQ(::chmod(folder.c_str(), c.folderAccess), 0);
    ASSERT_EQ(::chown(file.c_str(), fileOwner, fileOwner), 0);
    ASSERT_EQ(::chmod(file.c_str(), c.fileAccess), 0);
    struct stat before {};
    ASSERT_EQ(::stat(file.c_str(), &before), 0);

    const int answer = RunAsNobody([&] {
        platform::SafeSave save(file);
        int failed = save.Begin();
        if (failed == 0) failed = save.Write(kNew);
        if (failed == 0) failed = save.Commit();
        return failed | (save.Unreadable() ? kUnreadableBit : 0);
    });

    ASSERT_NE(answer, kNotThatUser) << "the child did not become nobody";
    EXPECT_EQ(answer & ~kUnreadableBit, c.refused);
    EXPECT_EQ((answer & kUnreadableBit) != 0, c.unreadable);
    EXPECT_EQ(fileText(file), c.refused == 0 ? kNew : kOld);
    struct stat after {};
    ASSERT_EQ(::stat(file.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_uid, fileOwner);
    EXPECT_EQ(after.st_mode & 07777, c.fileAccess);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1) << "left beside the file";
}

INSTANTIATE_TEST_SUITE_P(
    Protections, SavingAsNobody,
    ::testing::Values(ProtectionCase{"ItsOwnReadOnlyFileInItsOwnFolder", true, 0755, true, 0444, EACCES},
                      ProtectionCase{"RootsFileInItsOwnFolder", true, 0755, false, 0644, EACCES},
                      ProtectionCase{"ItsOwnReadOnlyFileInRootsFolder", false, 0755, true, 0444, EACCES},
                      ProtectionCase{"ItsOwnFileInRootsFolder", false, 0755, true, 0644, 0},
                      ProtectionCase{"RootsFileOpenToAllInRootsFolder", false, 0755, false, 0666, 0},
                      ProtectionCase{"ItsOwnWriteOnlyFileInRootsFolder", false, 0755, true, 0200, EACCES, true},
                      ProtectionCase{"RootsFileWriteOnlyForAllInRootsFolder", false, 0755, false, 0622, EACCES, true},
                      ProtectionCase{"RootsFileWriteOnlyForAllInItsOwnFolder", true, 0755, false, 0622, EACCES, true}),
    [](const ::testing::TestParamInfo<ProtectionCase>& param) { return std::string(param.param.name); });

// A name as long as the file system takes saves too: the temporary file beside it keeps only the beginning of the
// name, cut between characters, never inside one.
TEST_F(SafeSaving, ANameTooLongForATemporaryNameBesideItStillSaves) {
    std::string accented;
    for (int i = 0; i < 125; ++i) accented += "\xC3\xA9";
    const std::string names[] = {std::string(NAME_MAX - 4, 'a') + ".tnc", "x" + accented + ".tnc"};
    for (const std::string& name : names) {
        ASSERT_EQ(name.size(), static_cast<std::size_t>(NAME_MAX));
        WriteText(At(name), kOld);
        const std::map<std::string, Entry> before = EntriesOf(m_folder);
        platform::SafeSave save(At(name));
        ASSERT_EQ(save.Begin(), 0) << name;
        ASSERT_EQ(save.Write(kNew), 0);
        std::string temporary;
        for (const auto& item : fs::directory_iterator(m_folder)) {
            const std::string seen = item.path().filename().string();
            if (before.count(seen) == 0 && seen != "Real") temporary = seen;
        }
        const std::size_t kept = temporary.size() - 7;
        ASSERT_LT(kept, name.size()) << temporary;
        EXPECT_EQ(temporary.substr(0, kept), name.substr(0, kept));
        EXPECT_NE(static_cast<unsigned char>(name[kept]) & 0xC0, 0x80) << "a character cut in two";
        EXPECT_EQ(save.Commit(), 0) << name;
        EXPECT_EQ(fileText(At(name)), kNew);
        EXPECT_EQ(Save(name + "-new"), ENAMETOOLONG) << "a name past the limit is the file system's to refuse";
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(m_folder), fs::directory_iterator()), 3);
}

// Limits the size a file of this process may grow to for the scope; growing past it fails (EFBIG).
class StFileSizeLimit {
public:
    explicit StFileSizeLimit(rlim_t bytes) {
        m_signal = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &m_limit);
        rlimit limit = m_limit;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~StFileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &m_limit);
        std::signal(SIGXFSZ, m_signal);
    }
    StFileSizeLimit(const StFileSizeLimit&) = delete;
    StFileSizeLimit& operator=(const StFileSizeLimit&) = delete;

private:
    rlimit m_limit{};
    void (*m_signal)(int) = nullptr;
};

// A file with other names is written in place: one the saver may write but not read is refused, and every name
// keeps its text; nothing is left beside them.
TEST_F(SafeSaving, AWriteOnlyFileWithOtherNamesIsRefusedAndSaysWhy) {
    if (Root()) {
        // Root reads every file: the saver is the user nobody, whose folder and files they are.
        ASSERT_EQ(::chmod(m_folder.c_str(), 0755), 0);
        ASSERT_EQ(::chown(m_folder.c_str(), kUserNobody, kGroupNobody), 0);
    }
    WriteText(At("first.tnc"), kOld);
    fs::create_hard_link(At("first.tnc"), At("second.tnc"));
    if (Root()) {
        ASSERT_EQ(::chown(At("first.tnc").c_str(), kUserNobody, kGroupNobody), 0);
    }
    ASSERT_EQ(::chmod(At("first.tnc").c_str(), 0200), 0);
    const auto saveOnce = [&] {
        platform::SafeSave save(At("first.tnc"));
        int failed = save.Begin();
        if (failed == 0) failed = save.Write(kNew);
        if (failed == 0) failed = save.Commit();
        return failed | (save.Unreadable() ? kUnreadableBit : 0);
    };
    const int answer = Root() ? RunAsNobody(saveOnce) : saveOnce();
    ::chmod(At("first.tnc").c_str(), 0600);
    EXPECT_EQ(answer, EACCES | kUnreadableBit);
    EXPECT_EQ(fileText(At("first.tnc")), kOld);
    EXPECT_EQ(fileText(At("second.tnc")), kOld);
    EXPECT_EQ(std::distance(fs::directory_iterator(m_folder), fs::directory_iterator()), 3);  // Real too
}

// Written in place, a file whose new text cannot be written whole gets its earlier text back, and the save says so.
TEST_F(SafeSaving, AnInPlaceWriteThatFailsPutsTheEarlierTextBack) {
    WriteText(At("first.tnc"), kOld);
    fs::create_hard_link(At("first.tnc"), At("second.tnc"));
    platform::SafeSave save(At("first.tnc"));
    ASSERT_EQ(save.Begin(), 0);
    ASSERT_EQ(save.Write(kNew), 0);
    int failed = 0;
    {
        // The whole text is in the temporary file already; the file itself may not grow past its old size.
        StFileSizeLimit limit(sizeof kOld - 1);
        failed = save.Commit();
    }
    EXPECT_EQ(failed, EFBIG);
    EXPECT_EQ(fileText(At("first.tnc")), kOld);
    EXPECT_EQ(fileText(At("second.tnc")), kOld);
    EXPECT_EQ(std::distance(fs::directory_iterator(m_folder), fs::directory_iterator()), 3);  // Real too
}

// A save that cannot be made or is not committed leaves the folder as it was.
TEST_F(SafeSaving, WhatIsNotCommittedLeavesNothingBehind) {
    WriteText(At("kept.tnc"), kOld);
    {
        platform::SafeSave abandoned(At("kept.tnc"));
        ASSERT_EQ(abandoned.Begin(), 0);
        ASSERT_EQ(abandoned.Write(kNew), 0);
        EXPECT_EQ(std::distance(fs::directory_iterator(m_folder), fs::directory_iterator()), 3);
    }
    fs::create_symlink("loop.tnc", At("loop.tnc"));
    const std::pair<const char*, int> refused[] = {
        {"Real", EISDIR},
        {"Gone/new.tnc", ENOENT},
        {"loop.tnc", ELOOP},
    };
    for (const auto& [name, why] : refused) EXPECT_EQ(Save(name), why) << name;
    EXPECT_EQ(EntriesOf(m_folder).size(), 2u);
    EXPECT_EQ(fileText(At("kept.tnc")), kOld);
    EXPECT_EQ(fs::directory_iterator(m_folder + "/Real"), fs::directory_iterator());
}

}  // namespace

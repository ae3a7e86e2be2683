// What the runs' watch on a person's folders sees of the writes a program makes: every write, however soon it follows
// another and whatever it holds, where a file's time stamp may stay as it was (the clock's tick is coarse, and a
// rewrite within one tick leaves it); a save that puts a new file in place (written beside, renamed over the old one,
// closed under its new name, as the programs save) as one save; and the order of writes across files.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "StudioProcesses.h"

namespace fs = std::filesystem;
using namespace studiotest;

namespace {

enum class Step {
    WriteInPlace,  // the file opened, written and closed
    Save,          // a new file written beside, renamed over the file, then closed under its name
    WriteOther,    // another file of the folder written in place
    Look,          // the run takes in what was written so far, as each wait does while it waits
};

struct Case {
    const char* name;
    std::vector<Step> steps;  // after the mark; the file was written once before it
    bool keepTimeStamp;       // the file's time stamp put back as it was at the mark, as a rewrite within a tick leaves it
    std::size_t writes;       // of the file since the mark
    std::size_t saves;        // of the file since the mark
    bool otherAfterFirst;     // the other file written after the file's first write since the mark
};

const Case kCases[] = {
    {"a rewrite with the same text within one tick", {Step::WriteInPlace}, true, 1, 0, false},
    {"a save, its close under the new name part of it", {Step::Save}, false, 1, 1, false},
    {"two saves within one tick", {Step::Save, Step::Save}, true, 2, 2, false},
    {"a write in place after a save", {Step::Save, Step::Look, Step::WriteInPlace}, false, 2, 1, false},
    {"the other file before and after the file", {Step::WriteOther, Step::WriteInPlace, Step::WriteOther}, false, 1, 0,
     true},
    {"nothing written", {}, false, 0, 0, false},
};

void writeFile(const std::string& path, const std::string& text) {
    const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(file, 0) << path;
    ASSERT_EQ(::write(file, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    ::close(file);
}

void save(const std::string& path, const std::string& text) {
    const std::string beside = path + ".saving";
    const int file = ::open(beside.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    ASSERT_GE(file, 0) << beside;
    ASSERT_EQ(::write(file, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    ASSERT_EQ(::rename(beside.c_str(), path.c_str()), 0);
    ::close(file);
}

class FileEventsSee : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        char name[] = "/tmp/tarn-file-events-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        m_folder = name;
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(m_folder, ignored);
    }

    std::string m_folder;
};

TEST_P(FileEventsSee, EveryWriteOfTheFileSinceTheMark) {
    const Case& c = GetParam();
    const std::string file = m_folder + "/cmsave.tnc";
    const std::string other = m_folder + "/TarnManager.ini";
    FileEvents events({m_folder});
    writeFile(file, "the same text");
    const std::size_t mark = events.written().size();
    struct stat atMark {};
    ASSERT_EQ(::stat(file.c_str(), &atMark), 0);
    for (const Step step : c.steps) {
        if (step == Step::WriteInPlace) writeFile(file, "the same text");
        if (step == Step::Save) save(file, "the same text");
        if (step == Step::WriteOther) writeFile(other, "other");
        if (step == Step::Look) events.written();
    }
    if (c.keepTimeStamp) {
        const timespec times[2] = {atMark.st_atim, atMark.st_mtim};
        ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
    }

    std::size_t writes = 0;
    for (std::size_t i = mark; i < events.written().size(); ++i) {
        if (events.written()[i].path == file) ++writes;
    }
    EXPECT_EQ(writes, c.writes);
    EXPECT_EQ(events.wrote(file, mark), c.writes != 0);
    EXPECT_EQ(events.saves(file, mark), c.saves);
    const std::size_t past = events.pastFirstWrite(file, mark);
    EXPECT_EQ(past != 0 && events.wrote(other, past), c.otherAfterFirst);
}

INSTANTIATE_TEST_SUITE_P(Writes, FileEventsSee, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& param) {
    std::string name = param.param.name;
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return name;
});

}  // namespace

// Runs of one test at the same time (ctest runs in one build folder): each session keeps its logs, journal and
// screenshots where no other writes, so that what a run reads back (the daemon's log of the clients that joined and
// went, the journal of what the programs told) is its own. A session takes the first folder beside the asked one
// that no other holds, and the others' files stay as they wrote them, however many are open at once.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "StudioProcesses.h"
#include "StudioSession.h"
#include "XServer.h"

using namespace studiotest;

namespace {

TEST(StudioSessionFolder, EachSessionOpenAtOnceKeepsItsFilesApartFromTheOthers) {
    if (Xvfb::program().empty()) GTEST_SKIP() << "Xvfb is not installed (`make deps` installs it): no run under X";
    const std::string artifacts = std::string(TARN_STUDIO_ARTIFACTS) + "-session-folder";
    // Three sessions at once in this process, where a second run of the test beside the first meets the same.
    std::vector<std::unique_ptr<StudioSession>> sessions;
    std::set<std::string> folders;
    for (int run = 1; run <= 3; ++run) {
        sessions.push_back(std::make_unique<StudioSession>(artifacts));
        StudioSession& session = *sessions.back();
        ASSERT_NO_THROW(session.open()) << "session " << run << " did not open beside the others";
        EXPECT_TRUE(folders.insert(session.artifacts()).second) << "session " << run << " keeps its files in "
                                                                << session.artifacts() << ", as another does";
        std::ofstream(session.log("tarn-simd")) << "client 2 (TarnRouta, process " << run << ") joined\n";
        std::ofstream(session.journal()) << "TarnRouta[" << run << "] a note\n";
    }
    std::set<std::string> journals;
    for (int run = 1; run <= 3; ++run) {
        const StudioSession& session = *sessions[static_cast<std::size_t>(run - 1)];
        EXPECT_TRUE(journals.insert(session.journal()).second) << "session " << run << " shares its journal";
        EXPECT_EQ(readFile(session.log("tarn-simd")), "client 2 (TarnRouta, process " + std::to_string(run) +
                                                          ") joined\n")
            << "another session took session " << run << "'s log";
        EXPECT_EQ(readFile(session.journal()), "TarnRouta[" + std::to_string(run) + "] a note\n")
            << "another session took session " << run << "'s journal";
    }

    // One more while the first and the third are open, the second gone: a folder of its own again, with nothing
    // of a session before in it.
    folders.erase(sessions[1]->artifacts());
    sessions[1].reset();
    StudioSession fourth(artifacts);
    ASSERT_NO_THROW(fourth.open());
    EXPECT_NE(fourth.artifacts(), sessions[0]->artifacts());
    EXPECT_NE(fourth.artifacts(), sessions[2]->artifacts());
    EXPECT_EQ(readFile(fourth.log("tarn-simd")), "") << "what a session before left in " << fourth.artifacts()
                                                      << " stayed";
    folders.insert(fourth.artifacts());

    // The folders taken beside the one asked for go; that one keeps the first's files, as a run's do.
    sessions.clear();
    std::error_code ignored;
    for (const std::string& folder : folders) {
        if (folder != artifacts) std::filesystem::remove_all(folder, ignored);
    }
}

}  // namespace

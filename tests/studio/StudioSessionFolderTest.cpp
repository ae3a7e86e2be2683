// Two runs of one test at the same time (two ctest runs in one build folder): each session keeps its logs, journal and
// screenshots where the other does not write, so that what a run reads back (the daemon's log of the clients that
// joined and went, the journal of what the programs told) is its own. The second session takes a folder beside the
// one the first holds, and the first's files stay as it wrote them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "StudioProcesses.h"
#include "StudioSession.h"
#include "XServer.h"

using namespace studiotest;

namespace {

TEST(StudioSessionFolder, ASecondRunOfTheSameTestKeepsItsFilesApartFromTheFirsts) {
    if (Xvfb::program().empty()) GTEST_SKIP() << "Xvfb is not installed (`make deps` installs it): no run under X";
    const std::string artifacts = std::string(TARN_STUDIO_ARTIFACTS) + "-session-folder";
    StudioSession first(artifacts);
    first.open();
    std::ofstream(first.log("tarn-simd")) << "client 2 (TarnRouta, process 2232) joined\n";
    std::ofstream(first.journal()) << "TarnRouta[2232] a note\n";

    StudioSession second(artifacts);
    second.open();
    std::ofstream(second.log("tarn-simd")) << "client 2 (TarnRouta, process 2462) joined\n";
    EXPECT_NE(second.artifacts(), first.artifacts()) << "both runs keep their files in " << first.artifacts();
    EXPECT_NE(second.journal(), first.journal());
    EXPECT_EQ(readFile(first.log("tarn-simd")), "client 2 (TarnRouta, process 2232) joined\n")
        << "the second run took the first's log";
    EXPECT_EQ(readFile(first.journal()), "TarnRouta[2232] a note\n") << "the second run took the first's journal";

    std::error_code ignored;
    if (second.artifacts() != first.artifacts()) std::filesystem::remove_all(second.artifacts(), ignored);
}

}  // namespace

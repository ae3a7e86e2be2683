// A case of the studios' tests: a seed's studio (or a studio kept as a scenario file), its scenario file in a
// folder of the case's own, and the studio printed when the case fails, so that it can be kept as a case of its
// own. The cases are the seeds StudioSeeds.h gives with the studios kept in tests/studios/kept/ (the fixed list; a
// suite may run seeds of its own instead), or the seeds TARN_STUDIO_SEEDS names, or the files TARN_STUDIO_FILES
// names (paths separated by commas).
#pragma once

#include <cstdint>
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GeneratedStudio.h"
#include "ScenarioStudio.h"
#include "StudioGenerator.h"
#include "StudioSeeds.h"

namespace tarn_test::studios {

struct StudioCase {
    std::uint64_t seed = 0;
    std::string file;  // a kept studio instead of a seed's
};

inline void PrintTo(const StudioCase& c, std::ostream* out) {
    *out << (c.file.empty() ? "seed " + std::to_string(c.seed) : c.file);
}

// The studios kept in tests/studios/kept/, as paths, in the order of their names.
inline std::vector<std::string> keptStudioFiles() {
    std::vector<std::string> kept;
    for (const auto& entry : std::filesystem::directory_iterator(TARN_KEPT_STUDIOS_DIR)) {
        if (entry.path().extension() == ".json") kept.push_back(entry.path().string());
    }
    std::sort(kept.begin(), kept.end());
    return kept;
}

// A suite of its own seeds (`seedsByDefault`, run where TARN_STUDIO_SEEDS names none) and the kept studios given
// (paths) beside them.
inline std::vector<StudioCase> studioCases(const std::vector<std::uint64_t>& seedsByDefault,
                                           const std::vector<std::string>& kept) {
    std::vector<StudioCase> cases;
    const char* files = std::getenv("TARN_STUDIO_FILES");
    if (files != nullptr && *files != '\0') {
        std::istringstream list(files);
        for (std::string file; std::getline(list, file, ',');) {
            if (!file.empty()) cases.push_back({0, file});
        }
        return cases;
    }
    for (std::uint64_t seed : studioSeeds(seedsByDefault)) cases.push_back({seed, {}});
    const char* seeds = std::getenv("TARN_STUDIO_SEEDS");
    if (seeds != nullptr && *seeds != '\0') return cases;
    for (const std::string& file : kept) cases.push_back({0, file});
    return cases;
}
inline std::vector<StudioCase> studioCases() { return studioCases(fixedSeeds(), keptStudioFiles()); }

// "Seed7"; a kept studio by its file's name ("midi-interface-studio.json": "KeptMidiInterfaceStudio"), any other
// file by its place in TARN_STUDIO_FILES.
inline std::string studioCaseName(const testing::TestParamInfo<StudioCase>& info) {
    const StudioCase& c = info.param;
    if (c.file.empty()) return "Seed" + std::to_string(c.seed);
    const std::filesystem::path path(c.file);
    if (path.parent_path() != std::filesystem::path(TARN_KEPT_STUDIOS_DIR)) return "File" + std::to_string(info.index + 1);
    std::string name = "Kept";
    bool upper = true;
    for (char ch : path.stem().string()) {
        if (std::isalnum(static_cast<unsigned char>(ch)) == 0) {
            upper = true;
            continue;
        }
        name += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(ch))) : ch;
        upper = false;
    }
    return name;
}

class SeedStudio {
public:
    SeedStudio(const StudioCase& source, const std::string& folder)
        : m_text(source.file.empty() ? generateStudio(source.seed).scenario() : textOf(source.file)),
          m_studio(source.file.empty() ? generateStudio(source.seed) : studioOfScenario(m_text)),
          m_file(folder + "/studio.json") {
        std::ofstream(m_file) << m_text;
    }
    const GeneratedStudio& studio() const { return m_studio; }
    const std::string& file() const { return m_file; }

    // Call at the end of the case: a failed case prints its studio.
    void reportIfFailed() const {
        if (!testing::Test::HasFailure()) return;
        std::cout << "The studio of this case (keep it as a case: TARN_STUDIO_SEEDS=" << m_studio.seed
                  << " runs a seed again, TARN_STUDIO_FILES=<file> a kept one):\n"
                  << m_text << std::flush;
    }

private:
    static std::string textOf(const std::string& file) {
        std::ifstream in(file);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::string m_text;
    GeneratedStudio m_studio;
    std::string m_file;
};

}  // namespace tarn_test::studios

// The suite's cases, one per seed or kept studio: the fixed seeds and the kept studios, or (TARN_STUDIO_CASES_OF)
// the cases given.
#define TARN_STUDIO_CASES_OF(Suite, cases)                                                                     \
    GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(Suite);                                                      \
    INSTANTIATE_TEST_SUITE_P(Studios, Suite, testing::ValuesIn(cases), tarn_test::studios::studioCaseName)
#define TARN_STUDIO_CASES(Suite) TARN_STUDIO_CASES_OF(Suite, tarn_test::studios::studioCases())

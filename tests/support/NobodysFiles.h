// Files an ordinary user (nobody) owns that a save must leave as they are: one read-only in a folder nobody owns,
// and one write-only in a folder only root may write, which a save would have to write in place (that needs its
// earlier text). For tests run as root that then save as nobody (StEffectiveUser).
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "AsUser.h"

enum class NobodysFile { ReadOnly, WriteOnlyInRootsFolder };

// Lets others pass through every folder from `home` up, so that nobody reaches the files under it.
inline void OpenTheWayToOthers(const std::string& home) {
    for (std::filesystem::path way = home; way != way.root_path(); way = way.parent_path())
        std::filesystem::permissions(way, std::filesystem::perms::others_exec, std::filesystem::perm_options::add);
}

// Writes `text` to `path` (its folder made) and hands the file, and for a read-only file its folder, to nobody.
inline ::testing::AssertionResult PlaceNobodysFile(const std::string& path, const std::string& text,
                                                   NobodysFile kind) {
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    std::filesystem::create_directories(folder);
    std::ofstream(path) << text;
    const bool readOnly = kind == NobodysFile::ReadOnly;
    if (readOnly && ::chown(folder.c_str(), kUserNobody, kGroupNobody) != 0)
        return ::testing::AssertionFailure() << "cannot hand " << folder << " to nobody";
    if (::chown(path.c_str(), kUserNobody, kGroupNobody) != 0 || ::chmod(path.c_str(), readOnly ? 0444 : 0200) != 0)
        return ::testing::AssertionFailure() << "cannot hand " << path << " to nobody";
    return ::testing::AssertionSuccess();
}

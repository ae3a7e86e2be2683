#include "LastConfigurationPair.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace demo {

namespace {

const char kNoHome[] = "HOME is not set, so the last configuration has no folder";

// The identity of a regular, non-empty file; an absent identity for anything else.
LastConfigurationPair::FileIdentity fileIdentity(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size == 0) return {};
    constexpr long long kNsPerSecond = 1000000000LL;
    return {info.st_ino,
            static_cast<long long>(info.st_mtim.tv_sec) * kNsPerSecond + static_cast<long long>(info.st_mtim.tv_nsec)};
}

}  // namespace

LastConfigurationPair LastConfigurationPair::ofHome() {
    LastConfigurationPair pair;
    const char* home = std::getenv("HOME");
    if (home != nullptr && *home != '\0') pair.m_folder = std::string(home) + "/Tarn";
    return pair;
}

LastConfigurationPair::Snapshot LastConfigurationPair::snapshot() const {
    if (!hasFolder()) return {};
    return {fileIdentity(mainPath()), fileIdentity(backupPath())};
}

bool LastConfigurationPair::bothReplacedSince(const Snapshot& before) const {
    const Snapshot now = snapshot();
    return now.main.present() && now.backup.present() && now.main != before.main && now.backup != before.backup;
}

std::string LastConfigurationPair::whyNotWritten() const {
    if (!hasFolder()) return kNoHome;
    struct stat info {};
    if (stat(m_folder.c_str(), &info) != 0) return m_folder + " does not exist and could not be made";
    if (!S_ISDIR(info.st_mode)) return m_folder + " is not a folder";
    if (access(m_folder.c_str(), W_OK) != 0) return m_folder + " is read-only";
    return "the files in " + m_folder + " could not both be replaced";
}

std::string LastConfigurationPair::whyNotRead() const {
    if (!hasFolder()) return kNoHome;
    return "neither mainsave.tnc nor backupsave.tnc in " + m_folder + " holds a configuration";
}

}  // namespace demo

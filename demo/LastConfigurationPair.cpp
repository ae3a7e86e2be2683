/*
 * Finds the folder of the saved configuration pair under HOME, tells whether a save replaced both
 * files, and puts into words why a save or restore failed. For the save check, the caller takes a
 * snapshot before the save and hands it to bothReplacedSince afterwards. The explaining methods
 * look at the disk when they are called, so they describe the files as they are then, not as they
 * were at the failure. Without a usable HOME, they return the reason kept by ofHome.
 */
#include "LastConfigurationPair.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QXmlStreamReader>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "ApplicableConfiguration.h"

namespace demo {

namespace {

const char kHomeUnset[] = "HOME is not set, so the last configuration has no folder";
const char kHomeEmpty[] = "HOME is empty, so the last configuration has no folder";
// The root element of a saved configuration.
const char kConfigurationElement[] = "TarnConfiguration";

// The identity of a regular, non-empty file; an absent identity for anything else.
LastConfigurationPair::FileIdentity fileIdentity(const std::string& path) {
    // stat follows symbolic links, so a link to a regular file is identified by its target.
    struct stat info {};
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size == 0) return {};
    constexpr long long kNsPerSecond = 1000000000LL;
    // Seconds and nanoseconds become one number, so two saves within the same second can still
    // differ: 2 s and 5 ns give 2000000005.
    return {info.st_ino,
            static_cast<long long>(info.st_mtim.tv_sec) * kNsPerSecond + static_cast<long long>(info.st_mtim.tv_nsec)};
}

}  // namespace

LastConfigurationPair LastConfigurationPair::ofHome() {
    LastConfigurationPair pair;
    const char* home = std::getenv("HOME");
    // The null test has to come before the dereference, as getenv returns null for an unset
    // variable. Each branch fills either the folder or the reason for having none.
    if (home == nullptr) {
        pair.m_noFolder = kHomeUnset;
    } else if (*home == '\0') {
        pair.m_noFolder = kHomeEmpty;
    } else {
        pair.m_folder = std::string(home) + "/Tarn";
    }
    return pair;
}

LastConfigurationPair::Snapshot LastConfigurationPair::snapshot() const {
    if (!hasFolder()) return {};
    return {fileIdentity(mainPath()), fileIdentity(backupPath())};
}

bool LastConfigurationPair::bothReplacedSince(const Snapshot& before) const {
    const Snapshot now = snapshot();
    // One replaced file is not enough, and a file that is now missing or empty counts as not
    // replaced, whatever it was before.
    return now.main.present() && now.backup.present() && now.main != before.main && now.backup != before.backup;
}

std::string LastConfigurationPair::whyNotWritten() const {
    if (!hasFolder()) return m_noFolder;
    struct stat info {};
    // The checks run from the most basic to the most specific, and the last sentence is left for a
    // folder that passes them all.
    if (stat(m_folder.c_str(), &info) != 0) return m_folder + " does not exist and could not be made";
    if (!S_ISDIR(info.st_mode)) return m_folder + " is not a folder";
    if (access(m_folder.c_str(), W_OK) != 0) return m_folder + " is read-only";
    return "the files in " + m_folder + " could not both be replaced";
}

std::string LastConfigurationPair::whyNotApplied() const {
    if (!hasFolder()) return m_noFolder;
    std::string reasons;
    bool holdsOne = false;
    for (const std::string& path : {mainPath(), backupPath()}) {
        // A file that looks whole holds a configuration the service refused: why, as the service judges it.
        std::string why = whyUnreadable(path);
        // An empty reason means the file could be read as a whole configuration document. One such
        // file is enough to blame the service's refusal rather than the files.
        if (why.empty()) {
            holdsOne = true;
            std::string text;
            if (VelmorTarn::readApplicableConfiguration(QString::fromStdString(path), text, why)) {
                why = "it was not applied";
            }
        }
        // Both files' reasons are joined in order, for example "mainsave.tnc: it is empty;
        // backupsave.tnc: it was not applied".
        reasons += (reasons.empty() ? "" : "; ") + std::filesystem::path(path).filename().string() + ": " + why;
    }
    if (!holdsOne) return "neither mainsave.tnc nor backupsave.tnc in " + m_folder + " holds a configuration";
    return "the service refused the configuration saved in " + m_folder + " (" + reasons + ")";
}

std::string LastConfigurationPair::whyMainUnreadable() const {
    return hasFolder() ? whyUnreadable(mainPath()) : m_noFolder;
}

std::string LastConfigurationPair::whyUnreadable(const std::string& path) {
    struct stat info {};
    // errno is read straight after the failed stat, before another call can change it.
    if (stat(path.c_str(), &info) != 0) return std::strerror(errno);
    if (S_ISDIR(info.st_mode)) return "it is a folder";
    if (!S_ISREG(info.st_mode)) return "it is not a regular file";
    if (info.st_size == 0) return "it is empty";
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) return file.errorString().toStdString();
    QXmlStreamReader xml(&file);
    while (!xml.atEnd() && !xml.isStartElement()) xml.readNext();
    // The loop above stops at the root element or at an error. Errors skip this test, so broken
    // XML is reported as such further down and not as a wrong root element.
    if (!xml.hasError() && xml.name() != QLatin1String(kConfigurationElement)) {
        return std::string("its first element is not a ") + kConfigurationElement;
    }
    while (!xml.atEnd() && !xml.hasError()) xml.readNext();
    // The rest of the document has been read by now, so a file cut off after a good root element
    // is caught too.
    if (xml.hasError()) {
        return "it is not well-formed XML at line " + std::to_string(xml.lineNumber()) + ": " +
               xml.errorString().toStdString();
    }
    return {};
}

}  // namespace demo

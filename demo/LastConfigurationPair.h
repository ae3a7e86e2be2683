// The last-configuration pair as the demo sees it from outside the service: where it lies (HOME + "/Tarn"),
// whether a save replaced both files, and why it could not. The service reports neither a failed save nor a file
// it did not apply to its caller, so the demo checks the files itself before it says anything about them.
#pragma once

#include <sys/types.h>

#include <string>

namespace demo {

class LastConfigurationPair {
public:
    // The pair of the HOME in the environment; without a usable HOME (unset or empty) it has no folder.
    static LastConfigurationPair ofHome();

    bool hasFolder() const { return !m_folder.empty(); }
    const std::string& folder() const { return m_folder; }
    std::string mainPath() const { return m_folder + "/mainsave.tnc"; }
    std::string backupPath() const { return m_folder + "/backupsave.tnc"; }

    // Which files are there now. A save replaces each file whole with a new one, so a file that is the same file
    // after a save was not written by it. A file is told by its inode and its modification time together: the
    // inode alone can come back, when another process's save frees it and this save's new file reuses it.
    struct FileIdentity {
        ino_t inode = 0;  // 0: no regular, non-empty file
        long long modifiedNs = 0;
        bool present() const { return inode != 0; }
        bool operator==(const FileIdentity&) const = default;
    };
    struct Snapshot {
        FileIdentity main;
        FileIdentity backup;
    };
    Snapshot snapshot() const;
    // Both files are regular, not empty and new since the snapshot.
    bool bothReplacedSince(const Snapshot& before) const;
    // Why the pair cannot be written, as far as can be told from outside.
    std::string whyNotWritten() const;
    // Why the service applied neither file: that neither holds a configuration, or, where one does, that the
    // service refused the configuration saved there, with why for each file.
    std::string whyNotApplied() const;
    // Why the main file cannot serve, as far as can be told from outside (missing, not a file, empty, not a
    // configuration document); empty when it looks whole. The service then applies the backup without a word.
    std::string whyMainUnreadable() const;

private:
    // Why the file at path holds no configuration document, as far as can be told from outside; empty when it
    // looks whole.
    static std::string whyUnreadable(const std::string& path);

    std::string m_folder;
    std::string m_noFolder;  // why there is no folder
};

}  // namespace demo

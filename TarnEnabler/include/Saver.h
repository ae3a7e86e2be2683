// Writes a whole text file, as every program replaces a file a person named (platform::SafeSave): the text goes
// to a temporary file beside the target, which replaces the target only once everything is written and synced,
// so a failed or abandoned save leaves the previous file whole; through a link the file it names is written, and
// the file keeps its owner, group, access and other names. A file this process may not write is not replaced.
#pragma once

#include <QString>

class Saver {
public:
    // Names the target; nothing is created or changed until save.
    explicit Saver(const QString& path);
    ~Saver();
    Saver(const Saver&) = delete;
    Saver& operator=(const Saver&) = delete;

    // Makes the file hold, as UTF-8, every text saved through this object so far. False when the name is
    // empty or the file cannot be written; the target then keeps its previous contents.
    bool save(const QString& text);
    // Whether the last save failed because the file is there and this process may not write it (it is locked or
    // read-only), for the message that tells the person so. A file on a read-only disk is not: its folder is
    // read-only, as error() tells (EROFS).
    bool lockedOrReadOnly() const { return m_lockedOrReadOnly; }
    // Whether the last save failed because the file is there and this process may write it but not read it
    // (write-only), which saving it needs where the file must be written in place (its folder may not be written,
    // it has other names, or it is another's), for the message that tells the person so.
    bool writeOnly() const { return m_writeOnly; }
    // The system's error number (errno) of the step of the last save that failed, 0 after one that did not (or for
    // an empty name), for the message that tells the person why (platform/base/WriteFailure.h).
    int error() const { return m_error; }

private:
    QString m_path;
    QString m_text;
    bool m_lockedOrReadOnly = false;
    bool m_writeOnly = false;
    int m_error = 0;
};

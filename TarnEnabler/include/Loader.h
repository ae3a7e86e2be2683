// Reads a whole text file, as UTF-8.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

class Loader {
public:
    // Opens the file for reading. Only a regular file is opened, so that a folder or a pipe at the path
    // neither succeeds nor blocks.
    explicit Loader(const QString& path);
    ~Loader();
    Loader(const Loader&) = delete;
    Loader& operator=(const Loader&) = delete;

    // Why the last load returned false.
    enum class Failure {
        None,
        CannotOpen,  // missing, not a regular file, or not readable by this user
        TooLarge,    // larger than any file of the system
        Unreadable,  // opened, but reading it failed
        NotUtf8,     // its bytes are not UTF-8 text
    };

    // Replaces out with the rest of the file and returns true. Returns false, leaving out as it was, when the
    // file did not open, cannot be read, is larger than any file of the system, or is not valid UTF-8; failure()
    // then says which.
    bool load(QString& out);
    // Whether the file opened; tells a missing file from one whose contents were refused.
    bool isOpen() const { return m_isOpen; }
    Failure failure() const { return m_failure; }

    // Decodes UTF-8 strictly: a byte that is not UTF-8 (Latin-1 text, an overlong form, an encoded surrogate, a
    // sequence cut off at the end) refuses the whole text, returning false and leaving out as it was. Every
    // configuration text from outside goes through this, whether it came from a file or from a caller.
    static bool decodeUtf8(const QByteArray& bytes, QString& out);

private:
    QFile m_file;
    bool m_isOpen = false;
    Failure m_failure = Failure::None;
};

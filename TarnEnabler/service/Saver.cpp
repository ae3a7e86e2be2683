#include "Saver.h"

#include <QByteArray>
#include <QFile>

#include <cerrno>

#include "SafeSave.h"

Saver::Saver(const QString& path) : m_path(path) {}

Saver::~Saver() = default;

bool Saver::save(const QString& text) {
    m_lockedOrReadOnly = false;
    m_writeOnly = false;
    m_error = 0;
    if (m_path.isEmpty()) return false;
    m_text += text;
    platform::SafeSave file(QFile::encodeName(m_path).toStdString());
    const QByteArray bytes = m_text.toUtf8();
    int failed = file.Begin();
    if (failed == 0) failed = file.Write(bytes.toStdString());
    if (failed == 0) failed = file.Commit();
    // An existing file refused for want of permission is one this process may not write, or, written in place
    // (a folder it may not write is no hindrance then), may not read. A file on a read-only disk is neither locked
    // nor read-only itself: the disk, its folder with it, is read-only, which the error number tells.
    m_error = failed;
    m_writeOnly = failed != 0 && file.Unreadable();
    m_lockedOrReadOnly = !m_writeOnly && (failed == EACCES || failed == EPERM) && QFile::exists(m_path);
    return failed == 0;
}

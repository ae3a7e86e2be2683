#include "Saver.h"

#include <QByteArray>
#include <QFile>

#include "SafeSave.h"

Saver::Saver(const QString& path) : m_path(path) {}

Saver::~Saver() = default;

bool Saver::save(const QString& text) {
    if (m_path.isEmpty()) return false;
    m_text += text;
    platform::SafeSave file(QFile::encodeName(m_path).toStdString());
    const QByteArray bytes = m_text.toUtf8();
    return file.Begin() == 0 && file.Write(bytes.toStdString()) == 0 && file.Commit() == 0;
}

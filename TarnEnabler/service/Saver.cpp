#include "Saver.h"

#include <QByteArray>
#include <QSaveFile>

Saver::Saver(const QString& path) : m_path(path) {}

Saver::~Saver() = default;

bool Saver::save(const QString& text) {
    if (m_path.isEmpty()) return false;
    m_text += text;
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    const QByteArray bytes = m_text.toUtf8();
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

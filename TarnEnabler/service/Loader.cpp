#include "Loader.h"

#include <QByteArray>
#include <QFileInfo>
#include <QStringDecoder>

namespace {

// Configuration and property files are at most a few megabytes; anything much larger is not one of ours and
// would only exhaust memory.
constexpr qint64 kMaxLoadBytes = 64 * 1024 * 1024;

}  // namespace

Loader::Loader(const QString& path) : m_file(path) {
    if (!path.isEmpty() && QFileInfo(path).isFile()) m_isOpen = m_file.open(QIODevice::ReadOnly);
}

Loader::~Loader() {
    if (m_isOpen) m_file.close();
}

bool Loader::load(QString& out) {
    m_failure = Failure::None;
    if (!m_isOpen || m_file.fileName().isEmpty()) m_failure = Failure::CannotOpen;
    else if (m_file.size() - m_file.pos() > kMaxLoadBytes) m_failure = Failure::TooLarge;
    if (m_failure != Failure::None) return false;
    const QByteArray bytes = m_file.readAll();
    if (m_file.error() != QFileDevice::NoError) m_failure = Failure::Unreadable;
    else if (!decodeUtf8(bytes, out)) m_failure = Failure::NotUtf8;
    return m_failure == Failure::None;
}

bool Loader::decodeUtf8(const QByteArray& bytes, QString& out) {
    // Stateless, so that a sequence cut off by the end of the text counts as an error too.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) return false;
    out = std::move(text);
    return true;
}

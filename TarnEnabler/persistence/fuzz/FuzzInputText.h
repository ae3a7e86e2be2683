// The text the configuration reader's fuzz target reads for its input bytes. Bytes that are not UTF-8 are
// refused before any reader sees them, as everywhere a configuration comes in. A fuzz input is at most a few
// tens of kilobytes, far below the reader's size limit, so an input that begins with kBeyondSizeLimitMarker
// (an XML comment, harmless anywhere else) is padded with spaces to one character beyond that limit: the size
// guard is then reachable from a seed, and the dictionary holds the marker.
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

#include "GuardedXmlParser.h"
#include "Loader.h"

namespace fuzz_input {

inline constexpr char kBeyondSizeLimitMarker[] = "<!--beyond the size limit-->";

inline std::optional<QString> configurationTextOf(const QByteArray& bytes) {
    QString text;
    if (!Loader::decodeUtf8(bytes, text)) return std::nullopt;
    if (bytes.startsWith(kBeyondSizeLimitMarker)) {
        const qsizetype padding = GuardedXmlParser::kMaxCharacters + 1 - text.size();
        if (padding > 0) text.append(QString(padding, QLatin1Char(' ')));
    }
    return text;
}

}  // namespace fuzz_input

// The text the configuration reader's fuzz target reads for its input bytes. Bytes that are not UTF-8 are
// refused before any reader sees them, as everywhere a configuration comes in. The reader's size guard lies far
// beyond what a fuzz input holds; the reader's own tests hold it at its limit, so the fuzzer spends its runs on
// inputs of the sizes configurations have.
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

#include "Loader.h"

namespace fuzz_input {

inline std::optional<QString> configurationTextOf(const QByteArray& bytes) {
    QString text;
    if (!Loader::decodeUtf8(bytes, text)) return std::nullopt;
    return text;
}

}  // namespace fuzz_input

#include "detail/MacRomanText.h"

#include "TarnCFStringText.h"

namespace detail {

QString FromMacRoman(const std::string& bytes) {
    const std::string utf8 = TarnUTF8OfMacRoman(bytes);
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

std::string ToMacRoman(const QString& text) {
    std::string out;
    out.reserve(static_cast<std::size_t>(text.size()));
    for (const QChar c : text) {
        // A unit at a time, so that each takes one byte; NUL would end the framework's C strings.
        std::string one;
        if (!c.isNull() && !c.isSurrogate()) one = TarnMacRomanOf(QString(c).toStdString());
        out += one.size() == 1 ? one : std::string("?");
    }
    return out;
}

}  // namespace detail

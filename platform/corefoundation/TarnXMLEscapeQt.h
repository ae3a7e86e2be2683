// The XML escaping of TarnXMLEscape.h for writers that build their text as a QString.
#pragma once

#include <QString>
#include <QStringView>

#include "TarnXMLEscape.h"

namespace tarn_xml_detail {

inline auto appendRunTo(QString& out) {
    return [&out](const char16_t* run, std::size_t count) { out.append(QStringView(run, qsizetype(count))); };
}

inline auto appendTextTo(QString& out) {
    return [&out](std::string_view text) { out.append(QLatin1StringView(text.data(), qsizetype(text.size()))); };
}

}  // namespace tarn_xml_detail

inline void TarnXMLAppendEscaped(QString& out, QStringView text, TarnXMLPlace place) {
    TarnXMLEscape(text.utf16(), std::size_t(text.size()), place, tarn_xml_detail::appendRunTo(out),
                  tarn_xml_detail::appendTextTo(out));
}

// The content of a CDATA section, without the section's own opening and closing marks.
inline void TarnXMLAppendCDATA(QString& out, QStringView text) {
    TarnXMLCDATA(text.utf16(), std::size_t(text.size()), tarn_xml_detail::appendRunTo(out),
                 tarn_xml_detail::appendTextTo(out));
}

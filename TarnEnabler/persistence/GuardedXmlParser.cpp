#include "GuardedXmlParser.h"

#include <QStringView>

namespace GuardedXmlParser {

namespace {

Result failure(Failure kind, const QString& message, qint64 line = 0, qint64 column = 0) {
    return Result{kind, message, line, column};
}

// Line and column (both from 1) of a position in the text, for a refusal's message.
Result failureAt(Failure kind, const QString& message, QStringView text, qsizetype at) {
    const QStringView before = text.first(at);
    const qsizetype lineStart = before.lastIndexOf(u'\n') + 1;
    return failure(kind, message, before.count(u'\n') + 1, at - lineStart + 1);
}

// The position just after the first `end` at or after `from`, or -1 when the text has none.
qsizetype skipPast(QStringView text, qsizetype from, QStringView end) {
    const qsizetype found = text.indexOf(end, from);
    return found < 0 ? -1 : found + end.size();
}

// The nesting depth and any document type declaration, found from the markup alone, without building a tree
// or even tokens: the tags, comments, CDATA sections and processing instructions are told apart by their first
// characters, and attribute values are skipped whole, so a '>' or '/' inside one is not taken for markup. On a
// well-formed document this sees exactly the elements the parser will build. On a broken one the parser stops
// at the first fault, and everything before it was counted here the same way, so nothing the parser builds can
// be deeper than this scan found. A DOCTYPE is the only way to declare entities: refusing it leaves only the
// predefined ones, and the parser refuses any other reference itself.
Result scanMarkup(QStringView text) {
    int depth = 0;
    qsizetype at = text.indexOf(u'<');
    while (at >= 0 && at + 1 < text.size()) {
        const QStringView tag = text.sliced(at);
        const char16_t next = tag[1].unicode();
        if (next == u'/') {
            --depth;
            at = skipPast(text, at + 2, u">");
        } else if (next == u'?') {
            at = skipPast(text, at + 2, u"?>");
        } else if (next == u'!') {
            if (tag.startsWith(u"<!--")) {
                at = skipPast(text, at + 4, u"-->");
            } else if (tag.startsWith(u"<![CDATA[")) {
                at = skipPast(text, at + 9, u"]]>");
            } else if (tag.startsWith(u"<!DOCTYPE")) {
                return failureAt(Failure::DocumentType, QStringLiteral("document type declarations are not accepted"),
                                 text, at);
            } else {
                return Result{};  // not XML: the parser says where
            }
        } else {
            // A start tag: to its '>' past any quoted attribute values; "/>" ends an empty element.
            qsizetype i = at + 1;
            while (i < text.size() && text[i] != u'>') {
                const char16_t c = text[i].unicode();
                if (c == u'"' || c == u'\'') {
                    i = text.indexOf(QChar(c), i + 1);
                    if (i < 0) return Result{};  // cut off inside a value
                }
                ++i;
            }
            if (i >= text.size()) return Result{};  // cut off inside the tag
            if (text[i - 1] != u'/' && ++depth > kMaxDepth) {
                return failureAt(Failure::TooDeep,
                                 QStringLiteral("elements nested deeper than %1 levels").arg(kMaxDepth), text, at);
            }
            at = i + 1;
        }
        if (at < 0) break;
        at = text.indexOf(u'<', at);
    }
    return Result{};
}

}  // namespace

Result parse(const QString& text, QDomDocument& document) {
    document.clear();
    if (text.size() > kMaxCharacters) {
        return failure(Failure::TooLarge,
                       QStringLiteral("text of %1 characters is larger than %2").arg(text.size()).arg(kMaxCharacters));
    }
    Result result = scanMarkup(text);
    if (!result.ok()) return result;
    QString message;
    int line = 0;
    int column = 0;
    if (!document.setContent(text, false, &message, &line, &column)) {
        document.clear();
        return failure(Failure::NotWellFormed, message, line, column);
    }
    return result;
}

}  // namespace GuardedXmlParser

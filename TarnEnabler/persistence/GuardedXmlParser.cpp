#include "GuardedXmlParser.h"

#include <QXmlStreamReader>

namespace GuardedXmlParser {

namespace {

Result failure(Failure kind, const QString& message, qint64 line = 0, qint64 column = 0) {
    return Result{kind, message, line, column};
}

// One streaming pass that holds no tree, so that nothing it refuses ever reaches the DOM.
Result prescan(const QString& text) {
    QXmlStreamReader reader(text);
    reader.setNamespaceProcessing(false);
    int depth = 0;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
            case QXmlStreamReader::StartElement:
                if (++depth > kMaxDepth) {
                    return failure(Failure::TooDeep,
                                   QStringLiteral("elements nested deeper than %1 levels").arg(kMaxDepth),
                                   reader.lineNumber(), reader.columnNumber());
                }
                break;
            case QXmlStreamReader::EndElement: --depth; break;
            case QXmlStreamReader::DTD:
            case QXmlStreamReader::EntityReference:
                return failure(Failure::DocumentType, QStringLiteral("document type declarations are not accepted"),
                               reader.lineNumber(), reader.columnNumber());
            default: break;
        }
    }
    if (reader.hasError()) {
        return failure(Failure::NotWellFormed, reader.errorString(), reader.lineNumber(), reader.columnNumber());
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
    Result result = prescan(text);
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

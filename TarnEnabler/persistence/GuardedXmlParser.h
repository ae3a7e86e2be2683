// Parses XML text from outside the process (configuration files, metadata that came with them) into a DOM
// document, refusing what the DOM cannot take safely: text beyond any configuration's size, nesting deep enough
// to exhaust the stack when the DOM walks or frees the tree, and document type declarations, which no
// configuration has and which alone make entity expansion ("billion laughs") possible.
#pragma once

#include <QDomDocument>
#include <QString>

namespace GuardedXmlParser {

// A full bus with generous metadata is a few megabytes of text.
inline constexpr qsizetype kMaxCharacters = 16 * 1024 * 1024;
// The configuration document nests 9 levels; anything near this limit is not one of ours.
inline constexpr int kMaxDepth = 64;

enum class Failure {
    None,
    TooLarge,       // more than kMaxCharacters
    NotWellFormed,  // not XML, or cut off
    DocumentType,   // a DOCTYPE declaration or an entity reference
    TooDeep,        // elements nested more than kMaxDepth levels
};

struct Result {
    Failure failure = Failure::None;
    QString message;  // empty on success
    qint64 line = 0;
    qint64 column = 0;
    bool ok() const { return failure == Failure::None; }
};

// Parses without namespace processing. On failure the document is left empty.
Result parse(const QString& text, QDomDocument& document);

}  // namespace GuardedXmlParser

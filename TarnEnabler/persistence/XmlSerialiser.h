// Writes a DOM tree as XML text, deterministically. Qt's own QDomDocument::toString writes an element's
// attributes in the order of its internal hash, which changes from process to process; a configuration written
// twice from the same network should read the same, so the attributes are written in an order the caller
// gives per element name (names it does not list follow in name order). The text is written in the layout of
// Qt's QXmlStreamWriter, straight into the caller's string. The text never holds a character that
// XML 1.0 cannot carry: such a tree is refused instead of producing a document no parser will read back.
#pragma once

#include <QDomNode>
#include <QString>
#include <QStringList>

namespace XmlSerialiser {

enum class Layout {
    Compact,   // no white space between elements
    Indented,  // a line per element, one space of indentation per level
};

// The attribute names of an element in the order to write them; null lists none.
using AttributeOrder = const QStringList* (*)(const QString& elementName);

// Appends the node and everything below it (for a document, its children) to out, without an XML
// declaration. False, with a reason in error and out unchanged, when a text, attribute, comment or processing
// instruction holds a character that XML 1.0 does not allow.
bool serialise(const QDomNode& node, Layout layout, AttributeOrder order, QString& out, QString& error);

}  // namespace XmlSerialiser

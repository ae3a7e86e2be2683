#include "XmlSerialiser.h"

#include <algorithm>
#include <vector>

#include <QDomAttr>
#include <QDomElement>
#include <QDomNamedNodeMap>
#include <QDomProcessingInstruction>
#include <QXmlStreamWriter>

namespace XmlSerialiser {

namespace {

// XML 1.0 Char: tab, line feed, carriage return, and the code points from U+0020 except the surrogates and
// U+FFFE/U+FFFF; a surrogate is allowed only as half of a well-formed pair.
bool isXmlText(const QString& text, QString& error) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        bool ok = c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c < 0xD800) || (c >= 0xE000 && c < 0xFFFE);
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && QChar::isLowSurrogate(text.at(i + 1).unicode())) {
            ok = true;
            ++i;
        }
        if (!ok) {
            error = QStringLiteral("character U+%1 cannot be written in XML").arg(c, 4, 16, QChar(u'0'));
            return false;
        }
    }
    return true;
}

class TreeWriter {
public:
    TreeWriter(QString& out, Layout layout, AttributeOrder order) : m_writer(&out), m_order(order) {
        m_writer.setAutoFormatting(layout == Layout::Indented);
        m_writer.setAutoFormattingIndent(1);
    }

    bool write(const QDomNode& node) {
        switch (node.nodeType()) {
            case QDomNode::DocumentNode:
            case QDomNode::DocumentFragmentNode: return writeChildren(node);
            case QDomNode::ElementNode: return writeElement(node.toElement());
            case QDomNode::CDATASectionNode: return writeText(node.nodeValue(), true);
            case QDomNode::TextNode: return writeText(node.nodeValue(), false);
            case QDomNode::CommentNode:
                if (!isXmlText(node.nodeValue(), m_error)) return false;
                m_writer.writeComment(node.nodeValue());
                return true;
            case QDomNode::ProcessingInstructionNode: {
                const QDomProcessingInstruction pi = node.toProcessingInstruction();
                if (!isXmlText(pi.data(), m_error)) return false;
                m_writer.writeProcessingInstruction(pi.target(), pi.data());
                return true;
            }
            default: return true;  // declarations and entity references have no place in our documents
        }
    }

    const QString& error() const { return m_error; }

private:
    bool writeChildren(const QDomNode& node) {
        for (QDomNode child = node.firstChild(); !child.isNull(); child = child.nextSibling()) {
            if (!write(child)) return false;
        }
        return true;
    }

    bool writeElement(const QDomElement& element) {
        m_writer.writeStartElement(element.tagName());
        for (const QDomAttr& attribute : orderedAttributes(element)) {
            if (!isXmlText(attribute.value(), m_error)) return false;
            m_writer.writeAttribute(attribute.name(), attribute.value());
        }
        if (!writeChildren(element)) return false;
        m_writer.writeEndElement();
        return true;
    }

    std::vector<QDomAttr> orderedAttributes(const QDomElement& element) const {
        const QDomNamedNodeMap map = element.attributes();
        std::vector<QDomAttr> attributes;
        for (int i = 0; i < map.count(); ++i) attributes.push_back(map.item(i).toAttr());
        const QStringList* known = m_order != nullptr ? m_order(element.tagName()) : nullptr;
        const qsizetype unlisted = known != nullptr ? known->size() : 0;
        const auto rank = [known, unlisted](const QDomAttr& attribute) {
            const qsizetype index = known != nullptr ? known->indexOf(attribute.name()) : -1;
            return index < 0 ? unlisted : index;
        };
        std::sort(attributes.begin(), attributes.end(), [&rank](const QDomAttr& a, const QDomAttr& b) {
            const qsizetype ra = rank(a);
            const qsizetype rb = rank(b);
            return ra != rb ? ra < rb : a.name() < b.name();
        });
        return attributes;
    }

    // A carriage return inside character data would come back as a line feed (XML line-end normalisation), so
    // it goes out as a character reference. That is possible in character data only, not in a CDATA section,
    // and a parser drops a run of character data that is only white space: text with a carriage return and
    // something else besides goes out as character data; text of white space alone keeps the form asked for.
    bool writeText(const QString& text, bool asCDATA) {
        if (!isXmlText(text, m_error)) return false;
        const bool keepsCarriageReturns =
            text.contains(u'\r') && std::any_of(text.begin(), text.end(), [](QChar c) { return !c.isSpace(); });
        if (keepsCarriageReturns) {
            const QStringList pieces = text.split(u'\r');
            for (qsizetype i = 0; i < pieces.size(); ++i) {
                if (i > 0) m_writer.writeEntityReference(QStringLiteral("#13"));
                if (!pieces[i].isEmpty()) m_writer.writeCharacters(pieces[i]);
            }
        } else if (asCDATA) {
            m_writer.writeCDATA(text);
        } else {
            m_writer.writeCharacters(text);
        }
        return true;
    }

    QXmlStreamWriter m_writer;
    AttributeOrder m_order;
    QString m_error;
};

}  // namespace

bool serialise(const QDomNode& node, Layout layout, AttributeOrder order, QString& out, QString& error) {
    QString text;
    TreeWriter writer(text, layout, order);
    if (!writer.write(node)) {
        error = writer.error();
        return false;
    }
    // The writer opens an indented document with a line break; the text is to follow the declaration directly.
    if (layout == Layout::Indented && text.startsWith(u'\n')) text.remove(0, 1);
    out += text;
    return true;
}

}  // namespace XmlSerialiser

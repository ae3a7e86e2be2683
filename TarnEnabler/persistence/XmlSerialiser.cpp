#include "XmlSerialiser.h"

#include <algorithm>
#include <vector>

#include <QDomAttr>
#include <QDomElement>
#include <QDomNamedNodeMap>
#include <QDomProcessingInstruction>

#include "TarnXMLEscapeQt.h"

namespace XmlSerialiser {

namespace {

// XML 1.0 Char: tab, line feed, carriage return, and the code points from U+0020 except the surrogates and
// U+FFFE/U+FFFF; a surrogate is allowed only as half of a well-formed pair.
bool isXmlText(QStringView text, QString& error) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c >= 0x20 && c < 0xD800) continue;  // the common case first
        bool ok = c == 0x9 || c == 0xA || c == 0xD || (c >= 0xE000 && c < 0xFFFE);
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode())) {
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

// Writes the tree straight into the text, in the layout of Qt's stream writer (one line per element and one
// space of indentation per level when indented; an element without content closed as an empty tag), but
// without its per-token temporary strings.
class TreeWriter {
public:
    TreeWriter(QString& out, Layout layout, AttributeOrder order)
        : m_out(out), m_indented(layout == Layout::Indented), m_order(order) {}

    bool write(const QDomNode& node) {
        switch (node.nodeType()) {
            case QDomNode::DocumentNode:
            case QDomNode::DocumentFragmentNode: return writeChildren(node);
            case QDomNode::ElementNode: return writeElement(node.toElement());
            case QDomNode::CDATASectionNode: return writeText(node.nodeValue(), true);
            case QDomNode::TextNode: return writeText(node.nodeValue(), false);
            case QDomNode::CommentNode: {
                const QString text = node.nodeValue();
                if (!isXmlText(text, m_error)) return false;
                openOwnLine();
                m_out.append(QLatin1StringView("<!--")).append(text).append(QLatin1StringView("-->"));
                return true;
            }
            case QDomNode::ProcessingInstructionNode: {
                const QDomProcessingInstruction pi = node.toProcessingInstruction();
                const QString data = pi.data();
                if (!isXmlText(data, m_error)) return false;
                if (!closeStartTag() && m_indented) indent(m_depth);
                m_out.append(QLatin1StringView("<?")).append(pi.target());
                if (!data.isNull()) m_out.append(u' ').append(data);
                m_out.append(QLatin1StringView("?>"));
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
        const QString name = element.tagName();
        if (!closeStartTag() && m_indented) indent(m_depth);
        m_out.append(u'<').append(name);
        m_inStartTag = m_lastWasStartTag = true;
        ++m_depth;
        if (!writeAttributes(element, name) || !writeChildren(element)) return false;
        --m_depth;
        if (m_inStartTag) {
            // Nothing was written inside: an empty tag.
            m_out.append(QLatin1StringView("/>"));
            m_inStartTag = m_lastWasStartTag = false;
            return true;
        }
        if (!closeStartTag() && !m_lastWasStartTag && m_indented) indent(m_depth);
        m_lastWasStartTag = false;
        m_out.append(QLatin1StringView("</")).append(name).append(u'>');
        return true;
    }

    // The attributes the caller's order names, in that order, then any others in name order.
    bool writeAttributes(const QDomElement& element, const QString& name) {
        const QDomNamedNodeMap attributes = element.attributes();
        const int count = attributes.count();
        if (count == 0) return true;
        const QStringList* known = m_order != nullptr ? m_order(name) : nullptr;
        int written = 0;
        if (known != nullptr) {
            for (const QString& attributeName : *known) {
                const QDomNode attribute = attributes.namedItem(attributeName);
                if (attribute.isNull()) continue;
                if (!writeAttribute(attributeName, attribute.nodeValue())) return false;
                ++written;
            }
        }
        if (written == count) return true;
        std::vector<QDomAttr> others;
        for (int i = 0; i < count; ++i) {
            QDomAttr attribute = attributes.item(i).toAttr();
            if (known == nullptr || !known->contains(attribute.name())) others.push_back(std::move(attribute));
        }
        std::sort(others.begin(), others.end(),
                  [](const QDomAttr& a, const QDomAttr& b) { return a.name() < b.name(); });
        for (const QDomAttr& attribute : others) {
            if (!writeAttribute(attribute.name(), attribute.value())) return false;
        }
        return true;
    }

    bool writeAttribute(const QString& name, const QString& value) {
        if (!isXmlText(value, m_error)) return false;
        m_out.append(u' ').append(name).append(QLatin1StringView("=\""));
        TarnXMLAppendEscaped(m_out, value, TarnXMLPlace::Attribute);
        m_out.append(u'"');
        return true;
    }

    // A carriage return inside character data would come back as a line feed (XML line-end normalisation), so
    // it goes out as a character reference. That is possible in character data only, not in a CDATA section,
    // and a parser drops a run of character data that is only white space: text with a carriage return and
    // something else besides goes out as character data; text of white space alone keeps the form asked for.
    bool writeText(const QString& text, bool asCDATA) {
        if (!isXmlText(text, m_error)) return false;
        closeStartTag(true);
        const bool keepsCarriageReturns =
            text.contains(u'\r') && std::any_of(text.begin(), text.end(), [](QChar c) { return !c.isSpace(); });
        if (keepsCarriageReturns) {
            qsizetype from = 0;
            for (qsizetype at = text.indexOf(u'\r'); at >= 0; at = text.indexOf(u'\r', from)) {
                TarnXMLAppendEscaped(m_out, QStringView(text).sliced(from, at - from), TarnXMLPlace::Text);
                m_out.append(QLatin1StringView("&#13;"));
                from = at + 1;
            }
            TarnXMLAppendEscaped(m_out, QStringView(text).sliced(from), TarnXMLPlace::Text);
        } else if (asCDATA) {
            m_out.append(QLatin1StringView("<![CDATA["));
            TarnXMLAppendCDATA(m_out, text);
            m_out.append(QLatin1StringView("]]>"));
        } else {
            TarnXMLAppendEscaped(m_out, text, TarnXMLPlace::Text);
        }
        return true;
    }

    // Ends an open start tag; true when content was written since the last tag, so no line break is due.
    bool closeStartTag(bool content = false) {
        const bool hadContent = m_wroteContent;
        m_wroteContent = content;
        if (m_inStartTag) {
            m_out.append(u'>');
            m_inStartTag = false;
        }
        return hadContent;
    }

    // A comment starts a line of its own, as an element does.
    void openOwnLine() {
        if (!closeStartTag() && m_indented) indent(m_depth);
        m_inStartTag = m_lastWasStartTag = false;
    }

    void indent(int level) {
        m_out.append(u'\n');
        for (int i = 0; i < level; ++i) m_out.append(u' ');
    }

    QString& m_out;
    const bool m_indented;
    AttributeOrder m_order;
    int m_depth = 0;
    bool m_inStartTag = false;
    bool m_lastWasStartTag = false;
    bool m_wroteContent = false;
    QString m_error;
};

}  // namespace

bool serialise(const QDomNode& node, Layout layout, AttributeOrder order, QString& out, QString& error) {
    const qsizetype before = out.size();
    TreeWriter writer(out, layout, order);
    if (!writer.write(node)) {
        out.truncate(before);
        error = writer.error();
        return false;
    }
    // An indented document opens with a line break; the text is to follow the declaration directly.
    if (layout == Layout::Indented && out.size() > before && out.at(before) == u'\n') out.remove(before, 1);
    return true;
}

}  // namespace XmlSerialiser

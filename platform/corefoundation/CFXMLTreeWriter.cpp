// Writing a CFXMLTree back to XML text, node by node as it was read.
#include <QString>

#include "CFArray.h"
#include "CFDictionary.h"
#include "CFStringInternal.h"
#include "CFValuesInternal.h"
#include "CFXMLInternal.h"
#include "CFXMLParser.h"
#include "TarnXMLEscapeQt.h"

namespace {

// Collects the text of a tree by mutual recursion: write() picks the form for a node's type, and
// elements and the document go on through writeChildren(). A false result travels straight up and
// leaves partial text behind, which must not be used.
class TreeWriter {
public:
    // False when the tree nests deeper than the parser would read.
    bool write(const __CFTree* tree, int depth) {
        const __CFXMLNode* node = cfsim::as<__CFXMLNode>(tree->content);
        // A tree that carries no XML node is passed over with its children, and the rest is still
        // written.
        if (node == nullptr) return true;
        const QString text = cfsim::text(node->string);
        switch (node->type) {
        case kCFXMLNodeTypeDocument:
            // The document is not a level of its own, so the root element is written at the same
            // depth, 0.
            return writeChildren(tree, depth);
        case kCFXMLNodeTypeElement:
            return writeElement(tree, *node, text, depth);
        case kCFXMLNodeTypeText:
            TarnXMLAppendEscaped(m_out, text, TarnXMLPlace::Text);
            return true;
        case kCFXMLNodeTypeWhitespace:
            // Goes out unescaped, since a node of this type from the parser holds only blanks,
            // tabs and line ends.
            m_out += text;
            return true;
        case kCFXMLNodeTypeCDATASection:
            m_out += QStringLiteral("<![CDATA[");
            TarnXMLAppendCDATA(m_out, text);
            m_out += QStringLiteral("]]>");
            return true;
        case kCFXMLNodeTypeComment:
            m_out += QStringLiteral("<!--") + text + QStringLiteral("-->");
            return true;
        case kCFXMLNodeTypeProcessingInstruction: {
            const QString data = cfsim::text(node->instruction.dataString);
            // The separating space appears only when there is data: "<?a?>" but "<?a b?>".
            m_out += QStringLiteral("<?") + text + (data.isEmpty() ? QString() : QStringLiteral(" ") + data) + QStringLiteral("?>");
            return true;
        }
        case kCFXMLNodeTypeEntityReference:
            m_out += QStringLiteral("&") + text + QStringLiteral(";");
            return true;
        default:
            return true;  // declarations are never read, so none is written
        }
    }

    const QString& text() const { return m_out; }

private:
    bool writeChildren(const __CFTree* tree, int depth) {
        for (const __CFTree* child : tree->children)
            if (!write(child, depth)) return false;
        return true;
    }

    bool writeElement(const __CFTree* tree, const __CFXMLNode& node, const QString& name, int depth) {
        // Depth counts the enclosing elements, so 0 to 63 are written: the same 64 levels the
        // reader accepts. The test also bounds the recursion through elements.
        if (depth >= cfsim::kMaxXMLDepth) return false;
        m_out += QStringLiteral("<") + name;
        const CFArrayRef order = node.element.attributeOrder;
        // The array decides which attributes are written and in what order; the dictionary only
        // supplies their values.
        for (CFIndex i = 0; i < CFArrayGetCount(order); ++i) {
            const auto key = static_cast<CFStringRef>(CFArrayGetValueAtIndex(order, i));
            const auto value = static_cast<CFStringRef>(CFDictionaryGetValue(node.element.attributes, key));
            m_out += QStringLiteral(" ") + cfsim::text(key) + QStringLiteral("=\"");
            TarnXMLAppendEscaped(m_out, cfsim::text(value), TarnXMLPlace::Attribute);
            m_out += QStringLiteral("\"");
        }
        // The flag alone is not enough: children added after parsing leave it true, and trusting
        // it would drop them.
        if (tree->children.empty() && node.element.isEmpty) {
            m_out += QStringLiteral("/>");
            return true;
        }
        m_out += QStringLiteral(">");
        if (!writeChildren(tree, depth + 1)) return false;
        m_out += QStringLiteral("</") + name + QStringLiteral(">");
        return true;
    }

    QString m_out;
};

}  // namespace

// Any XML tree may be passed, not only a document; an element alone gives just its own markup. The
// caller owns the data returned.
CFDataRef CFXMLTreeCreateXMLData(CFAllocatorRef, CFXMLTreeRef xmlTree) {
    const __CFTree* tree = cfsim::as<__CFTree>(xmlTree);
    if (tree == nullptr) return nullptr;
    TreeWriter writer;
    if (!writer.write(tree, 0)) return nullptr;
    const QByteArray bytes = writer.text().toUtf8();
    return new __CFData(std::vector<UInt8>(bytes.begin(), bytes.end()));
}

// Parsing XML documents into CFXMLTree form with Qt's stream reader. The reader builds the tree as the tokens
// come and gives nothing back unless the whole document was read; every refusal says why and where.
#include <QByteArray>
#include <QXmlStreamReader>
#include <cstdio>
#include <memory>

#include "CFNumber.h"
#include "CFStringInternal.h"
#include "CFURLInternal.h"
#include "HostPath.h"
#include "CFValuesInternal.h"
#include "CFXMLInternal.h"
#include "CFXMLParser.h"

namespace {

// Lets a unique_ptr give back a CF reference instead of deleting the object; unique_ptr skips the
// call for null.
struct ReleaseCF {
    void operator()(const void* ref) const { CFRelease(ref); }
};
using OwnedTree = std::unique_ptr<__CFTree, ReleaseCF>;

// Line and column stay 0 for a refusal made before any parsing, such as a wrong node version.
struct Failure {
    QString description;
    qint64 line = 0;
    qint64 column = 0;
};

// Makes a node and its one-node tree; the tree owns the node.
__CFTree* newTree(CFXMLNodeTypeCode type, const QString* text, const void* info = nullptr) {
    // The node takes its own reference to the string, so the one from createString is dropped at
    // once. The node's creation reference, by contrast, passes to the tree, which does not retain
    // again; releasing the node here would leave the tree with a dangling pointer. info is copied
    // during the call and may live on the caller's stack.
    CFStringRef string = text == nullptr ? nullptr : cfsim::createString(*text);
    CFXMLNodeRef node = CFXMLNodeCreate(nullptr, type, string, info, kCFXMLNodeCurrentVersion);
    if (string != nullptr) CFRelease(string);
    auto* tree = new __CFTree(node);
    return tree;
}

// Appending retains the child, so its creation reference is dropped and the parent becomes the
// sole owner. The raw pointer stays usable as long as the parent lives, which m_open relies on.
void adopt(__CFTree* parent, __CFTree* child) {
    CFTreeAppendChild(parent, child);
    CFRelease(child);
}

// Reads one document, once. read() pulls tokens and handle() turns each into nodes under the
// innermost open element. Ordinary text collects in m_text until markup ends it, and white space
// outside the root is cut from m_text8 by position.
class TreeReader {
public:
    TreeReader(const QByteArray& bytes, CFURLRef source) : m_xml(bytes), m_source(source) {
        // Names keep their prefixes as written, and xmlns declarations arrive as ordinary
        // attributes, so both can be written back.
        m_xml.setNamespaceProcessing(false);
        // Qt reports no white space outside the root element; it is taken from the text itself, which for
        // a UTF-8 document (all of this system's) lines up with the reader's character offsets.
        m_text8 = QString::fromUtf8(bytes);
        if (m_text8.startsWith(QChar(0xFEFF))) m_text8.remove(0, 1);
    }

    // The document tree, or null with failure() set.
    __CFTree* read() {
        CFXMLDocumentInfo info{m_source, kCFStringEncodingUTF8};
        // The document owns every adopted node below it, so an early return releases the whole
        // partial tree.
        OwnedTree document(newTree(kCFXMLNodeTypeDocument, nullptr, &info));
        // The document stays at the bottom of the stack, so a size of 1 means the reader is
        // outside the root element.
        m_open.push_back(document.get());
        while (!m_xml.atEnd()) {
            const QXmlStreamReader::TokenType token = m_xml.readNext();
            // This must run before handle(): the white space has to be appended ahead of the
            // token's own node, and a root start tag would already have changed the stack.
            if (m_open.size() == 1) addOuterWhitespace(token);
            if (!handle(token)) return nullptr;
            // Taken after handle(), so the root's end tag, which has just been popped, counts as
            // outer markup, while its start tag does not.
            if (m_open.size() == 1) m_outerEnd = m_xml.characterOffset();
            // Without a declaration the reader has looked ahead by the time it reports the document's start.
            if (token == QXmlStreamReader::StartDocument && m_xml.documentVersion().isEmpty()) m_outerEnd = 0;
        }
        // An Invalid token already fails in handle(); this covers an error still set when the loop
        // ends.
        if (m_xml.hasError()) return fail(m_xml.errorString());
        flushText();
        // Passes the creation reference on to the caller.
        return document.release();
    }

    const Failure& failure() const { return m_failure; }

private:
    // Takes the position from the reader, so it must be called while the reader still stands at
    // the offending token. The null result lets read() fail and return in one statement.
    std::nullptr_t fail(const QString& what) {
        m_failure = Failure{what, m_xml.lineNumber(), m_xml.columnNumber()};
        return nullptr;
    }

    __CFTree* current() const { return m_open.back(); }

    // False means that failure is set and reading must stop. Cases that add a sibling or close an
    // element flush the pending text first; otherwise it would land after the new node or in the
    // wrong parent.
    bool handle(QXmlStreamReader::TokenType token) {
        switch (token) {
        case QXmlStreamReader::StartDocument:
            addDeclaration();
            return true;
        case QXmlStreamReader::DTD:
            fail(QStringLiteral("document type declarations are not accepted"));
            return false;
        case QXmlStreamReader::StartElement:
            return startElement();
        case QXmlStreamReader::EndElement:
            flushText();
            // The flush above has already turned any text into a child, so "<a>x</a>" is not
            // marked while "<a></a>" is. Casting away const is possible because the node was
            // created non-const by this reader and has not been handed out yet.
            if (current()->children.empty()) const_cast<__CFXMLNode*>(CFXMLTreeGetNode(current()))->element.isEmpty = true;
            m_open.pop_back();
            return true;
        case QXmlStreamReader::Characters:
            if (m_open.size() == 1) return true;  // white space outside the root element: taken above
            // CDATA ends the run of text around it: "a<![CDATA[b]]>c" becomes three siblings,
            // text, CDATA and text.
            if (m_xml.isCDATA()) {
                flushText();
                const QString text = m_xml.text().toString();
                adopt(current(), newTree(kCFXMLNodeTypeCDATASection, &text));
            } else {
                // The reader may deliver one run of text in several tokens, so pieces are joined
                // until the next markup.
                m_text += m_xml.text();
            }
            return true;
        case QXmlStreamReader::Comment: {
            flushText();
            const QString text = m_xml.text().toString();
            adopt(current(), newTree(kCFXMLNodeTypeComment, &text));
            return true;
        }
        case QXmlStreamReader::ProcessingInstruction: {
            flushText();
            const QString target = m_xml.processingInstructionTarget().toString();
            CFXMLProcessingInstructionInfo info{cfsim::createString(m_xml.processingInstructionData().toString())};
            adopt(current(), newTree(kCFXMLNodeTypeProcessingInstruction, &target, &info));
            CFRelease(info.dataString);
            return true;
        }
        case QXmlStreamReader::EntityReference:
            fail(QStringLiteral("undeclared entity &%1;").arg(m_xml.name()));
            return false;
        case QXmlStreamReader::Invalid:
            fail(m_xml.errorString());
            return false;
        default:
            return true;
        }
    }

    // White space between the pieces of markup outside the root element, when the document is UTF-8.
    void addOuterWhitespace(QXmlStreamReader::TokenType token) {
        if (token != QXmlStreamReader::StartElement && token != QXmlStreamReader::Comment &&
            token != QXmlStreamReader::ProcessingInstruction && token != QXmlStreamReader::EndDocument)
            return;
        // m_text8 was decoded as UTF-8, so for another declared encoding its positions need not
        // match the reader's; the outer white space is then left out.
        if (m_xml.documentEncoding().compare(u"utf-8", Qt::CaseInsensitive) != 0 && !m_xml.documentEncoding().isEmpty())
            return;
        // No markup closes the last gap, so at the end of the document it runs to the end of the
        // text.
        const qint64 end = token == QXmlStreamReader::EndDocument ? m_text8.size() : m_xml.characterOffset();
        // A negative m_outerEnd means no outer markup has been handled yet. Positions that do not
        // fit the text are skipped rather than used to cut it.
        if (m_outerEnd < 0 || end > m_text8.size() || end < m_outerEnd) return;
        // The reader's offset lies behind the token, so this stretch includes the token's markup
        // and only its leading blanks count. In "<a/>", a newline and "<!--x-->", it runs from 4
        // to 13 and gives one blank.
        const QStringView between = QStringView(m_text8).mid(m_outerEnd, end - m_outerEnd);
        qsizetype n = 0;
        while (n < between.size() && (between[n] == u' ' || between[n] == u'\t' || between[n] == u'\n' || between[n] == u'\r'))
            ++n;
        if (n == 0) return;
        const QString blank = between.first(n).toString();
        adopt(current(), newTree(kCFXMLNodeTypeWhitespace, &blank));
    }

    // The XML declaration, when the document has one, as the processing instruction "xml".
    void addDeclaration() {
        // The start of the document is reported with or without a declaration; an empty version
        // tells that there was none. The text is rebuilt from the parsed values, so single quotes
        // come back as double ones.
        if (m_xml.documentVersion().isEmpty()) return;
        QString data = QStringLiteral("version=\"%1\"").arg(m_xml.documentVersion());
        if (!m_xml.documentEncoding().isEmpty()) data += QStringLiteral(" encoding=\"%1\"").arg(m_xml.documentEncoding());
        if (m_xml.isStandaloneDocument()) data += QStringLiteral(" standalone=\"yes\"");
        const QString name = QStringLiteral("xml");
        CFXMLProcessingInstructionInfo info{cfsim::createString(data)};
        adopt(current(), newTree(kCFXMLNodeTypeProcessingInstruction, &name, &info));
        CFRelease(info.dataString);
    }

    bool startElement() {
        flushText();
        // m_open also holds the document, so its size is one more than the open elements. The 64th
        // level arrives with size 64 and passes; the 65th arrives with size 65 and is refused,
        // before anything is allocated.
        if (static_cast<int>(m_open.size()) > cfsim::kMaxXMLDepth) {
            fail(QStringLiteral("elements nested deeper than %1 levels").arg(cfsim::kMaxXMLDepth));
            return false;
        }
        CFMutableDictionaryRef attributes =
            CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
        // The dictionary keeps no order, so the names are also listed as they come.
        CFMutableArrayRef order = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
        for (const QXmlStreamAttribute& attribute : m_xml.attributes()) {
            CFStringRef name = cfsim::createString(attribute.qualifiedName().toString());
            CFStringRef value = cfsim::createString(attribute.value().toString());
            CFDictionarySetValue(attributes, name, value);
            CFArrayAppendValue(order, name);
            CFRelease(name);
            CFRelease(value);
        }
        // Qt does not tell "<a/>" from "<a></a>"; the element is marked empty when its end tag shows it has no
        // content, which writes back to the same meaning.
        CFXMLElementInfo info{attributes, order, false, {}};
        const QString name = m_xml.qualifiedName().toString();
        __CFTree* element = newTree(kCFXMLNodeTypeElement, &name, &info);
        // The node holds its own references by now, so the local ones can go.
        CFRelease(attributes);
        CFRelease(order);
        // Adoption comes before the push, while current() is still the parent.
        adopt(current(), element);
        m_open.push_back(element);
        return true;
    }

    // Text between two pieces of markup becomes one node, whitespace when it holds nothing else.
    void flushText() {
        // Nothing pending adds no node, so callers may flush freely, but they must do so before
        // changing m_open.
        if (m_text.isEmpty()) return;
        bool blank = true;
        // Only XML's four white space characters count; a no-break space makes the node text.
        for (QChar c : m_text) blank = blank && (c == u' ' || c == u'\t' || c == u'\n' || c == u'\r');
        adopt(current(), newTree(blank ? kCFXMLNodeTypeWhitespace : kCFXMLNodeTypeText, &m_text));
        m_text.clear();
    }

    QXmlStreamReader m_xml;
    // Not retained here; the document node takes its own reference.
    CFURLRef m_source;
    std::vector<__CFTree*> m_open;  // the document, then each element not yet ended
    QString m_text;
    Failure m_failure;
    QString m_text8;        // the document as UTF-8 text
    qint64 m_outerEnd = -1; // where the last piece of markup outside the root element ended
};

// The dictionary retains its three values, so the local references are dropped. The caller owns
// the result.
CFDictionaryRef errorDictionary(const Failure& failure) {
    CFMutableDictionaryRef dict =
        CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    CFStringRef description = cfsim::createString(failure.description);
    const long line = static_cast<long>(failure.line);
    const long column = static_cast<long>(failure.column);
    CFNumberRef lineNumber = CFNumberCreate(nullptr, kCFNumberLongType, &line);
    CFNumberRef location = CFNumberCreate(nullptr, kCFNumberLongType, &column);
    CFDictionarySetValue(dict, kCFXMLTreeErrorDescription, description);
    CFDictionarySetValue(dict, kCFXMLTreeErrorLineNumber, lineNumber);
    CFDictionarySetValue(dict, kCFXMLTreeErrorLocation, location);
    CFRelease(description);
    CFRelease(lineNumber);
    CFRelease(location);
    return dict;
}

CFXMLTreeRef parse(const QByteArray& bytes, CFURLRef source, CFIndex version, CFDictionaryRef* errorDict) {
    // Cleared first, so after a success the caller finds null rather than an old value.
    if (errorDict != nullptr) *errorDict = nullptr;
    Failure failure;
    __CFTree* tree = nullptr;
    if (version != kCFXMLNodeCurrentVersion) {
        failure.description = QStringLiteral("node version %1 is not supported").arg(version);
    } else if (bytes.size() > cfsim::kMaxXMLBytes) {
        failure.description = QStringLiteral("document of %1 bytes is larger than %2").arg(bytes.size()).arg(cfsim::kMaxXMLBytes);
    } else {
        // A document of exactly 16777216 bytes still gets here; one byte more is refused above.
        TreeReader reader(bytes, source);
        tree = reader.read();
        failure = reader.failure();
    }
    if (tree == nullptr && errorDict != nullptr) *errorDict = errorDictionary(failure);
    return tree;
}

// The file's bytes, or false when it cannot be read or is larger than the parser takes.
bool readFile(const std::string& path, QByteArray& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return false;
    bytes.clear();
    char chunk[65536];
    bool ok = true;
    for (;;) {
        const std::size_t n = std::fread(chunk, 1, sizeof chunk, file);
        if (n > 0) bytes.append(chunk, static_cast<qsizetype>(n));
        // Stops an oversized file within one chunk of the limit. A file of exactly 16 MB fills 256
        // chunks and ends on an empty read; one more byte makes the 257th read fail the test.
        if (bytes.size() > cfsim::kMaxXMLBytes) ok = false;
        if (n < sizeof chunk || !ok) break;
    }
    // A short read means either the end of the file or an error, and only ferror tells them apart.
    // On false, bytes may hold part of the file.
    if (std::ferror(file)) ok = false;
    std::fclose(file);
    return ok;
}

}  // namespace

const CFStringRef kCFXMLTreeErrorDescription = CFSTR("kCFXMLTreeErrorDescription");
const CFStringRef kCFXMLTreeErrorLineNumber = CFSTR("kCFXMLTreeErrorLineNumber");
const CFStringRef kCFXMLTreeErrorLocation = CFSTR("kCFXMLTreeErrorLocation");

CFXMLTreeRef CFXMLTreeCreateFromDataWithError(CFAllocatorRef, CFDataRef xmlData, CFURLRef dataSource, CFOptionFlags,
                                              CFIndex versionOfNodes, CFDictionaryRef* errorDict) {
    const __CFData* data = cfsim::as<__CFData>(xmlData);
    if (data == nullptr) {
        if (errorDict != nullptr) *errorDict = errorDictionary(Failure{QStringLiteral("no data"), 0, 0});
        return nullptr;
    }
    // Wraps the data's bytes without copying them, so xmlData must stay alive until parse()
    // returns.
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data->bytes.data()),
                                                     static_cast<qsizetype>(data->bytes.size()));
    return parse(bytes, dataSource, versionOfNodes, errorDict);
}

CFXMLTreeRef CFXMLTreeCreateFromData(CFAllocatorRef allocator, CFDataRef xmlData, CFURLRef dataSource,
                                     CFOptionFlags parseOptions, CFIndex versionOfNodes) {
    return CFXMLTreeCreateFromDataWithError(allocator, xmlData, dataSource, parseOptions, versionOfNodes, nullptr);
}

CFXMLTreeRef CFXMLTreeCreateWithDataFromURL(CFAllocatorRef, CFURLRef dataSource, CFOptionFlags,
                                            CFIndex versionOfNodes) {
    const std::string path = cfsim::urlPath(dataSource);
    QByteArray bytes;
    // An unreadable or oversized file gives null with no reason, since this call has no error
    // dictionary.
    if (path.empty() || !readFile(platform::HostFilePath(path), bytes)) return nullptr;
    return parse(bytes, dataSource, versionOfNodes, nullptr);
}

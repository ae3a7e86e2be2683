// Reading XML property lists with Qt's stream reader. Every fault (a truncated document, an unknown element, a
// misplaced key, a number that does not parse) ends the read with a message; nothing partial is returned.
#include <QByteArray>
#include <QXmlStreamReader>
#include <charconv>
#include <cmath>
#include <limits>

#include "CFCollectionsInternal.h"
#include "CFPropertyList.h"
#include "CFPropertyListLimits.h"
#include "CFStringInternal.h"
#include "CFValuesInternal.h"

namespace {

// Releases a CF object on scope exit unless handed on.
class Owned {
public:
    // Takes over a reference the caller already owns and does not retain it, so pass in only
    // results of create calls or of the read methods.
    explicit Owned(CFTypeRef ref = nullptr) : m_ref(ref) {}
    ~Owned() {
        if (m_ref != nullptr) CFRelease(m_ref);
    }
    // Two copies would each release the one reference.
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
    CFTypeRef get() const { return m_ref; }
    // Hands the reference on and empties the wrapper, so the destructor then releases nothing.
    CFTypeRef take() {
        CFTypeRef r = m_ref;
        m_ref = nullptr;
        return r;
    }

private:
    CFTypeRef m_ref;
};

// A recursive-descent reader over one forward-only token stream, good for a single read. The read
// methods share the stream's position, and a null from any of them means that fail() has stored
// the message, so callers just pass the null up.
class PlistReader {
public:
    explicit PlistReader(const QByteArray& bytes) : m_xml(bytes) {}

    CFPropertyListRef read() {
        if (!advance()) return nullptr;
        if (!m_xml.isStartElement() || m_xml.name() != u"plist") return fail("the root element is not <plist>");
        if (!advance()) return nullptr;
        // The second advance lands either on the start tag of the value or directly on </plist>.
        if (m_xml.isEndElement()) return fail("the <plist> element is empty");
        // The root value counts as level 1, so 128 nested levels pass and the 129th fails. The
        // wrapper releases the finished value if one of the checks below fails.
        Owned value(readValue(1));
        if (value.get() == nullptr) return nullptr;
        if (!advance()) return nullptr;
        if (!m_xml.isEndElement()) return fail("<plist> holds more than one value");
        while (!m_xml.atEnd()) m_xml.readNext();
        // The loop above reads on past </plist> so that the parser meets faults behind it, such as
        // a second root element. Without it they would go unnoticed.
        if (m_xml.hasError()) return fail(m_xml.errorString());
        return value.take();
    }

    const QString& error() const { return m_error; }

private:
    // Returning nullptr_t lets callers write "return fail(...)" whatever reference type they
    // return.
    std::nullptr_t fail(const QString& what) {
        // Only the first fault is kept, with the position where the reader stood at that moment.
        if (m_error.isEmpty())
            m_error = QStringLiteral("Malformed property list: %1 (line %2, column %3)")
                          .arg(what)
                          .arg(m_xml.lineNumber())
                          .arg(m_xml.columnNumber());
        return nullptr;
    }

    // Moves to the next start or end tag, skipping white space, comments and processing instructions.
    bool advance() {
        while (!m_xml.atEnd()) {
            switch (m_xml.readNext()) {
            case QXmlStreamReader::StartElement:
            case QXmlStreamReader::EndElement:
                return true;
            case QXmlStreamReader::Characters:
                // Indentation between tags arrives as character tokens too. Other text is a fault
                // here, since the content of text elements is consumed by readText.
                if (m_xml.isWhitespace()) continue;
                fail(QStringLiteral("unexpected text"));
                return false;
            case QXmlStreamReader::EndDocument:
                fail(QStringLiteral("unexpected end of document"));
                return false;
            case QXmlStreamReader::EntityReference:
                fail(QStringLiteral("undeclared entity &%1;").arg(m_xml.name()));
                return false;
            case QXmlStreamReader::Invalid:
                fail(m_xml.errorString());
                return false;
            default:
                continue;
            }
        }
        fail(m_xml.hasError() ? m_xml.errorString() : QStringLiteral("unexpected end of document"));
        return false;
    }

    // The text of the current element, which must hold no elements; the reader ends on its end tag. Entities
    // that the document does not declare (they could only come from an external DTD, which is never read) are
    // faults rather than silently dropped text.
    bool readText(QString& text) {
        text.clear();
        while (!m_xml.atEnd()) {
            switch (m_xml.readNext()) {
            case QXmlStreamReader::Characters:
                // The text can come in several tokens, so it is appended: "ab<!-- x -->cd" gives
                // "abcd".
                text += m_xml.text();
                continue;
            case QXmlStreamReader::EndElement:
                // A nested start tag ends the read with a fault, so the first end tag met is the
                // element's own. An empty element such as <string/> gives empty text.
                return true;
            case QXmlStreamReader::StartElement:
                fail(QStringLiteral("unexpected element <%1> in text").arg(m_xml.name()));
                return false;
            case QXmlStreamReader::EntityReference:
                fail(QStringLiteral("undeclared entity &%1;").arg(m_xml.name()));
                return false;
            case QXmlStreamReader::Invalid:
                fail(m_xml.errorString());
                return false;
            default:
                continue;  // comments and processing instructions
            }
        }
        fail(m_xml.hasError() ? m_xml.errorString() : QStringLiteral("unexpected end of document"));
        return false;
    }

    // The reader stands on a value's start tag; on success it ends on that value's end tag.
    CFTypeRef readValue(int depth) {
        // Checked before descending, so the recursion through readDict and readArray is bounded.
        if (depth > cfsim::kMaxPropertyListDepth) return fail(QStringLiteral("nesting is too deep"));
        const QStringView name = m_xml.name();
        if (name == u"dict") return readDict(depth);
        if (name == u"array") return readArray(depth);
        if (name == u"true" || name == u"false") {
            // The name is a view into the reader's buffer and is good only until the next token,
            // so the comparison comes before advance(). The tag is copied further down for the
            // same reason.
            const bool value = name == u"true";
            if (!advance()) return nullptr;
            if (!m_xml.isEndElement()) return fail(QStringLiteral("<true/> and <false/> hold nothing"));
            return value ? kCFBooleanTrue : kCFBooleanFalse;
        }
        const QString tag = name.toString();
        QString text;
        if (!readText(text)) return nullptr;
        // Strings keep their white space, while numbers are trimmed: "<integer> 5 </integer>"
        // reads as 5.
        if (tag == u"string") return cfsim::createString(text);
        if (tag == u"integer") return readInteger(text.trimmed());
        if (tag == u"real") return readReal(text.trimmed());
        if (tag == u"data") return readData(text);
        // Reached after the text was read, so an unknown element with a child element is reported
        // by readText as unexpected content instead.
        return fail(QStringLiteral("unsupported element <%1>").arg(tag));
    }

    CFTypeRef readDict(int depth) {
        Owned dict(CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks,
                                             &kCFTypeDictionaryValueCallBacks));
        for (;;) {
            if (!advance()) return nullptr;
            // Keys and values are consumed up to their own end tags, so an end tag here is that of
            // the dictionary. Earlier returns release the partly filled dictionary through its
            // wrapper.
            if (m_xml.isEndElement()) return dict.take();
            if (m_xml.name() != u"key") return fail(QStringLiteral("expected <key> in <dict>"));
            QString key;
            if (!readText(key)) return nullptr;
            if (!advance()) return nullptr;
            if (m_xml.isEndElement()) return fail(QStringLiteral("<key> without a value"));
            Owned value(readValue(depth + 1));
            if (value.get() == nullptr) return nullptr;
            Owned keyString(cfsim::createString(key));
            // Relies on the dictionary taking its own references, since both wrappers release
            // theirs when this pass ends. A repeated key takes the later value.
            CFDictionarySetValue(static_cast<CFMutableDictionaryRef>(cfsim::object(dict.get())), keyString.get(),
                                 value.get());
        }
    }

    CFTypeRef readArray(int depth) {
        Owned array(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
        for (;;) {
            if (!advance()) return nullptr;
            if (m_xml.isEndElement()) return array.take();
            // Elements sit one level below the array, and appending keeps document order.
            Owned value(readValue(depth + 1));
            if (value.get() == nullptr) return nullptr;
            CFArrayAppendValue(static_cast<CFMutableArrayRef>(cfsim::object(array.get())), value.get());
        }
    }

    // Decimal with an optional sign, or hexadecimal after "0x"; it must fit a signed 64-bit integer.
    CFTypeRef readInteger(const QString& text) {
        std::string s = text.toStdString();
        bool negative = false;
        std::size_t i = 0;
        // Records the sign and steps over it at once: "-12" sets negative and leaves i at 1.
        if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
        int base = 10;
        // At least one character must follow the prefix. "0x1F" gives 31, while a bare "0x" stays
        // decimal and fails because parsing stops at the x.
        if (s.size() - i > 2 && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) base = 16, i += 2;
        std::uint64_t magnitude = 0;
        const char* first = s.data() + i;
        const char* last = s.data() + s.size();
        auto [end, ec] = std::from_chars(first, last, magnitude, base);
        // Rejects text without digits ("" or "-"), a magnitude beyond 64 bits and trailing
        // characters ("12a"). A second sign fails too, since an unsigned parse accepts none.
        if (first == last || ec != std::errc() || end != last)
            return fail(QStringLiteral("<integer> \"%1\" is not a 64-bit integer").arg(text));
        constexpr std::uint64_t kMaxPositive = std::numeric_limits<std::int64_t>::max();
        // The negative range reaches one further: 9223372036854775808 is accepted only with a
        // minus sign.
        if (magnitude > kMaxPositive + (negative ? 1 : 0))
            return fail(QStringLiteral("<integer> \"%1\" is not a 64-bit integer").arg(text));
        // The negation is done unsigned, where it wraps instead of overflowing. A magnitude of
        // 2^63 stays 2^63 and converts to the lowest 64-bit value.
        const std::int64_t value =
            negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
        return new __CFNumber(value);
    }

    CFTypeRef readReal(const QString& text) {
        const QString lower = text.toLower();
        // The special spellings are matched first, in any letter case. They include the "nan",
        // "+infinity" and "-infinity" that the writer puts out.
        if (lower == u"nan") return new __CFNumber(std::nan(""));
        if (lower == u"inf" || lower == u"+inf" || lower == u"infinity" || lower == u"+infinity")
            return new __CFNumber(std::numeric_limits<double>::infinity());
        if (lower == u"-inf" || lower == u"-infinity") return new __CFNumber(-std::numeric_limits<double>::infinity());
        bool ok = false;
        // This conversion ignores the user's locale, so the decimal separator is a point. Empty
        // text fails.
        const double value = text.toDouble(&ok);
        if (!ok) return fail(QStringLiteral("<real> \"%1\" is not a number").arg(text));
        return new __CFNumber(value);
    }

    CFTypeRef readData(const QString& text) {
        QByteArray base64;
        // Line breaks and indentation inside the data are dropped. A non-ASCII character becomes
        // '!', which is not in the Base64 alphabet, so decoding fails. Cut down to a byte, U+0141
        // would pass as the letter A.
        for (QChar c : text)
            if (!c.isSpace()) base64.append(static_cast<char>(c.unicode() < 0x80 ? c.unicode() : '!'));
        // By default the decoder skips invalid characters; this option makes it report them.
        auto decoded = QByteArray::fromBase64Encoding(base64, QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded) return fail(QStringLiteral("<data> is not valid Base64"));
        const QByteArray& bytes = *decoded;
        return new __CFData(std::vector<UInt8>(bytes.begin(), bytes.end()));
    }

    QXmlStreamReader m_xml;
    // Stays empty until the first fault.
    QString m_error;
};

}  // namespace

CFPropertyListRef CFPropertyListCreateFromXMLData(CFAllocatorRef, CFDataRef xmlData, CFOptionFlags,
                                                  CFStringRef* errorString) {
    // Cleared first, so that after a success the caller finds null and has nothing to release.
    if (errorString != nullptr) *errorString = nullptr;
    const __CFData* data = cfsim::as<__CFData>(xmlData);
    // Stands only when there is no data object. Otherwise the reader's own message replaces it,
    // also for data of zero length.
    QString error = QStringLiteral("Malformed property list: no data");
    CFPropertyListRef result = nullptr;
    if (data != nullptr) {
        PlistReader reader(QByteArray(reinterpret_cast<const char*>(data->bytes.data()),
                                      static_cast<qsizetype>(data->bytes.size())));
        result = reader.read();
        error = reader.error();
    }
    if (result == nullptr && errorString != nullptr) *errorString = cfsim::createString(error);
    return result;
}

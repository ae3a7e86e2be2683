// Writing XML property lists with Qt's stream writer, indented with tabs as the Mac writes them.
#include <QByteArray>
#include <QLocale>
#include <QStringList>
#include <QXmlStreamWriter>
#include <cmath>

#include "CFCollectionsInternal.h"
#include "CFPropertyList.h"
#include "CFPropertyListLimits.h"
#include "CFStringInternal.h"
#include "CFValuesInternal.h"

namespace {

// XML 1.0 characters: tab, line feed, carriage return, and everything from U+0020 except unpaired surrogates,
// U+FFFE and U+FFFF.
bool isXmlText(const QString& text) {
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < 0x20 && c != 0x09 && c != 0x0A && c != 0x0D) return false;
        if (c == 0xFFFE || c == 0xFFFF) return false;
        // A valid pair is checked and skipped as one: D83D DE00 passes, while D83D alone or at the
        // end of the text fails.
        if (QChar::isHighSurrogate(c)) {
            if (i + 1 >= n || !text.at(i + 1).isLowSurrogate()) return false;
            ++i;
        } else if (QChar::isLowSurrogate(c)) {
            return false;
        }
    }
    return true;
}

// XML readers turn a raw carriage return into a line feed, so carriage returns go out as character references.
void writeTextElement(QXmlStreamWriter& w, const QString& tag, const QString& text) {
    if (!text.contains(QChar(u'\r'))) {
        w.writeTextElement(tag, text);
        return;
    }
    w.writeStartElement(tag);
    // "a\rb" splits into "a" and "b" and is written as a&#13;b. A carriage return at either end
    // leaves an empty piece there, so the number of references still matches.
    const QStringList pieces = text.split(QChar(u'\r'));
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        if (i > 0) w.writeEntityReference(QStringLiteral("#13"));
        if (!pieces[i].isEmpty()) w.writeCharacters(pieces[i]);
    }
    w.writeEndElement();
}

// The spellings are ones that the reader's readReal accepts.
QString realText(double d) {
    if (std::isnan(d)) return QStringLiteral("nan");
    if (std::isinf(d)) return d > 0 ? QStringLiteral("+infinity") : QStringLiteral("-infinity");
    // The fewest digits that read back as the same double, so 0.1 is written as "0.1".
    return QString::number(d, 'g', QLocale::FloatingPointShortest);
}

// Writes one value and recurses into containers. On false the output may hold unclosed elements,
// so the caller must discard it all.
bool writeValue(QXmlStreamWriter& w, CFTypeRef value, int depth) {
    // The null test must precede the type query. The depth limit is the reader's own, and it also
    // ends the recursion when a container holds itself.
    if (value == nullptr || depth > cfsim::kMaxPropertyListDepth) return false;
    switch (CFGetTypeID(value)) {
    case cfsim::kStringTypeID: {
        const QString& text = static_cast<const __CFString*>(value)->text;
        if (!isXmlText(text)) return false;
        writeTextElement(w, QStringLiteral("string"), text);
        return true;
    }
    case cfsim::kNumberTypeID: {
        const auto* n = static_cast<const __CFNumber*>(value);
        // The stored kind picks the element, not the value: a floating 2.0 goes out as
        // <real>2</real> and stays a real when read back.
        if (n->isFloat)
            w.writeTextElement(QStringLiteral("real"), realText(n->real));
        else
            w.writeTextElement(QStringLiteral("integer"), QString::number(n->integer));
        return true;
    }
    case cfsim::kBooleanTypeID:
        w.writeEmptyElement(static_cast<const __CFBoolean*>(value)->value ? QStringLiteral("true")
                                                                          : QStringLiteral("false"));
        return true;
    case cfsim::kDataTypeID: {
        const auto& bytes = static_cast<const __CFData*>(value)->bytes;
        const QByteArray raw(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
        // Base64 is plain ASCII, so the Latin-1 conversion loses nothing.
        w.writeTextElement(QStringLiteral("data"), QString::fromLatin1(raw.toBase64()));
        return true;
    }
    case cfsim::kArrayTypeID: {
        w.writeStartElement(QStringLiteral("array"));
        // One element that cannot be written fails the whole array, and with it the whole
        // document.
        for (const void* element : static_cast<const __CFArray*>(value)->values)
            if (!writeValue(w, element, depth + 1)) return false;
        w.writeEndElement();
        return true;
    }
    case cfsim::kDictionaryTypeID: {
        w.writeStartElement(QStringLiteral("dict"));
        for (const auto& [key, element] : static_cast<const __CFDictionary*>(value)->entries) {
            // The type is checked before the cast below, which would otherwise treat another
            // object as a string.
            if (CFGetTypeID(key) != cfsim::kStringTypeID) return false;
            const QString& keyText = static_cast<const __CFString*>(key)->text;
            if (!isXmlText(keyText)) return false;
            writeTextElement(w, QStringLiteral("key"), keyText);
            if (!writeValue(w, element, depth + 1)) return false;
        }
        w.writeEndElement();
        return true;
    }
    default:
        return false;
    }
}

}  // namespace

CFDataRef CFPropertyListCreateXMLData(CFAllocatorRef, CFPropertyListRef propertyList) {
    // The value is written on its own so that it starts in the first column under <plist>, as on the Mac.
    QByteArray value;
    QXmlStreamWriter w(&value);
    w.setAutoFormatting(true);
    w.setAutoFormattingIndent(-1);  // one tab per level
    // Depth starts at 1 as in the reader. Nothing has been added to the final document yet, so a
    // failure just drops the partial buffer.
    if (!writeValue(w, propertyList, 1) || w.hasError()) return nullptr;

    QByteArray out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n";
    // Trimming removes line breaks that the formatting leaves at the ends, so exactly one stands
    // before </plist>. Text inside the value is not touched, since the value begins and ends with
    // a tag.
    out += value.trimmed();
    out += "\n</plist>\n";
    // The buffer is local, so the result depends on CFDataCreate copying the bytes.
    return CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(out.constData()), out.size());
}

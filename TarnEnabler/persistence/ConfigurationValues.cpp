/*
 * Converts between the document's attribute texts and the model's numbers, GUIDs, UUIDs, lists,
 * words and strings. Decimal and hexadecimal reading share one strict digit parser, whose failure
 * the callers turn into 0. Attribute lookup goes through presentValue, which keeps an absent
 * attribute apart from an empty one by means of null and non-null strings.
 */
#include "ConfigurationValues.h"

#include <QDomAttr>
#include <QStringView>

#include "ITarnPlug.h"
#include "TarnPersistenceSchema.h"

namespace ConfigurationValues {

namespace {

// The value of one digit in base 10 or 16, or -1.
int digitValue(QChar c, unsigned base) {
    // Compares code units with the ASCII ranges, so digits of other scripts are refused, as are
    // signs and an "0x" prefix.
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9') return u - u'0';
    if (base == 16 && u >= u'a' && u <= u'f') return u - u'a' + 10;
    if (base == 16 && u >= u'A' && u <= u'F') return u - u'A' + 10;
    return -1;
}

// Parses the digits of one base with white space around them; false for an empty text, another character or
// a value above max.
bool parseDigits(QStringView text, unsigned base, UInt64 max, UInt64& value) {
    const QStringView digits = text.trimmed();
    if (digits.isEmpty()) return false;
    UInt64 result = 0;
    for (const QChar c : digits) {
        const int digit = digitValue(c, base);
        if (digit < 0) return false;
        // Tests before multiplying, so result can't wrap even when max is the largest UInt64. With
        // base 10 and max 4294967295, the text 4294967296 reaches result 429496729 with digit 6;
        // (max - 6) / 10 is 429496728, so it is refused. With a last digit of 5 the bound is
        // 429496729 and the number passes.
        if (result > (max - static_cast<UInt64>(digit)) / base) return false;
        result = result * base + static_cast<UInt64>(digit);
    }
    // Written only on success, so a caller's preset 0 survives a failed parse.
    value = result;
    return true;
}

UInt32 decimalOf(QStringView text) {
    UInt64 value = 0;
    return parseDigits(text, 10, 0xFFFFFFFFu, value) ? static_cast<UInt32>(value) : 0;
}

}  // namespace

QString decimal(UInt32 value) { return QString::number(value); }

UInt32 readDecimal(const QString& text) { return decimalOf(text); }

QString hexGuid(UInt64 guid) { return QString::number(guid, 16); }

UInt64 readHexGuid(const QString& text) {
    UInt64 value = 0;
    return parseDigits(text, 16, ~UInt64{0}, value) ? value : 0;
}

QString uuidText(const QUuid& uuid) { return uuid.toString(QUuid::WithBraces).toLower(); }

QUuid readUuid(const QString& text) { return QUuid::fromString(text); }

QString list(const std::vector<UInt32>& values) {
    QString text;
    for (const UInt32 value : values) {
        if (!text.isEmpty()) text.append(u',');
        text.append(decimal(value));
    }
    return text;
}

std::vector<UInt32> readList(const QString& text) {
    std::vector<UInt32> values;
    // Empty parts vanish but unreadable ones keep their place as 0: "1,,3" gives 1, 3, while
    // "1,x,3" gives 1, 0, 3.
    for (const QStringView item : QStringView(text).tokenize(u',', Qt::SkipEmptyParts)) {
        values.push_back(decimalOf(item));
    }
    return values;
}

QString plugTypeWord(UInt32 type) {
    switch (type) {
        case VelmorTarn::kPlugTypeMIDI: return g_strPlugTypeMIDI;
        case VelmorTarn::kPlugTypeAudio: return g_strPlugTypeAudio;
        case VelmorTarn::kPlugTypeWordClock: return g_strPlugTypeClock;
        default: return QString();
    }
}

UInt32 readPlugType(const QString& word) {
    if (word == g_strPlugTypeMIDI) return VelmorTarn::kPlugTypeMIDI;
    if (word == g_strPlugTypeAudio) return VelmorTarn::kPlugTypeAudio;
    if (word == g_strPlugTypeClock) return VelmorTarn::kPlugTypeWordClock;
    // Any unknown word ends here too, so a misspelt type can't be told from a void one.
    return VelmorTarn::kPlugTypeVoid;
}

QString directionWord(bool isDestination) { return isDestination ? g_strPlugDirectionIn : g_strPlugDirectionOut; }

bool readIsDestination(const QString& word) { return word == g_strPlugDirectionIn; }

QString fromModel(const std::string& text) { return QString::fromStdString(text); }

std::string toModel(const QString& text) {
    // Most values are ASCII: copied straight, without the intermediate UTF-8 byte array.
    std::string ascii(static_cast<std::size_t>(text.size()), '\0');
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        // The first character outside ASCII drops the partial copy and converts the whole text.
        // Below 0x80 one UTF-16 unit equals one UTF-8 byte, so both paths agree.
        if (c >= 0x80) return text.toStdString();
        ascii[static_cast<std::size_t>(i)] = static_cast<char>(c);
    }
    return ascii;
}

// A default QString() is null, whereas one made from "" is empty but not null; presentValue relies
// on that difference.
QString emptyValue() { return QString::fromLatin1(""); }

std::optional<QString> presentValue(const QDomElement& element, const QString& name) {
    if (element.isNull()) return std::nullopt;
    // One lookup for presence and value; the lookup is not const in Qt, so through a second handle.
    const QDomAttr attribute = QDomElement(element).attributeNode(name);
    if (attribute.isNull()) return std::nullopt;
    const QString value = attribute.value();
    // An empty value must stay distinguishable from an absent one.
    return value.isNull() ? emptyValue() : value;
}

QString valueOrNull(const QDomElement& element, const QString& name) {
    // An absent attribute becomes a null QString, a present empty one stays non-null, so test with
    // isNull(), as isEmpty() is true for both.
    return presentValue(element, name).value_or(QString());
}

}  // namespace ConfigurationValues

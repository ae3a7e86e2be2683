// The value forms of the configuration document: how numbers, GUIDs, UUIDs, lists, enumerated words and the
// model's 8-bit strings are written, and how they are read back. Reading never fails: a value that is absent or
// not of its form reads as the form's default.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <QDomElement>
#include <QString>
#include <QUuid>

#include "MacTypes.h"

namespace ConfigurationValues {

// An unsigned 32-bit number in decimal digits.
QString decimal(UInt32 value);
// Decimal digits with optional white space around them; 0 for anything else, an overflow included.
UInt32 readDecimal(const QString& text);

// A 64-bit GUID in lower-case hexadecimal without prefix or leading zeros.
QString hexGuid(UInt64 guid);
// Hexadecimal digits of either case, with optional white space around them; 0 for anything else.
UInt64 readHexGuid(const QString& text);

// "{", the 32 lower-case hex digits grouped 8-4-4-4-12, "}"; the null UUID as all zeros.
QString uuidText(const QUuid& uuid);
// A UUID with or without braces; the null UUID for anything else.
QUuid readUuid(const QString& text);

// Decimal numbers joined by ",", without spaces or a trailing comma; empty for an empty list.
QString list(const std::vector<UInt32>& values);
// Split at ","; each non-empty item read as decimal.
std::vector<UInt32> readList(const QString& text);

// The plug-type word of a type code: "audio", "midi", "clock", or empty for any other code.
QString plugTypeWord(UInt32 type);
// "audio" 0, "midi" 1, "clock" 0x1000; "void" and every other text 0xFFFFFFFF.
UInt32 readPlugType(const QString& word);
// "in" for a destination, "out" for a source.
QString directionWord(bool isDestination);
// Only "in" is a destination.
bool readIsDestination(const QString& word);

// The model's strings are UTF-8.
QString fromModel(const std::string& text);
std::string toModel(const QString& text);

// An empty text that is not null: the value of an attribute that is present and empty.
QString emptyValue();
// The value of an attribute that is present (an empty value stays an empty, non-null text), or nothing when
// the element is null or lacks it. Identifier links compare these: absent matches only absent.
std::optional<QString> presentValue(const QDomElement& element, const QString& name);
// The same as a QString that is null when the attribute is absent.
QString valueOrNull(const QDomElement& element, const QString& name);

}  // namespace ConfigurationValues

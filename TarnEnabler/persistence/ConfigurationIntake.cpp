#include "ConfigurationIntake.h"

#include <QByteArray>
#include <QString>

#include "ConfigurationCheck.h"
#include "Loader.h"
#include "Reader.h"

namespace {

std::string readerFault(const Reader& reader) {
    const std::string message = reader.getErrorMessage().toStdString();
    switch (reader.getError()) {
        case Reader::Error::NotXML: return "it is not well-formed XML: " + message;
        case Reader::Error::TooLarge: return "it is larger than any configuration";
        case Reader::Error::TooDeep:
        case Reader::Error::DocumentType:
        case Reader::Error::WrongRoot:
        case Reader::Error::UnsupportedVersion: return "it is not a configuration: " + message;
        case Reader::Error::None: break;
    }
    return "it is not a configuration";
}

}  // namespace

namespace ConfigurationIntake {

std::optional<std::string> read(const std::string& text, Reader& reader) {
    // XML has no NUL character, and a text cut at one (as any C string is) could still read as a whole
    // configuration that is not the one in the file.
    if (const std::size_t nul = text.find('\0'); nul != std::string::npos) {
        return "it holds a NUL character at byte " + std::to_string(nul) + ", which no configuration has";
    }
    // Bytes that are not UTF-8 are refused rather than read with replacement characters.
    QString decoded;
    if (!Loader::decodeUtf8(QByteArray::fromStdString(text), decoded)) return "it is not UTF-8 text";
    if (decoded.trimmed().isEmpty()) return "it is empty";
    if (!reader.read(decoded)) return readerFault(reader);
    return ConfigurationCheck::firstFault(reader.getConfiguration());
}

}  // namespace ConfigurationIntake

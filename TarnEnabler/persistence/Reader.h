// Reads the text of a configuration document into a tree of read objects (configuration, network, buses,
// devices, plugs, with connections linked and metadata filled). Touches no live object. The tree refers to the
// reader's document, so it is used only while the reader lives. One read per instance.
#pragma once

#include <QDomDocument>
#include <QString>

class TarnConfigurationRead;

class Reader {
public:
    // Why a read returned false.
    enum class Error {
        None,
        NotXML,              // not well-formed: not XML at all, cut off, or broken
        TooLarge,            // larger than any configuration
        TooDeep,             // nested far deeper than the format
        DocumentType,        // a DOCTYPE or entity declaration, which no configuration has
        WrongRoot,           // the root is not TarnConfiguration; the tree is read all the same
        UnsupportedVersion,  // a schemaVersion other than "1"; nothing is read
    };

    Reader();
    ~Reader();
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    // True when the text is a configuration document and its tree was read. On false, getError says why and
    // getErrorMessage describes it; the tree stays empty except for a document with another root.
    bool read(const QString& text);

    TarnConfigurationRead* getConfiguration() const { return m_configuration; }
    Error getError() const { return m_error; }
    const QString& getErrorMessage() const { return m_errorMessage; }

private:
    bool fail(Error error, const QString& message);

    QDomDocument* m_document;
    TarnConfigurationRead* m_configuration;
    Error m_error = Error::None;
    QString m_errorMessage;
};

/*
 * Parses configuration text into a DOM document and has the tree of read objects populate itself
 * from the root element. The checks run in a fixed order (the guarded parse, the root's name, the
 * schema version), and the first to fail records its error and message and ends the read. Document
 * and tree are created together in the constructor and stay allocated until the destructor,
 * whatever the read returns.
 */
#include "Reader.h"

#include "ConfigurationValues.h"
#include "GuardedXmlParser.h"
#include "TarnConfigurationRead.h"
#include "TarnPersistenceSchema.h"
#include "TarnTrace.h"

namespace {

Reader::Error errorOf(GuardedXmlParser::Failure failure) {
    switch (failure) {
        case GuardedXmlParser::Failure::TooLarge: return Reader::Error::TooLarge;
        case GuardedXmlParser::Failure::TooDeep: return Reader::Error::TooDeep;
        case GuardedXmlParser::Failure::DocumentType: return Reader::Error::DocumentType;
        case GuardedXmlParser::Failure::NotWellFormed: return Reader::Error::NotXML;
        // No default label, so a compiler can warn when a new Failure has no case here.
        case GuardedXmlParser::Failure::None: break;
    }
    return Reader::Error::None;
}

}  // namespace

Reader::Reader() : m_document(new QDomDocument), m_configuration(new TarnConfigurationRead) {}

Reader::~Reader() {
    // The tree holds handles into the document: it goes first.
    delete m_configuration;
    delete m_document;
}

bool Reader::read(const QString& text) {
    const GuardedXmlParser::Result parsed = GuardedXmlParser::parse(text, *m_document);
    if (!parsed.ok()) {
        TarnTrace("Reader::read(). Error setting DOM doc content.\n");
        TarnTrace("Error msg: %s, line %lld, column %lld\n", parsed.message.toStdString().c_str(),
                  static_cast<long long>(parsed.line), static_cast<long long>(parsed.column));
        return fail(errorOf(parsed.failure),
                    QStringLiteral("%1 (line %2, column %3)").arg(parsed.message).arg(parsed.line).arg(parsed.column));
    }
    const QDomElement root = m_document->documentElement();
    // The tree is populated even under a foreign root, so the caller can still inspect it although
    // the read fails.
    if (root.tagName() != g_strTagConfiguration) {
        m_configuration->populate(root);
        return fail(Error::WrongRoot,
                    QStringLiteral("the root element is %1, not %2").arg(root.tagName(), g_strTagConfiguration));
    }
    // A root without the attribute passes; only a version that is present and different is
    // refused, before populate, which leaves the tree empty.
    const std::optional<QString> version = ConfigurationValues::presentValue(root, g_strAttSchemaVersion);
    if (version && *version != g_strSchemaVersion) {
        return fail(Error::UnsupportedVersion,
                    QStringLiteral("schema version %1 is not supported; this system reads version %2")
                        .arg(*version, g_strSchemaVersion));
    }
    m_configuration->populate(root);
    return true;
}

// Returns false so that read can record and leave in one statement.
bool Reader::fail(Error error, const QString& message) {
    m_error = error;
    m_errorMessage = message;
    // Parse failures are left out because read has already traced them with their position.
    if (error == Error::WrongRoot || error == Error::UnsupportedVersion) {
        TarnTrace("Reader::read(). %s\n", message.toStdString().c_str());
    }
    return false;
}

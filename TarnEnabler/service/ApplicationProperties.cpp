/*
 * Loads string settings from an XML file into a table in memory and serves reads and changes from
 * there. populate() goes from folder to file text to parsed document, and getDocContent() turns
 * the result into entries. Changes made through setValue() stay in memory and raise the change
 * subject, whereas loading does not raise it.
 */
#include "ApplicationProperties.h"

#include <QDir>
#include <QDomNodeList>

#include "ETarnException.h"
#include "HostPath.h"
#include "Loader.h"
#include "TarnTrace.h"

namespace {

const char* const kPropertiesFolder = "/Library/Application Support/Tarn/AppConfig/";
const char* const kPropertiesFile = "/Library/Application Support/Tarn/AppConfig/ApplicationProperties.tnp";

}  // namespace

ApplicationProperties::~ApplicationProperties() noexcept = default;

// An unknown key and a key with an empty value give the same result. The lookup uses find()
// because operator[] would insert an empty entry, and a later populate() would then keep that
// instead of the file's value.
std::string ApplicationProperties::getValue(const std::string& key) {
    const auto found = m_table.find(key);
    return found == m_table.end() ? std::string() : found->second;
}

// The table is updated before the event, so a listener that calls getValue() sees the new value.
// The event is raised even when the value is unchanged.
void ApplicationProperties::setValue(std::string key, std::string value) {
    m_table[std::move(key)] = std::move(value);
    m_changeSubject.raiseEvent();
}

// The subject is a member, so the pointer is valid as long as this object and must not be deleted.
VelmorTarn::Subject* ApplicationProperties::getPropertyTableChangeSubject() { return &m_changeSubject; }

// Every failure is raised before the table is touched, so earlier entries survive it.
void ApplicationProperties::populate() {
    if (!QDir(QString::fromStdString(platform::HostPath(kPropertiesFolder))).exists()) {
        TarnTrace("ApplicationProperties::populate() . No Tarn directory.\n");
        VelmorTarn::raise<VelmorTarn::ETarnFileOperationException>();
    }

    Loader loader(QString::fromStdString(platform::HostPath(kPropertiesFile)));
    QString text;
    if (!loader.load(text) && loader.isOpen()) {
        // The file is there but its contents were refused (not UTF-8, or far too large): as bad as a file
        // that does not parse.
        TarnTrace("ApplicationProperties::populate(). Error reading file content.\n");
        VelmorTarn::raise<VelmorTarn::ETarnFileOperationException>();
    }
    // A file that could not be opened does not raise above. Empty text simply means that there are
    // no settings to add.
    if (text.isEmpty()) return;

    QDomDocument document;
    QString message;
    int line = 0;
    int column = 0;
    if (!document.setContent(text, &message, &line, &column)) {
        TarnTrace("ApplicationProperties::populate(). Error setting DOM doc content.\n");
        TarnTrace("Error msg: %s, line %d, column %d\n", message.toStdString().c_str(), line, column);
        VelmorTarn::raise<VelmorTarn::ETarnFileOperationException>();
    }
    getDocContent(document);
}

void ApplicationProperties::getDocContent(QDomDocument& document) {
    const QDomNodeList children = document.documentElement().childNodes();
    for (int i = 0; i < children.count(); ++i) {
        QDomNode child = children.item(i);
        // Declared inside the loop so that it is null on each pass; nodeToElement() warns about an
        // element that is already set.
        QDomElement element;
        if (!nodeToElement(child, element)) continue;
        // emplace keeps an existing entry: the first of duplicate keys wins, and so does an earlier value.
        m_table.emplace(element.tagName().toStdString(), element.text().toStdString());
    }
}

/*
 * Builds a one-pass lookup from attribute value to element, keeping elements without the attribute
 * apart.
 */
#include "ElementIndex.h"

#include <QDomNodeList>

#include "ConfigurationValues.h"

ElementIndex::ElementIndex(const QDomElement& parent, const QString& tag, const QString& attribute) {
    if (parent.isNull()) return;
    const QDomNodeList elements = parent.elementsByTagName(tag);
    for (int i = 0; i < elements.count(); ++i) {
        const QDomElement element = elements.item(i).toElement();
        const std::optional<QString> value = ConfigurationValues::presentValue(element, attribute);
        if (!value) {
            if (m_firstWithout.isNull()) m_firstWithout = element;
        } else if (!m_byValue.contains(*value)) {
            m_byValue.insert(*value, element);
        }
    }
}

QDomElement ElementIndex::find(const std::optional<QString>& key) const {
    if (!key) return m_firstWithout;
    // An unknown key yields a default-constructed QDomElement, which is null.
    return m_byValue.value(*key);
}

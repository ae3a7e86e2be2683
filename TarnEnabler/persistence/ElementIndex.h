// Follows the identifier links of a configuration document in constant time: the first element of one name
// below a parent, in document order, by the value of one of its attributes. An absent attribute is a key of its
// own, matched only by a lookup for an absent value; an empty value matches only an empty value.
#pragma once

#include <optional>

#include <QDomElement>
#include <QHash>
#include <QString>

class ElementIndex {
public:
    ElementIndex() = default;
    // Indexes every element named tag among all descendants of parent (none for a null parent).
    ElementIndex(const QDomElement& parent, const QString& tag, const QString& attribute);

    // The first element whose attribute equals key (nullopt: lacks the attribute); null when none.
    QDomElement find(const std::optional<QString>& key) const;

private:
    QHash<QString, QDomElement> m_byValue;
    QDomElement m_firstWithout;
};

// The order in which the configuration document lists each element's attributes. Readers do not depend on it;
// it keeps two documents written from the same network comparable line by line.
#pragma once

#include <QString>
#include <QStringList>

// The attribute names of a configuration element, in order; null for an element without attributes.
const QStringList* configurationAttributeOrder(const QString& elementName);

// A sentence that ends in a list of names, split across menu entries so that none is wider than a menu may be: a
// menu wider than its screen runs off its edge, and a person reads a long list down the menu, not across it.
#pragma once

#include <QFontMetrics>
#include <QString>
#include <QStringList>

// The lead ("Devices ... not managed: ") followed by the names ("A, B and C"), as entries each at most `maxWidth`
// pixels wide in `metrics` where that can be: a line breaks only between names, so a name is never cut, and an entry
// holds at least one name however long. The entries read in order give the whole sentence.
QStringList wrappedEntries(const QString& lead, const QStringList& names, const QFontMetrics& metrics, int maxWidth);
